/*
 * Sends user, group, rights and policy requests, one per method, through a private call that turns
 * the encoded bytes into the string the connection takes and applies one common time limit.
 * Methods that need something back decode the reply; the others drop it, so a refusal reaches
 * their caller only as an exception. Rights travel as the difference between two sets, not as a
 * full list.
 */
#include "useradminclient.h"

#include <algorithm>
#include <iterator>

using namespace ServerMessages;

std::string UserAdminClient::call(WireOp op, const Bytes& payload) {
    return connection_.call(op, toString(payload), kTimeout);
}

std::int64_t UserAdminClient::saveUser(const UserSaveRequest& user) {
    return decodeUserAdminResult(call(WireOp::UserSave, encode(user))).userId;
}

void UserAdminClient::deleteUser(const std::string& userName) {
    call(WireOp::UserDelete, encode(NameRequest{userName}));
}

void UserAdminClient::changeOwnPassword(const std::string& password) {
    // The user name stays empty, because this operation concerns the session's own user.
    call(WireOp::PasswordChange, encode(PasswordRequest{{}, password}));
}

void UserAdminClient::setPassword(const std::string& userName, const std::string& password) {
    call(WireOp::PasswordSet, encode(PasswordRequest{userName, password}));
}

void UserAdminClient::saveGroup(const GroupSaveRequest& group) {
    call(WireOp::GroupSave, encode(group));
}

std::uint32_t UserAdminClient::deleteGroup(const std::string& code) {
    return decodeUserAdminResult(call(WireOp::GroupDelete, encode(NameRequest{code}))).deleted;
}

// std::set keeps its items sorted, which set_difference needs, so both lists come out ascending
// and without duplicates. With before {1, 2, 3} and after {2, 3, 5}, granted is {5} and revoked is
// {1}; an id in both sets is in neither list.
RightsSaveRequest UserAdminClient::rightsChange(RightsKind kind, const std::string& owner,
                                                const std::set<std::int64_t>& before,
                                                const std::set<std::int64_t>& after) {
    RightsSaveRequest change;
    change.kind = kind;
    change.owner = owner;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(change.granted));
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                        std::back_inserter(change.revoked));
    return change;
}

bool UserAdminClient::saveRights(RightsKind kind, const std::string& owner,
                                 const std::set<std::int64_t>& before, const std::set<std::int64_t>& after) {
    auto change = rightsChange(kind, owner, before, after);
    if (change.granted.empty() && change.revoked.empty())
        return false;
    call(WireOp::RightsSave, encode(change));
    return true;
}

PasswordPolicy UserAdminClient::policy() {
    return decodePasswordPolicy(call(WireOp::PolicyGet, {}));
}

void UserAdminClient::savePolicy(const PasswordPolicy& policy) {
    call(WireOp::PolicySave, encode(policy));
}

std::string UserAdminClient::groupDeleteQuestion(const std::string& code, bool hasUsers) {
    if (!hasUsers)
        return "Có chắc chắn xóa không?";
    return "Toàn bộ người sử dụng thuộc nhóm " + code + " sẽ bị xóa\rCó chắc chắn xóa không? ";
}
