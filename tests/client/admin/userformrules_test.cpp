/*
 * Checks, without any window or server, the rules behind the user and group dialogs and the text
 * form of system parameters. The Refuse functions decide whether an action may start, the Check
 * functions name the first bad box with its message, and the Request functions build the trimmed
 * data to be sent. In the first two kinds an empty optional means that nothing stands in the way.
 * SysvarValues turns values into stored text and back, and unreadable text has a fixed outcome
 * instead of an exception.
 */
#include "sysvarvalues.h"
#include "userformrules.h"

#include <gtest/gtest.h>

using namespace UserFormTexts;

// An actor is a name, an administrator flag and a developer flag. For RefuseEdit and RefuseDelete
// the last argument tells whether the row belongs to a developer. That outweighs both the
// administrator's right and the right to edit oneself: "DEV" is refused his own row while the
// clerk "KT" may edit his.
TEST(UserFormRules, WhoMayStartWhichActionInTheUserManager) {
    const UserActor admin{"ADMIN", true, false};
    const UserActor developer{"DEV", false, true};
    const UserActor clerk{"KT", false, false};
    // Left empty on purpose: no refusal text means the action is allowed.
    const std::optional<QString> allowed;
    struct Case {
        const char* name;
        std::optional<QString> got;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {"administrator adds", UserFormRules::RefuseInsert(admin), allowed},
        {"developer adds", UserFormRules::RefuseInsert(developer), allowed},
        {"clerk adds", UserFormRules::RefuseInsert(clerk), kNoRight},
        {"administrator edits another", UserFormRules::RefuseEdit(admin, "KT", false), allowed},
        {"clerk edits himself", UserFormRules::RefuseEdit(clerk, "KT", false), allowed},
        {"clerk edits another", UserFormRules::RefuseEdit(clerk, "ADMIN", false), kCannotEditUser},
        {"administrator edits a developer", UserFormRules::RefuseEdit(admin, "DEV", true), kCannotEditUser},
        {"developer edits himself", UserFormRules::RefuseEdit(developer, "DEV", true), kCannotEditUser},
        {"administrator deletes", UserFormRules::RefuseDelete(admin, false), allowed},
        {"administrator deletes a developer", UserFormRules::RefuseDelete(admin, true), kCannotDeleteUser},
        // The missing right is told before the developer row.
        {"clerk deletes a developer", UserFormRules::RefuseDelete(clerk, true), kNoRight},
        {"clerk gives rights", UserFormRules::RefuseRights(clerk), kNoRight},
        {"developer gives rights", UserFormRules::RefuseRights(developer), allowed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(UserFormRules, TheUserDialogChecksInItsOrderAndIgnoresBlanksAround) {
    struct Case {
        const char* name;
        // Filled in the order user name, full name, administrator, password, confirmation.
        UserEntry entry;
        bool newUser;
        std::optional<QString> message;
        // Compared only where a refusal is expected; in the rows with nullopt it is a filler.
        UserFormBox box;
    };
    // With several boxes wrong, the first in the order user name, full name, password is told.
    // Passwords are trimmed before they are compared, so " mật khẩu" equals "mật khẩu ", but "Mới"
    // and "mới" differ by case. For an existing user two blank passwords pass, yet one filled box
    // is a mismatch.
    const std::vector<Case> cases = {
        {"everything empty", {"", "", false, "", ""}, true, kNoUserName, UserFormBox::UserName},
        {"blank name", {"  ", "Nguyễn Văn A", false, "a", "a"}, true, kNoUserName, UserFormBox::UserName},
        {"blank full name", {"NV", " \t", false, "", ""}, true, kNoFullName, UserFormBox::FullName},
        {"new without password",
         {"NV", "Nguyễn Văn A", false, "   ", "   "},
         true,
         kNoPassword,
         UserFormBox::Password},
        {"new, typed once",
         {"NV", "Nguyễn Văn A", false, "mật khẩu", ""},
         true,
         kPasswordsDiffer,
         UserFormBox::Password},
        {"new, typed twice alike",
         {"NV", "Nguyễn Văn A", false, " mật khẩu", "mật khẩu "},
         true,
         std::nullopt,
         UserFormBox::UserName},
        {"existing, both empty keeps",
         {"NV", "Nguyễn Văn A", false, "", " "},
         false,
         std::nullopt,
         UserFormBox::UserName},
        {"existing, confirmation only",
         {"NV", "Nguyễn Văn A", false, "", "mới"},
         false,
         kPasswordsDiffer,
         UserFormBox::Password},
        {"existing, differs",
         {"NV", "Nguyễn Văn A", false, "Mới", "mới"},
         false,
         kPasswordsDiffer,
         UserFormBox::Password},
    };
    for (const auto& c : cases) {
        const auto refusal = UserFormRules::CheckUser(c.entry, c.newUser);
        // ASSERT, so that below both sides are known to hold a value before they are read.
        ASSERT_EQ(refusal.has_value(), c.message.has_value()) << c.name;
        if (refusal) {
            EXPECT_EQ(refusal->message, *c.message) << c.name;
            EXPECT_EQ(refusal->box, c.box) << c.name;
        }
    }

    // Here the full name is empty and does not matter. Unlike for an existing user in CheckUser,
    // two blank passwords are refused, since a new one is the whole point.
    EXPECT_EQ(UserFormRules::CheckOwnPassword({"KT", "", false, " ", " "})->message, kNoPassword);
    EXPECT_EQ(UserFormRules::CheckOwnPassword({"KT", "", false, "mới", "cũ"})->message, kPasswordsDiffer);
    EXPECT_FALSE(UserFormRules::CheckOwnPassword({"KT", "", false, "mới ", " mới"}));

    // The confirmation is empty and the request is built all the same: UserRequest does not
    // compare the passwords, so CheckUser has to come first. The original name "CU" travels beside
    // the new one, so a rename can be told.
    const auto request = UserFormRules::UserRequest({" NV ", " Nguyễn Văn A ", true, " mật khẩu ", ""}, "CU");
    EXPECT_EQ(request.originalUserName, "CU");
    EXPECT_EQ(request.userName, "NV");
    EXPECT_EQ(request.fullName, "Nguyễn Văn A");
    EXPECT_TRUE(request.admin);
    EXPECT_EQ(request.password, "mật khẩu");
}

TEST(UserFormRules, TheGroupDialogWantsACodeThenADescription) {
    // Both are blank, and the code is the one reported.
    EXPECT_EQ(UserFormRules::CheckGroup(" ", " ")->message, kNoGroupCode);
    EXPECT_EQ(UserFormRules::CheckGroup(" ", " ")->box, UserFormBox::GroupCode);
    EXPECT_EQ(UserFormRules::CheckGroup("KT", "")->message, kNoGroupDescription);
    EXPECT_EQ(UserFormRules::CheckGroup("KT", "")->box, UserFormBox::GroupDescription);
    EXPECT_FALSE(UserFormRules::CheckGroup("KT", "Kế toán"));
    const auto request = UserFormRules::GroupRequest("", " KT ", " Kế toán ", false);
    EXPECT_EQ(request.originalCode, "");
    EXPECT_EQ(request.code, "KT");
    EXPECT_EQ(request.description, "Kế toán");
}

TEST(SysvarValues, StoredTextsDoNotDependOnTheDisplayFormat) {
    EXPECT_EQ(SysvarValues::FromText("  Trần Thị Ký \t"), "Trần Thị Ký");
    // The number keeps its trailing zero and uses a point, with no grouping.
    EXPECT_EQ(SysvarValues::FromNumber(Decimal::parse("-1234.50")), "-1234.50");
    EXPECT_EQ(SysvarValues::FromInteger(-7), "-7");
    EXPECT_EQ(SysvarValues::FromChoice(1), "2");

    struct NumberCase {
        const char* stored;
        const char* expected;
    };
    for (const auto& c : std::vector<NumberCase>{
             {"1234.5", "1234.5"}, {" -0.25 ", "-0.25"}, {"1.234,5", "0"}, {"", "0"}, {"abc", "0"}})
        EXPECT_EQ(SysvarValues::ToNumber(c.stored), Decimal::parse(c.expected)) << c.stored;

    struct ChoiceCase {
        const char* stored;
        std::optional<int> index;
    };
    // The 3 below is the number of choices. Stored values count from 1 and indexes from 0, so " 3
    // " is trimmed and gives 2, while 0 and 4 fall just outside the range.
    for (const auto& c : std::vector<ChoiceCase>{{"1", 0},
                                                 {"2", 1},
                                                 {" 3 ", 2},
                                                 {"0", std::nullopt},
                                                 {"4", std::nullopt},
                                                 {"x", std::nullopt},
                                                 {"", std::nullopt}})
        EXPECT_EQ(SysvarValues::ToChoice(c.stored, 3), c.index) << c.stored;
    EXPECT_EQ(SysvarValues::ToInteger("42"), 42);
    // A fraction is not cut down to 4. Unlike ToNumber, which falls back to 0, ToInteger reports
    // that there is no value.
    EXPECT_EQ(SysvarValues::ToInteger("4.2"), std::nullopt);
}
