/*
 * Holds the decisions behind the user and group forms without showing anything itself. The Refuse
 * functions judge the acting user and the row and return a message, or nothing when the action may
 * go on. The Check functions look at the entered text and return the first fault with the box it
 * belongs to. The request builders trim the text in the same way as the checks, so what passed a
 * check is what gets sent.
 */
#include "userformrules.h"

#include "wztext.h"

using namespace UserFormTexts;

std::optional<QString> UserFormRules::RefuseInsert(const UserActor& actor) {
    if (!actor.IsAdministrator())
        return kNoRight;
    return std::nullopt;
}

// A row marked rowDev is refused even to administrators. Others need an exact, case-sensitive
// match with their own name: "KT1" does not match "kt1".
std::optional<QString> UserFormRules::RefuseEdit(const UserActor& actor, const QString& rowUserName,
                                                 bool rowDev) {
    if (rowDev || (!actor.IsAdministrator() && rowUserName != actor.userName))
        return kCannotEditUser;
    return std::nullopt;
}

// The right is tested first, so a user without it gets kNoRight even on a protected row.
std::optional<QString> UserFormRules::RefuseDelete(const UserActor& actor, bool rowDev) {
    if (!actor.IsAdministrator())
        return kNoRight;
    if (rowDev)
        return kCannotDeleteUser;
    return std::nullopt;
}

std::optional<QString> UserFormRules::RefuseRights(const UserActor& actor) {
    return RefuseInsert(actor);
}

// The order of the tests decides which fault is reported when several apply: with both names
// blank, the user name comes first.
std::optional<UserFormRefusal> UserFormRules::CheckUser(const UserEntry& entry, bool newUser) {
    if (TrimText(entry.userName).isEmpty())
        return UserFormRefusal{kNoUserName, UserFormBox::UserName};
    if (TrimText(entry.fullName).isEmpty())
        return UserFormRefusal{kNoFullName, UserFormBox::FullName};
    const QString password = TrimText(entry.password);
    const QString confirmation = TrimText(entry.confirmation);
    // Only a new user must have a password. When editing, two blank boxes are equal and pass, and
    // the request then carries an empty password; filling just one of them gives kPasswordsDiffer.
    if (newUser && password.isEmpty())
        return UserFormRefusal{kNoPassword, UserFormBox::Password};
    if (password != confirmation)
        return UserFormRefusal{kPasswordsDiffer, UserFormBox::Password};
    return std::nullopt;
}

// Unlike an edit in CheckUser, a blank password is refused here, because changing it is the whole
// purpose; the names are not checked.
std::optional<UserFormRefusal> UserFormRules::CheckOwnPassword(const UserEntry& entry) {
    const QString password = TrimText(entry.password);
    if (password.isEmpty())
        return UserFormRefusal{kNoPassword, UserFormBox::Password};
    if (password != TrimText(entry.confirmation))
        return UserFormRefusal{kPasswordsDiffer, UserFormBox::Password};
    return std::nullopt;
}

// The original name is passed on untrimmed, exactly as the caller read it from the row, and is
// empty for a new user.
ServerMessages::UserSaveRequest UserFormRules::UserRequest(const UserEntry& entry,
                                                           const QString& originalUserName) {
    ServerMessages::UserSaveRequest request;
    request.originalUserName = originalUserName.toStdString();
    request.userName = TrimText(entry.userName).toStdString();
    request.fullName = TrimText(entry.fullName).toStdString();
    request.admin = entry.admin;
    request.password = TrimText(entry.password).toStdString();
    return request;
}

std::optional<UserFormRefusal> UserFormRules::CheckGroup(const QString& code, const QString& description) {
    if (TrimText(code).isEmpty())
        return UserFormRefusal{kNoGroupCode, UserFormBox::GroupCode};
    if (TrimText(description).isEmpty())
        return UserFormRefusal{kNoGroupDescription, UserFormBox::GroupDescription};
    return std::nullopt;
}

// As with users, the original code stays as given while the new texts are trimmed: " A1 " is sent
// as "A1". CheckGroup should have passed first, as blanks are not tested here.
ServerMessages::GroupSaveRequest UserFormRules::GroupRequest(const QString& originalCode, const QString& code,
                                                             const QString& description, bool admin) {
    ServerMessages::GroupSaveRequest request;
    request.originalCode = originalCode.toStdString();
    request.code = TrimText(code).toStdString();
    request.description = TrimText(description).toStdString();
    request.admin = admin;
    return request;
}
