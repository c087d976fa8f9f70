#pragma once
#include "servermessages.h"

#include <QString>

#include <optional>

// The texts of the user, group, rights and policy forms, as the users know them.
namespace UserFormTexts {
inline const QString kNoRight = QStringLiteral("Không có quyền sử dụng chức năng này");
inline const QString kCannotEditUser = QStringLiteral("Không sửa được người sử dụng này");
inline const QString kCannotDeleteUser = QStringLiteral("Không xóa được người sử dụng này");
inline const QString kConfirmDelete = QStringLiteral("Có chắc chắn xóa không?");
inline const QString kNoUserName = QStringLiteral("Chưa vào tên đăng nhập");
inline const QString kNoFullName = QStringLiteral("Chưa nhập họ và tên");
inline const QString kNoPassword = QStringLiteral("Chưa nhập mật khẩu");
inline const QString kPasswordsDiffer = QStringLiteral("Mặt khẩu không giống nhau");
inline const QString kNoGroupCode = QStringLiteral("Chưa vào nhóm người sử dụng");
inline const QString kNoGroupDescription = QStringLiteral("Chưa nhập diễn giải");
inline const QString kCannotDeleteGroup = QStringLiteral("Không xóa được nhóm NSD này");
inline const QString kDone = QStringLiteral("Đã thực hiện xong");

inline const QString kAddUserCaption = QStringLiteral("Thêm người sử dụng");
inline const QString kEditUserCaption = QStringLiteral("Sửa thông tin người sử dụng");
inline const QString kOwnPasswordCaption = QStringLiteral("Đổi mật khẩu");
inline const QString kPasswordExpired =
    QStringLiteral("Mật khẩu đã hết hạn, hãy đổi mật khẩu trước khi làm việc tiếp");
inline const QString kAddGroupCaption = QStringLiteral("Thêm nhóm người sử dụng");
inline const QString kEditGroupCaption = QStringLiteral("Sửa nhóm người sử dụng");
inline const QString kUserRightsCaption = QStringLiteral("Phân quyền sử dụng cho người sử dụng");
inline const QString kGroupMenuRightsCaption = QStringLiteral("Phân quyền chức năng cho nhóm NSD ");
inline const QString kGroupReportRightsCaption = QStringLiteral("Phân quyền báo cáo cho nhóm NSD ");
} // namespace UserFormTexts

// Who acts in the user manager: the logged-on user of the session.
struct UserActor {
    QString userName;
    bool admin = false;
    bool dev = false;
    // A developer account counts as an administrator wherever rights are tested.
    bool IsAdministrator() const { return admin || dev; }
};

// What the user dialog holds when it is accepted.
struct UserEntry {
    QString userName;
    QString fullName;
    bool admin = false;
    QString password;
    QString confirmation;
};

// The box a failed check of the user or group dialog puts the focus on.
enum class UserFormBox { UserName, FullName, Password, GroupCode, GroupDescription };

struct UserFormRefusal {
    QString message;
    UserFormBox box;
};

// The rules of the user and group managers and their dialogs, in the order the users meet them: which
// action a user may start, what the dialogs check before anything goes to the server, and what goes there.
// The server checks rights and values again; these rules only spare a round trip and keep the messages in
// their order.
class UserFormRules {
public:
    // nullopt: allowed; otherwise the message that refuses.
    static std::optional<QString> RefuseInsert(const UserActor& actor);
    static std::optional<QString> RefuseEdit(const UserActor& actor, const QString& rowUserName, bool rowDev);
    static std::optional<QString> RefuseDelete(const UserActor& actor, bool rowDev);
    static std::optional<QString> RefuseRights(const UserActor& actor);

    // The user dialog's checks: user name, full name, then the password (required for a new user; for an
    // existing one both boxes empty keep the stored password), then the confirmation. Blanks around a value
    // do not count.
    static std::optional<UserFormRefusal> CheckUser(const UserEntry& entry, bool newUser);
    // The user's own new password: required, and typed twice alike.
    static std::optional<UserFormRefusal> CheckOwnPassword(const UserEntry& entry);
    // What the server gets for an accepted dialog; an empty `originalUserName` adds a user.
    static ServerMessages::UserSaveRequest UserRequest(const UserEntry& entry,
                                                       const QString& originalUserName);

    static std::optional<UserFormRefusal> CheckGroup(const QString& code, const QString& description);
    static ServerMessages::GroupSaveRequest GroupRequest(const QString& originalCode, const QString& code,
                                                         const QString& description, bool admin);
};
