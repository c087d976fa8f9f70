// An administrator creates a new subordinate unit in one request: its national row and its listing under his
// unit. The national row is then his unit's to keep, and nobody else's.
#include "appserverconnection.h"
#include "passwordhasher.h"
#include "pgconnection.h"
#include "remoteerror.h"
#include "statements.h"
#include "testappserver.h"
#include "testcluster.h"
#include "twzkbmmemtable.h"

#include <gtest/gtest.h>

namespace {

class SubordinateUnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        admin_.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq1, ten_cq2) VALUES ('A', 'BỘ A', 'SỞ A'), "
                    "('B', 'BỘ B', 'SỞ B'), ('B1', 'SỞ B', 'TRƯỜNG B1')");
        admin_.exec("INSERT INTO kveth.users(ma_dv2, username, useradmin, pwhash) VALUES ('A', 'KT', 0, $1), "
                    "('A', 'QT', 1, $1)",
                    {PasswordHasher::hash("đúng")});
    }

    // "" when created, else the server's refusal.
    std::string create(const std::string& user, const std::string& code, const std::string& name) {
        auto c = server_.logOn("A", user, "đúng");
        TWzKbmMemTable t;
        t.SetStatement(Statements::UnitCreateSubordinate);
        t.ParamByName("pnam").setValue(2025);
        t.ParamByName("pma_hieu").setValue(code);
        t.ParamByName("pten_hieu").setValue(name);
        t.ParamByName("pten_rg").setValue("Mới");
        t.ParamByName("ploai_dv").setValue(1);
        // The acting user is the session's, whatever the client names.
        t.ParamByName("pactor").setValue("QT");
        try {
            c->execute(t);
            return "";
        } catch (const RemoteError& e) {
            return e.what();
        }
    }

    std::string value(const std::string& sql) { return admin_.scalar(sql).value_or(""); }

    TestDatabase db_;
    PgConnection admin_{db_.superuserConninfo()};
    TestAppServer server_{db_};
};

} // namespace

TEST_F(SubordinateUnitTest, AnAdministratorCreatesANewCodeWithItsNationalRowAndItsListingAtOnce) {
    EXPECT_EQ(create("KT", "A9", "TRƯỜNG A9"), "Không có quyền sử dụng chức năng này");
    EXPECT_EQ(create("QT", "A9", "TRƯỜNG A9"), "");
    EXPECT_EQ(value("SELECT ten_cq1 || '/' || ten_cq2 FROM public.dmdv WHERE ma_dv2 = 'A9'"),
              "SỞ A/TRƯỜNG A9");
    EXPECT_EQ(value("SELECT ma_dv2 || '/' || nam || '/' || ten_hieu || '/' || ten_rg || '/' || loai_dv "
                    "FROM kveth.dmdv WHERE ma_hieu = 'A9'"),
              "A/2025/TRƯỜNG A9/Mới/1");

    // A code of the national list is no new unit, whoever lists it; nothing is written then.
    EXPECT_EQ(create("QT", "B1", "CHIẾM"), "Mã đơn vị B1 đã có trong danh mục đơn vị toàn quốc");
    EXPECT_EQ(create("QT", " ", "TRỐNG"), "Chưa vào mã đơn vị cấp dưới");
    EXPECT_EQ(value("SELECT ten_cq2 FROM public.dmdv WHERE ma_dv2 = 'B1'"), "TRƯỜNG B1");
    EXPECT_EQ(value("SELECT count(*) FROM kveth.dmdv WHERE ma_dv2 = 'A'"), "1");
}
