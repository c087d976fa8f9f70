// An administrator creates a new subordinate unit in one request: its national row and its listing under his
// unit. The national row is then his unit's to keep, and nobody else's: listing a unit grants nothing over
// its row, and its deposits that name no receiving unit go to the superior the national list records.
#include "appserverconnection.h"
#include "passwordhasher.h"
#include "pgconnection.h"
#include "remoteerror.h"
#include "statements.h"
#include "testappserver.h"
#include "testcluster.h"
#include "twzkbmmemtable.h"

#include <gtest/gtest.h>

#include <functional>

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

    // "" when the user's RESOLVE of the national list went through, else the server's refusal. `change`
    // edits the row of `code` (or deletes it when null).
    std::string writeNational(const std::string& unit, const std::string& user, const std::string& code,
                              const std::function<void(TWzKbmMemTable&)>& change) {
        auto c = server_.logOn(unit, user, "đúng");
        TWzKbmMemTable t;
        t.SetStatement(Statements::qDonvi);
        t.SetTableName("public.dmdv");
        t.SetKeyFields("ma_dv2");
        c->open(t);
        EXPECT_TRUE(t.Locate("ma_dv2", {Value(code)}));
        if (change) {
            t.Edit();
            change(t);
            t.Post();
        } else {
            t.Delete();
        }
        try {
            c->resolve(t);
            return "";
        } catch (const RemoteError& e) {
            return e.what();
        }
    }
    static std::function<void(TWzKbmMemTable&)> rename(const std::string& name) {
        return [name](TWzKbmMemTable& t) { t.FieldByName("ten_cq2").setValue(name); };
    }

    // The receiving unit a deposit of `sender` that names none is addressed to.
    std::string addressedTo(const std::string& sender) {
        admin_.exec("INSERT INTO expdv.ecdtk(ma_dv, nam, tk_dv) VALUES ($1, 2025, '111')", {sender});
        return value("SELECT ma_dv2 FROM expdv.ecdtk WHERE ma_dv = '" + sender + "'");
    }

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

TEST_F(SubordinateUnitTest, ListingAUnitGrantsNothingOverItsNationalRow) {
    admin_.exec("INSERT INTO kveth.users(ma_dv2, username, dev, pwhash) VALUES ('B', 'PT', 1, $1)",
                {PasswordHasher::hash("đúng")});
    // An ordinary user of A lists B1, which nobody else lists and which has no users of its own.
    {
        auto c = server_.logOn("A", "KT", "đúng");
        TWzKbmMemTable units;
        units.SetStatement(Statements::qdDMDV);
        units.SetTableName("kveth.dmdv");
        units.SetKeyFields("ma_dv2;nam;ma_hieu");
        units.ParamByName("PNAM").setValue(2025);
        c->open(units);
        units.Append();
        units.FieldByName("nam").setValue(2025);
        units.FieldByName("ma_hieu").setValue("B1");
        units.FieldByName("ten_hieu").setValue("TRƯỜNG B1");
        units.Post();
        c->resolve(units);
    }
    const std::string b1 = value("SELECT row_to_json(d)::text FROM public.dmdv d WHERE ma_dv2 = 'B1'");
    EXPECT_EQ(writeNational("A", "QT", "B1", rename("CHIẾM")), "Không được ghi dữ liệu của đơn vị khác");
    EXPECT_EQ(writeNational("A", "QT", "B1", nullptr), "Không được ghi dữ liệu của đơn vị khác");
    EXPECT_EQ(value("SELECT row_to_json(d)::text FROM public.dmdv d WHERE ma_dv2 = 'B1'"), b1);

    // The unit A creates is A's to keep, and B's administrator gets nothing of it by listing it.
    ASSERT_EQ(create("QT", "A9", "TRƯỜNG A9"), "");
    EXPECT_EQ(value("SELECT ma_dvtao || '/' || ma_cq1 FROM public.dmdv WHERE ma_dv2 = 'A9'"), "A/A");
    EXPECT_EQ(writeNational("A", "QT", "A9", rename("TRƯỜNG A9 MỚI")), "");
    EXPECT_EQ(value("SELECT ten_cq2 FROM public.dmdv WHERE ma_dv2 = 'A9'"), "TRƯỜNG A9 MỚI");
    admin_.exec("INSERT INTO kveth.users(ma_dv2, username, useradmin, pwhash) VALUES ('B', 'QT', 1, $1)",
                {PasswordHasher::hash("đúng")});
    admin_.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu) VALUES ('B', 2025, 'A9')");
    EXPECT_EQ(writeNational("B", "QT", "A9", rename("CHIẾM")), "Không được ghi dữ liệu của đơn vị khác");
    EXPECT_EQ(writeNational("B", "QT", "A9", nullptr), "Không được ghi dữ liệu của đơn vị khác");

    // The system's administrator keeps every row.
    EXPECT_EQ(writeNational("B", "PT", "B1", rename("TRƯỜNG B1 MỚI")), "");
    EXPECT_EQ(value("SELECT ten_cq2 FROM public.dmdv WHERE ma_dv2 = 'B1'"), "TRƯỜNG B1 MỚI");
    EXPECT_EQ(writeNational("B", "PT", "A9", nullptr), "");
    EXPECT_EQ(value("SELECT count(*) FROM public.dmdv WHERE ma_dv2 = 'A9'"), "0");
}

