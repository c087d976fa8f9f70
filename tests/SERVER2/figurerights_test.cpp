// Report rights guard the figures: every statement that reaches a report function, a report's temporary table
// or the stored statement lines names the reports and menu commands that use it, and an ordinary user runs it
// only with the right to one of them. Writing is guarded the same way: every statement that writes names the
// menu commands that run it.
#include "appserverconnection.h"
#include "asciitext.h"
#include "passwordhasher.h"
#include "pgconnection.h"
#include "remoteerror.h"
#include "servermessages.h"
#include "statementcatalogue.h"
#include "testappserver.h"
#include "testcluster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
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
    // running it). Parameters not in `values` are null but the year.
    std::string refusal(const StatementCatalogue::Statement& s,
                        const std::map<std::string, Value>& values = {}) {
        ParamList params;
        for (const auto& name : s.scanned.names) {
            const auto given = values.find(name);
            params.add(name).setValue(given != values.end()              ? given->second
                                      : name == "pnam" || name == "PNAM" ? Value(std::int64_t{2025})
                                                                         : Value());
        }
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

    // The program's statements that write, found apart from the catalogue build's own rule: those that call
    // a function the database holds as volatile (one that may write), but for the report functions, whose
    // writes are their temporary tables, or that insert, update or delete themselves.
    std::vector<const StatementCatalogue::Statement*> writingStatements() {
        const auto functions = admin_.exec(
            "SELECT DISTINCT p.proname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
            "WHERE n.nspname IN ('kveth', 'expdv', 'public') AND p.prokind = 'f' AND p.provolatile = 'v'");
        std::set<std::string> mayWrite;
        for (int i = 0; i < functions.rows(); ++i)
            mayWrite.insert(functions.value(i, 0));
        const auto& figures = StatementCatalogue::reachingFigures();
        const std::regex call(R"(([A-Za-z_][A-Za-z0-9_]*)\s*\()");
        const std::regex changes(
            R"(\b(insert\s+into|delete\s+from|update\s+[\w.]+(\s+\w+)?\s+set|truncate)\b)",
            std::regex::icase);
        std::vector<const StatementCatalogue::Statement*> writers;
        for (const auto& s : StatementCatalogue::instance().statements()) {
            if (std::find(figures.begin(), figures.end(), s.name) != figures.end())
                continue;
            bool writes = std::regex_search(s.text, changes);
            for (std::sregex_iterator it(s.text.begin(), s.text.end(), call), end; it != end && !writes; ++it)
                writes = mayWrite.count(lowerAscii((*it)[1].str())) > 0;
            if (writes)
                writers.push_back(&s);
        }
        return writers;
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
        {"B0qtp1Delete", "menu", "dxBarButton63Click", true},
        {"B0qtp1Delete", "menu", "vB019a1Click", true},
        {"B0qtp1Delete", "menu", "dxBarButton64Click", false},
        {"B0qtp1Delete", "menu", "dxBarButton43Click", false},
        {"B0qtp2InsertItems", "menu", "dxBarButton84Click", true},
        {"BctcB01Delete", "menu", "dxBarButton43Click", true},
        {"BctcB01Delete", "menu", "KiemTraSL", false},
        {"BctcB01Create", "rid", "50060", false},
        {"ReceiveB01tc", "menu", "htchuyendulieuKVEClick", true},
        {"ReceiveB01tc", "menu", "Action18Execute", false},
        {"pdNAMMOI", "menu", "actTaoNamExecute", true},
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

TEST_F(FigureRightsTest, EveryStatementThatWritesIsAdmittedOnlyByTheCommandsThatRunIt) {
    const auto writers = writingStatements();
    ASSERT_FALSE(writers.empty());
    for (const auto* s : writers) {
        SCOPED_TRACE(s->name);
        ASSERT_FALSE(s->menuCommands.empty()) << "writes without a menu right";
        holdOnly("none", "");
        EXPECT_EQ(refusal(*s), "Không có quyền sử dụng chức năng này");
        // Its function admits the unit's administrators only, whatever the right.
        if (s->name == "UnitCreateSubordinate")
            continue;
        int inThisMenu = 0;
        for (const auto& method : s->menuCommands) {
            if (!inMenu(method))
                continue; // a command the menu of this database does not hold
            ++inThisMenu;
            holdOnly("menu", method);
            EXPECT_EQ(refusal(*s), "") << "menu command " << method;
        }
        EXPECT_GT(inThisMenu, 0) << "no menu item runs it";
    }
}

TEST_F(FigureRightsTest, AUserWithoutTheRightKeepsTheUnitsStoredSettlementReport) {
    admin_.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu) VALUES ('A', 2025, 'A1')");
    admin_.exec("INSERT INTO kveth.b0qtp1(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, loai_khoan, tien) VALUES "
                "('A', 2025, 0, 'A1', 'B011QT', '01', '070071', 5)");
    const auto& remove = *StatementCatalogue::instance().find("B0qtp1Delete");
    const std::map<std::string, Value> report = {
        {"pqui", Value(std::int64_t{0})}, {"pma_dv", Value("A1")}, {"pma_bc", Value("B011QT")}};
    auto stored = [&] { return admin_.scalar("SELECT count(*) FROM kveth.b0qtp1").value_or(""); };
    for (const char* right : {"", "dxBarButton43Click", "dxBarButton64Click"}) {
        SCOPED_TRACE(right);
        holdOnly(*right ? "menu" : "none", right);
        EXPECT_EQ(refusal(remove, report), "Không có quyền sử dụng chức năng này");
        EXPECT_EQ(stored(), "1");
    }
    holdOnly("menu", "dxBarButton63Click");
    EXPECT_EQ(refusal(remove, report), "");
    EXPECT_EQ(stored(), "0");
}
