/*
 * Creates the first administrator of a fresh database over the application role's connection, then
 * reads the stored row back as superuser. The order matters: the bad requests run while there is
 * still no user, so each is refused for its own reason, and the second administrator is tried only
 * after the first exists.
 */
#include "passwordhasher.h"
#include "pgconnection.h"
#include "testcluster.h"
#include "useradminservice.h"

#include <gtest/gtest.h>

// A new installation: the demo unit and its policy, no user yet.
TEST(FirstAdministrator, IsCreatedOnceAsTheApplicationRoleUnderTheUnitsPolicy) {
    TestDatabase db;
    PgConnection app(db.appConninfo());
    PgConnection superuser(db.superuserConninfo());
    ASSERT_TRUE(UserAdminService::needsFirstAdministrator(app));

    struct Refused {
        const char* unit;
        const char* user;
        const char* password;
        const char* message;
    };
    // Outer spaces are cut before a password is judged, and its length counts characters, not
    // bytes: " ngắn7ký " has nine characters with its spaces but seven without, one short of 8,
    // though those seven take ten bytes in UTF-8.
    const std::vector<Refused> refused = {
        {"DEMO", "ADMIN", "   ", "Chưa nhập mật khẩu"},
        {"DEMO", "ADMIN", " ngắn7ký ", "Mật khẩu phải dài ít nhất 8 ký tự"},
        {"KHONGCO", "ADMIN", "đủ tám ký tự", "Đơn vị KHONGCO không có"},
        {"DEMO", "  ", "đủ tám ký tự", "Chưa vào tên đăng nhập"},
    };
    for (const Refused& r : refused) {
        try {
            UserAdminService::createFirstAdministrator(app, r.unit, r.user, "Quản trị hệ thống", r.password);
            ADD_FAILURE() << r.password << " was accepted";
        } catch (const PgError& e) {
            EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
        }
    }
    // A refused request must leave no user behind, or the good one below would be turned away.
    EXPECT_TRUE(UserAdminService::needsFirstAdministrator(app));

    const auto id = UserAdminService::createFirstAdministrator(app, "DEMO", "ADMIN", "Quản trị hệ thống",
                                                               "  tám ký tự! ");
    EXPECT_GT(id, 0);
    EXPECT_FALSE(UserAdminService::needsFirstAdministrator(app));
    auto row = superuser.exec("SELECT useradmin, dev, hmd5 IS NULL, pwhash, ho_ten FROM kveth.users");
    ASSERT_EQ(row.rows(), 1);
    EXPECT_EQ(row.value(0, 0), "1");
    EXPECT_EQ(row.value(0, 1), "0");
    EXPECT_EQ(row.value(0, 2), "t");
    // The hash is of the trimmed password, so it verifies without the spaces that were typed
    // around it.
    EXPECT_TRUE(PasswordHasher::verify(row.value(0, 3), "tám ký tự!"));
    EXPECT_EQ(row.value(0, 4), "Quản trị hệ thống");

    // Once somebody can log on, the way in is the log-on: no second administrator this way.
    try {
        UserAdminService::createFirstAdministrator(app, "DEMO", "ADMIN2", "Kẻ thứ hai", "mật khẩu dài đủ");
        ADD_FAILURE() << "a second first administrator was created";
    } catch (const PgError& e) {
        EXPECT_NE(std::string(e.what()).find("Chương trình đã có người quản trị"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(superuser.scalar("SELECT count(*) FROM kveth.users"), "1");
}
