// Report rights guard the figures: every statement that reaches a report function, a report's temporary table
// or the stored statement lines names the reports and menu commands that use it, and an ordinary user runs it
// only with the right to one of them.
#include "appserverconnection.h"
#include "passwordhasher.h"
#include "pgconnection.h"
#include "remoteerror.h"
#include "servermessages.h"
#include "statementcatalogue.h"
#include "testappserver.h"
#include "testcluster.h"

#include <gtest/gtest.h>

#include <set>

using namespace std::chrono_literals;

namespace {

const std::set<std::string> kRefusals = {"Người sử dụng không có quyền xem báo cáo này",
                                         "Không có quyền sử dụng chức năng này"};

class FigureRightsTest : public ::testing::Test {
protected:
    void SetUp() override {
        admin_.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('A', 'SỞ A')");
        admin_.exec("INSERT INTO kveth.users(ma_dv2, username, pwhash) VALUES ('A', 'KT', $1)",
                    {PasswordHasher::hash("đúng")});
        user_ = server_.logOn("A", "KT", "đúng");
    }

    // The user holds exactly this right: a report id, or a menu command by its method.
    void holdOnly(const std::string& kind, const std::string& right) {
        admin_.exec("DELETE FROM kveth.ubaocao WHERE ma_dv2 = 'A'");
        admin_.exec("DELETE FROM kveth.umenu WHERE ma_dv2 = 'A'");
        if (kind == "rid")
            admin_.exec("INSERT INTO kveth.ubaocao(ma_dv2, username, rid) VALUES ('A', 'KT', $1)", {right});
        else if (kind == "menu")
            admin_.exec("INSERT INTO kveth.umenu(ma_dv2, username, id) SELECT 'A', 'KT', id FROM kveth.menud "
                        "WHERE method = $1",
                        {right});
    }

    // The server's refusal of the statement for rights, or "" when it let the statement run (whatever came of
    // running it).
    std::string refusal(const StatementCatalogue::Statement& s) {
        ParamList params;
        for (const auto& name : s.scanned.names)
            params.add(name).setValue(name == "pnam" || name == "PNAM" ? Value(std::int64_t{2025}) : Value());
        try {
            user_->call(WireOp::Query,
                        ServerMessages::toString(ServerMessages::encode({{s.name, params, 0}})), 30s);
        } catch (const RemoteError& e) {
            return kRefusals.count(e.what()) ? e.what() : "";
        }
        return "";
    }

    bool inMenu(const std::string& method) {
        return admin_.scalar("SELECT 1 FROM kveth.menud WHERE method = $1 LIMIT 1", {method}) == "1";
    }

    TestDatabase db_;
    PgConnection admin_{db_.superuserConninfo()};
    TestAppServer server_{db_};
    std::unique_ptr<AppServerConnection> user_;
};

} // namespace

TEST_F(FigureRightsTest, EveryStatementThatReachesFiguresIsAdmittedByItsRightsAndByNothingElse) {
    const auto& catalogue = StatementCatalogue::instance();
    ASSERT_FALSE(StatementCatalogue::reachingFigures().empty());
    for (const auto name : StatementCatalogue::reachingFigures()) {
        SCOPED_TRACE(std::string(name));
        const auto* s = catalogue.find(name);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->isGuarded());
        holdOnly("none", "");
        EXPECT_NE(refusal(*s), "") << "runs without any right";
        for (long long id : s->reportIds) {
            holdOnly("rid", std::to_string(id));
            EXPECT_EQ(refusal(*s), "") << "report " << id;
        }
        for (const auto& method : s->menuCommands) {
            if (!inMenu(method))
                continue; // a command the menu of this database does not hold
            holdOnly("menu", method);
            EXPECT_EQ(refusal(*s), "") << "menu command " << method;
        }
    }
}

TEST_F(FigureRightsTest, TheTreasuryFillsAndTheStoredLinesTakeTheirOwnRights) {
    const struct {
        const char* statement;
        const char* kind;
        const char* right;
        bool admitted;
    } cases[] = {
        {"TreasuryB01Fill", "rid", "50060", true},
        {"TreasuryB01Fill", "menu", "dxBarButton62Click", true},
        {"TreasuryB01Fill", "rid", "50090", false},
        {"TreasuryB04aFill", "rid", "50090", true},
        {"TreasuryB05Fill", "rid", "50092", true},
        {"TreasuryC08Fill", "rid", "50094", true},
        {"TreasuryTmpb01tc1Lines", "rid", "50060", false},
        {"BctcLines", "menu", "dxBarButton43Click", true},
        {"BctcLines", "menu", "KiemTraSL", true},
        {"BctcLines", "rid", "50060", false},
        {"BctcLines", "menu", "dxBarButton62Click", false},
        {"DataCheckList", "menu", "KiemTraSL", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.statement) + " " + c.right);
        holdOnly(c.kind, c.right);
        EXPECT_EQ(refusal(*StatementCatalogue::instance().find(c.statement)).empty(), c.admitted);
    }
    // A menu item every user sees is every user's right.
    holdOnly("none", "");
    admin_.exec("UPDATE kveth.menud SET enabled = 1 WHERE method = 'dxBarButton43Click'");
    EXPECT_EQ(refusal(*StatementCatalogue::instance().find("BctcLines")), "");
}
