#pragma once
#include <QString>

#include <functional>

// The program's own message box. Arguments in this order: default button, text (lines split at CR),
// dialog type, button set, caption. Returns the pressed button's result, or MsgResult::None when the box
// was closed otherwise. The focus goes back to the widget that held it, so the user goes on where he was.
// May be called from a worker thread: the box is then shown on the user-interface thread, which must be
// running its event loop (as it does behind the wait dialog), and the worker waits.
//   if (MsgBox(MsgDefault::No, "Có chắc chắn xóa không?", MsgType::Confirmation, MsgButtons::YesNo) ==
//       MsgResult::Yes) ...

namespace MsgType {
inline constexpr int Warning = 0;
inline constexpr int Error = 1;
inline constexpr int Information = 2;
inline constexpr int Confirmation = 3;
} // namespace MsgType

// Bits of the button set.
namespace MsgButtons {
inline constexpr int Yes = 0x01;
inline constexpr int No = 0x02;
inline constexpr int Ok = 0x04;
inline constexpr int Cancel = 0x08;
inline constexpr int Abort = 0x10;
inline constexpr int Ignore = 0x40;
inline constexpr int YesNo = Yes | No;
inline constexpr int OkCancel = Ok | Cancel;
} // namespace MsgButtons

// Values of the default button.
namespace MsgDefault {
inline constexpr int Yes = 0;
inline constexpr int No = 1;
inline constexpr int Ok = 2;
inline constexpr int Cancel = 3;
inline constexpr int Abort = 4;
inline constexpr int Ignore = 6;
} // namespace MsgDefault

namespace MsgResult {
inline constexpr int None = 0;
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace MsgResult

inline const QString kMsgCaption = QStringLiteral("Chú ý");

struct MsgBoxRequest {
    int defaultButton = MsgDefault::Ok;
    QString text;
    int dialogType = MsgType::Warning;
    int buttons = MsgButtons::Ok;
    QString caption;
};

int MsgBox(int defaultButton, const QString& text, int dialogType, int buttons,
           const QString& caption = kMsgCaption);

// Answers every MsgBox instead of the form (tests, unattended runs); called on the user-interface thread.
// An empty handler brings the form back. Returns the handler it replaces.
using MsgBoxHandler = std::function<int(const MsgBoxRequest& request)>;
MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler);