TEST_F(SubordinateUnitTest, ANewCodeThatOnlyLooksLikeAStoredOneIsRefused) {
    // A code stored as a unit's program sends it stays so.
    admin_.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('sb2', 'TRƯỜNG sb2')");
    const std::string likeB1 =
        "Mã đơn vị đã có trong danh mục đơn vị toàn quốc dưới dạng B1: hai mã chỉ khác "
        "nhau ở chữ hoa, chữ thường, khoảng trắng hoặc độ rộng chữ";
    const struct {
        const char* code;
        std::string refusal;
    } cases[] = {
        {"b1", likeB1},
        {"B1\t", likeB1},
        {"\tb 1\r\n", likeB1},
        {"\xEF\xBC\xA2\xEF\xBC\x91", likeB1}, // full-width B and 1
        {"B\xE2\x80\x8B"
         "1",
         likeB1}, // a zero-width space inside
        {"B\xC2\xA0"
         "1",
         likeB1}, // a no-break space inside
        {" B1 ", "Mã đơn vị B1 đã có trong danh mục đơn vị toàn quốc"},
        {"SB2", "Mã đơn vị đã có trong danh mục đơn vị toàn quốc dưới dạng sb2: hai mã chỉ khác nhau ở chữ "
                "hoa, chữ thường, khoảng trắng hoặc độ rộng chữ"},
        {"\t\xE3\x80\x80", "Chưa vào mã đơn vị cấp dưới"}, // a tab and an ideographic space only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(create("QT", c.code, "TRƯỜNG"), c.refusal);
    }
    EXPECT_EQ(value("SELECT string_agg(ma_dv2, ',' ORDER BY ma_dv2) FROM public.dmdv"), "A,B,B1,DEMO,sb2");
    EXPECT_EQ(value("SELECT count(*) FROM kveth.dmdv"), "0");

    // A new code is kept in its normal form.
    EXPECT_EQ(create("QT", " a\xEF\xBC\x98\t", "TRƯỜNG A8"), "");
    EXPECT_EQ(value("SELECT string_agg(ma_hieu, ',') FROM kveth.dmdv"), "A8");
    EXPECT_EQ(value("SELECT count(*) FROM public.dmdv WHERE ma_dv2 = 'A8'"), "1");
}

TEST_F(SubordinateUnitTest, AnUnaddressedDepositGoesToTheSuperiorTheNationalListRecords) {
    ASSERT_EQ(create("QT", "A9", "TRƯỜNG A9"), "");
    // B lists A's new unit too: A still receives what A9 sends without naming a receiving unit.
    admin_.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu) VALUES ('B', 2025, 'A9')");
    EXPECT_EQ(addressedTo("A9"), "A");
    // B1's superior is recorded nowhere: listing it makes nobody its receiver, whoever lists it.
    admin_.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu) VALUES ('B', 2025, 'B1')");
    EXPECT_EQ(addressedTo("B1"), "");
    admin_.exec("UPDATE public.dmdv SET ma_cq1 = 'B' WHERE ma_dv2 = 'B1'");
    admin_.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu) VALUES ('A', 2025, 'B1')");
    admin_.exec("DELETE FROM expdv.ecdtk");
    EXPECT_EQ(addressedTo("B1"), "B");
    // A deposit that names its receiving unit keeps it.
    admin_.exec("INSERT INTO expdv.ecdtk(ma_dv2, ma_dv, nam, tk_dv) VALUES ('A', 'A9', 2026, '111')");
    EXPECT_EQ(value("SELECT ma_dv2 FROM expdv.ecdtk WHERE nam = 2026"), "A");
}
