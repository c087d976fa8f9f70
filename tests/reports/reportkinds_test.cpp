// The report kinds against what lives elsewhere: the report ids of the statements (-- @rid) and the catalogue
// rows of the shipped database. Nothing else checks these tables against each other.
#include "pgconnection.h"
#include "reportkind.h"
#include "reportparams.h"
#include "statementcatalogue.h"
#include "statements.h"
#include "testcluster.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

bool holds(const ReportKind& kind, const char* table) {
    return std::any_of(kind.dataSets.begin(), kind.dataSets.end(), [&](const ReportDataSet& d) {
        return QLatin1String(d.table) == QLatin1String(table);
    });
}

TEST(ReportKinds, EveryIdHasOneRecordAndEveryRecordWhatItsStepsRead) {
    std::map<int, const char*> owners;
    for (const ReportKind& kind : ReportKinds()) {
        SCOPED_TRACE(kind.formClass);
        EXPECT_FALSE(kind.variants.empty());
        for (const ReportVariant& variant : kind.variants) {
            EXPECT_FALSE(variant.ids.empty());
            for (int id : variant.ids) {
                const auto [owner, fresh] = owners.emplace(id, kind.formClass);
                EXPECT_TRUE(fresh) << id << " is also an id of " << owner->second;
            }
            for (const StatementOverride& o : variant.statements)
                EXPECT_TRUE(holds(kind, o.table))
                    << "a variant replaces " << o.table << ", which the kind lacks";
        }
        if (kind.output == ReportOutput::None) {
            EXPECT_TRUE(kind.dataSets.empty()) << "a kind still to come names no statement";
            continue;
        }
        for (const char* table : OutputNeeds(kind.output))
            EXPECT_TRUE(holds(kind, table)) << "its output reads " << table;
        for (const ReportStep& step : kind.steps)
            for (const char* table : step.needs)
                EXPECT_TRUE(holds(kind, table)) << step.name << " reads " << table;
        if (kind.developerTable) {
            EXPECT_TRUE(holds(kind, kind.developerTable));
        }
        const bool named = std::any_of(kind.dataSets.begin(), kind.dataSets.end(),
                                       [](const ReportDataSet& d) { return d.dataSet != nullptr; });
        if (kind.output == ReportOutput::Preview || kind.output == ReportOutput::XlsxTemplate) {
            EXPECT_TRUE(named) << "the layout or template reads nothing";
        }
        if (kind.output == ReportOutput::DocxTemplate) {
            EXPECT_TRUE(kind.templateFile.name && kind.templateFile.target && kind.templateFile.caption);
        }
        int outputs = 0;
        for (const ReportStep& step : kind.steps)
            outputs += step.point == StepPoint::Output;
        EXPECT_LE(outputs, 1);
    }
    EXPECT_EQ(FindReportKind(0).kind, nullptr);
    EXPECT_EQ(FindReportKind(150061).kind, nullptr);
}

