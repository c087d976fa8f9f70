#pragma once
#include "msgbox.h"

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class QWidget;

// The message box form behind MsgBox: icon and text above, a centred row of Vietnamese buttons below.
// Widgets carry their names (cxImage1, msg, AdvPanel1, Panel4, Yes, No, Ok, Cancel, Abort, Ignore and the
// spacers pnYes ...) so that tests find them. A button stores its result in mModalResult and closes the form.
class TShowMsgForm : public QDialog {
    Q_OBJECT
public:
    explicit TShowMsgForm(QWidget* owner = nullptr);

    // Caption, text, default button, icon and buttons of the request; sizes the form to the text.
    void Prepare(const MsgBoxRequest& request);
    // The icon of the dialog type; none for a type outside 0 to 3.
    void SetIcon(int dialogType);

    int DefaultBtn = MsgDefault::Ok;
    int mModalResult = MsgResult::None;

private:
    struct ButtonSlot {
        QPushButton* button;
        QWidget* spacer;
        int bit;
        int defaultValue;
        int result;
    };

    void layOut(int clientWidth, int clientHeight);
    void fitToText(const QString& text);

    QWidget* upperArea_;
    QLabel* image_;
    QLabel* message_;
    QWidget* strip_;
    QWidget* buttonRow_;
    std::array<ButtonSlot, 6> slots_;
};
