/*
 * Loads a unit's password policy and checks passwords against it. violation() has classify() walk
 * the UTF-8 text once to count the characters and note their kinds, then returns the message of
 * the first rule broken. It does not trim, so blanks at either end count towards the length unless
 * trimmed() was applied before.
 */
#include "useradminpolicy.h"

#include "textfold.h"

#include <algorithm>

namespace {

struct CharacterKinds {
    std::size_t count = 0;
    bool upper = false;
    bool lower = false;
    bool digit = false;
    bool special = false;
};

// The Latin letters Vietnamese uses. Anything else visible that is not a digit counts as a special character.
bool isLatinLetter(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'))
        return true;
    // This range holds the accented Latin letters, "Đ" among them, but also the multiplication
    // sign (0xD7) and the division sign (0xF7), which are left out. The range below holds letters
    // with stacked marks, such as "Ế" at 0x1EBE.
    if (c >= 0xC0 && c <= 0x24F)
        return c != 0xD7 && c != 0xF7;
    return c >= 0x1E00 && c <= 0x1EFF;
}

CharacterKinds classify(std::string_view text) {
    CharacterKinds kinds;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char ch = nextUtf8(text, i);
        const char32_t c = ch.code;
        std::string_view character = text.substr(i, ch.length);
        i += ch.length;
        ++kinds.count;
        if (isLatinLetter(c)) {
            // A letter that folding changes is upper case; one that it leaves alone counts as
            // lower case.
            if (foldCase(character) != character)
                kinds.upper = true;
            else
                kinds.lower = true;
        } else if (c >= U'0' && c <= U'9') {
            kinds.digit = true;
        } else if (c > U' ' && c != 0x7F) {
            // Blanks and control characters get no kind, though they were counted in the length
            // above.
            kinds.special = true;
        }
    }
    return kinds;
}

} // namespace

ServerMessages::PasswordPolicy UserAdminPolicy::load(PgConnection& conn, const std::string& unit) {
    ServerMessages::PasswordPolicy policy;
    // coalesce() turns an unset column into a rule that asks nothing, and keeps std::stoi from an
    // empty text, on which it throws.
    auto r =
        conn.execOne("SELECT coalesce(so_lanmk, 0), coalesce(thoi_gianmk, 0), coalesce(mk_len, 1), "
                     "coalesce(mk_uc, false), coalesce(mk_lc, false), coalesce(mk_dg, false), "
                     "coalesce(mk_sc, false), coalesce(apptimeout, 0) FROM kveth.usercfg WHERE ma_dv2 = $1",
                     {unit});
    if (r.rows() == 0)
        return policy;
    policy.maxWrongPasswords = std::stoi(r.value(0, 0));
    policy.maxPasswordAgeDays = std::stoi(r.value(0, 1));
    policy.minLength = std::stoi(r.value(0, 2));
    policy.needsUpperCase = r.value(0, 3) == "t";
    policy.needsLowerCase = r.value(0, 4) == "t";
    policy.needsDigit = r.value(0, 5) == "t";
    policy.needsSpecial = r.value(0, 6) == "t";
    policy.sessionMinutes = std::stoi(r.value(0, 7));
    return policy;
}

std::string UserAdminPolicy::violation(const ServerMessages::PasswordPolicy& policy,
                                       std::string_view password) {
    auto kinds = classify(password);
    if (kinds.count == 0)
        return "Chưa nhập mật khẩu";
    // Characters are compared, not bytes: "mật khẩu" has 8 and meets a minimum of 8, though it
    // takes 12 bytes. std::max also keeps a negative minimum from becoming a huge unsigned number.
    if (kinds.count < static_cast<std::size_t>(std::max(policy.minLength, 1)))
        return "Mật khẩu phải dài ít nhất " + std::to_string(policy.minLength) + " ký tự";
    if (policy.needsUpperCase && !kinds.upper)
        return "Mật khẩu bắt buộc phải chứa ký tự chữ hoa";
    if (policy.needsDigit && !kinds.digit)
        return "Mật khẩu bắt buộc phải có chứa chữ số";
    if (policy.needsLowerCase && !kinds.lower)
        return "Mật khẩu bắt buộc phải chứa ký tự chữ thường";
    if (policy.needsSpecial && !kinds.special)
        return "Mật khẩu bắt buộc phải có ký tự đặc biệt (!,#,%,&,*,@)";
    return {};
}

std::string UserAdminPolicy::trimmed(std::string_view password) {
    // Compared as unsigned: where char is signed, the bytes of a letter such as "ế" are negative
    // and would be cut off as blanks.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!password.empty() && blank(password.front()))
        password.remove_prefix(1);
    while (!password.empty() && blank(password.back()))
        password.remove_suffix(1);
    return std::string(password);
}