// What the chooser sets for some ids; the statements of the others follow from the same record.
TEST(ReportKinds, VariantsSetTheFormAsTheChooserDoes) {
    struct Case {
        int id;
        const char* form;
        int loaiBc;
        Consolidated consolidated;
        const char* function; // part of the function statement's text
    };
    const std::vector<Case> cases = {
        {150060, "TB01TCFORM", 0, Consolidated::None, "kveth.pb01tc("},
        {40060, "TB01TCFORM", 3, Consolidated::None, "PB01TCDV"},
        {50060, "TB01TCFORM", 10, Consolidated::C, "PB01TCTH"},
        {50105, "TB01TCFORM", 15, Consolidated::C, "PS02BTH"},
        {150030, "TB01QTFORM", 0, Consolidated::None, "kveth.pb01qt("},
        {150011, "TCDTKForm", 2, Consolidated::None, "PCDTK2"},
        {150010, "TCDTKForm", 2, Consolidated::None, "kveth.pcdtk("},
        {50094, "TC08FORM", 10, Consolidated::CPrime, "kveth.pc08("},
        {40088, "TB04TCTHFORM", 3, Consolidated::None, "PB04TCDV"},
        {50100, "TB01BSTTFORM", 11, Consolidated::C, "PS01BTH"},
        {50113, "TDCSL1FORM", 0, Consolidated::None, nullptr},
        {150115, "TB0QTP1FORM", 0, Consolidated::None, "PB0QTP1("},
        {150160, "TB018QTP1FORM", 0, Consolidated::None, "kveth.pb018qtp1("},
        {150167, "TB0QTP2FORM", 0, Consolidated::None, "PB0QTP2("},
        {50022, "TF0101QTFORM", 0, Consolidated::None, "kveth.pf0101qt("},
        {40024, "TF0101QTFORM", 0, Consolidated::None, "kveth.pf0101qtml("},
        {150172, "TB061BHFORM", 0, Consolidated::None, "'B061BH'"},
        {150182, "TB072QTFORM", 0, Consolidated::None, "from B072QT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const ReportKindMatch match = FindReportKind(c.id);
        ASSERT_NE(match.kind, nullptr);
        EXPECT_STREQ(match.kind->formClass, c.form);
        EXPECT_EQ(match.variant->loaiBc, c.loaiBc);
        EXPECT_EQ(match.variant->consolidated, c.consolidated);
        if (!c.function)
            continue;
        const StatementName function = match.kind->StatementOf(match.kind->dataSets.front(), *match.variant);
        EXPECT_NE(StatementCatalogue::instance().text(function.name).find(c.function), std::string::npos)
            << function.name;
    }
    EXPECT_EQ(FindReportKind(50113).variant->contentCode, "04");
    EXPECT_EQ(FindReportKind(60212).variant->hidden,
              (std::vector<const char*>{"lbNKP", "txtMA_NKP", "txtTen_NKP"}));
    EXPECT_EQ(FindReportKind(150080).variant->reportCode, "B03TC");
    EXPECT_EQ(FindReportKind(150011).variant->loaiSl, 1);
}

// A guarded statement runs only for a user with the right to one of its ids: each one a record's id reaches
// must carry that id; every statement binds only the parameters it holds.
TEST(ReportKinds, EveryGuardedStatementCarriesTheIdsOfTheRecordsThatRunIt) {
    const StatementCatalogue& catalogue = StatementCatalogue::instance();
    std::map<std::string, std::set<long long>> reached;
    for (const ReportKind& kind : ReportKinds())
        for (const ReportVariant& variant : kind.variants)
            for (const ReportDataSet& dataSet : kind.dataSets) {
                const StatementName name = kind.StatementOf(dataSet, variant);
                const StatementCatalogue::Statement* statement = catalogue.find(name.name);
                ASSERT_NE(statement, nullptr) << name.name;
                if (statement->isGuarded())
                    reached[name.name].insert(variant.ids.begin(), variant.ids.end());
                TWzKbmMemTable table;
                table.SetStatement(name);
                const std::size_t before = table.Params().size();
                BindReportParams(
                    table, {"DEMO", 2025, variant.loaiBc, 0, "K1", "DV1", {{"pma_bc", Value("B01TC")}}});
                EXPECT_EQ(table.Params().size(), before) << name.name;
            }
    ASSERT_FALSE(reached.empty());
    for (const auto& [name, ids] : reached) {
        const std::vector<long long>& carried = catalogue.find(name)->reportIds;
        for (long long id : ids)
            EXPECT_NE(std::find(carried.begin(), carried.end(), id), carried.end())
                << name << " runs for " << id << " but its -- @rid line lacks it";
    }
}

TEST(ReportKinds, EveryRowOfTheShippedCatalogueHasARecord) {
    TestDatabase db;
    PgConnection conn(db.superuserConninfo());
    const PgResult rows =
        conn.exec("SELECT rid, rname FROM kveth.baocao WHERE rname NOT LIKE '-%' ORDER BY rid");
    ASSERT_GT(rows.rows(), 0);
    for (int r = 0; r < rows.rows(); ++r) {
        const int rid = std::stoi(rows.value(r, 0));
        const ReportKindMatch match = FindReportKind(rid);
        EXPECT_NE(match.kind, nullptr) << rid << " " << rows.value(r, 1);
        if (match.kind) {
            EXPECT_NE(match.kind->output, ReportOutput::None)
                << rid << " is in the catalogue but not in the program";
        }
    }
}

} // namespace
