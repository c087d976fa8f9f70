// The report kinds against what lives elsewhere: the report ids of the statements (-- @rid), the catalogue
// rows of the shipped database, the forms and the layouts. Nothing else checks these tables against each
// other.
#include "pgconnection.h"
#include "qtapp.h"
#include "reportformtesting.h"
#include "reportkind.h"
#include "reportkinds.h"
#include "reportlayout.h"
#include "reportparams.h"
#include "statementcatalogue.h"
#include "statements.h"
#include "templatelocator.h"
#include "testcluster.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

// The type counts as well as the name: findChild passes over a widget of that name that is of
// another class.
template <typename Widget> bool has(const QWidget& form, const char* name) {
    return form.findChild<Widget*>(QString::fromLatin1(name)) != nullptr;
}

// Compares the names as text; comparing the const char* values themselves would compare addresses.
bool holds(const ReportKind& kind, const char* table) {
    return std::any_of(kind.dataSets.begin(), kind.dataSets.end(), [&](const ReportDataSet& d) {
        return QLatin1String(d.table) == QLatin1String(table);
    });
}

TEST(ReportKinds, EveryIdHasOneRecordAndEveryRecordWhatItsStepsRead) {
    // Maps an id to the form class that claimed it first, over all the kinds, so that a clash
    // between two kinds is found as well as one within a kind.
    std::map<int, const char*> owners;
    for (const ReportKind& kind : ReportKinds()) {
        SCOPED_TRACE(kind.formClass);
        EXPECT_FALSE(kind.variants.empty());
        for (const ReportVariant& variant : kind.variants) {
            EXPECT_FALSE(variant.ids.empty());
            for (int id : variant.ids) {
                // On a duplicate, emplace leaves the map as it was and returns the existing entry,
                // so the message names the earlier owner.
                const auto [owner, fresh] = owners.emplace(id, kind.formClass);
                EXPECT_TRUE(fresh) << id << " is also an id of " << owner->second;
            }
            for (const StatementOverride& o : variant.statements)
                EXPECT_TRUE(holds(kind, o.table))
                    << "a variant replaces " << o.table << ", which the kind lacks";
        }
        // A kind without output must have no data sets, and the checks below do not apply to it.
        if (kind.output == ReportOutput::None) {
            EXPECT_TRUE(kind.dataSets.empty()) << "a kind still to come names no statement";
            continue;
        }
        // What the output reads and what the steps read are declared apart from the data sets. A
        // name without a data set would otherwise come to light when a user runs the report.
        for (const char* table : OutputNeeds(kind.output))
            EXPECT_TRUE(holds(kind, table)) << "its output reads " << table;
        for (const ReportStep& step : kind.steps)
            for (const char* table : step.needs)
                EXPECT_TRUE(holds(kind, table)) << step.name << " reads " << table;
        if (kind.developerTable) {
            EXPECT_TRUE(holds(kind, kind.developerTable));
        }
        // A data set may leave dataSet null. A layout or workbook template needs at least one that
        // has the name set, or it has nothing to read from.
        const bool named = std::any_of(kind.dataSets.begin(), kind.dataSets.end(),
                                       [](const ReportDataSet& d) { return d.dataSet != nullptr; });
        if (kind.output == ReportOutput::Preview || kind.output == ReportOutput::XlsxTemplate) {
            EXPECT_TRUE(named) << "the layout or template reads nothing";
        }
        if (kind.output == ReportOutput::DocxTemplate) {
            EXPECT_TRUE(kind.templateFile.name && kind.templateFile.target && kind.templateFile.caption);
        }
        // Adds 1 for each step placed at the output point. A kind may have one such step or none.
        int outputs = 0;
        for (const ReportStep& step : kind.steps)
            outputs += step.point == StepPoint::Output;
        EXPECT_LE(outputs, 1);
    }
    // An id without a record gives a null kind, which callers must test before using the match.
    // 150061 lies right beside the served 150060, so a match by nearness or range would show here.
    EXPECT_EQ(FindReportKind(0).kind, nullptr);
    EXPECT_EQ(FindReportKind(150061).kind, nullptr);
}

// What the chooser sets for some ids; the statements of the others follow from the same record.
TEST(ReportKinds, VariantsSetTheFormAsTheChooserDoes) {
    // A null function means that the statement's text is not checked for this id.
    struct Case {
        int id;
        const char* form;
        int loaiBc;
        Consolidated consolidated;
        const char* function; // part of the function statement's text
    };
    // Many rows share a form class, so what is tested is the difference between variants. The text
    // is matched with case, and the opening bracket in "kveth.pcdtk(" keeps 150010 apart from
    // 150011, which must run PCDTK2.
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
        // Asserted rather than expected, because the lines below go through match.kind and
        // match.variant.
        ASSERT_NE(match.kind, nullptr);
        EXPECT_STREQ(match.kind->formClass, c.form);
        EXPECT_EQ(match.variant->loaiBc, c.loaiBc);
        EXPECT_EQ(match.variant->consolidated, c.consolidated);
        if (!c.function)
            continue;
        // StatementOf takes account of the variant's replacements, so ids of one record can end at
        // different statements. front() needs a data set to be there; a row for a kind that has
        // none must leave function null.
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
    // Collects, per guarded statement, the ids of all the variants that reach it, since several
    // kinds and variants may run the same one.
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
                // The parameter count is taken before binding. Binding offers the same values to
                // each statement, pma_bc included, and must pass over those the statement does not
                // hold; a count that grew means that a parameter was added.
                const std::size_t before = table.Params().size();
                BindReportParams(
                    table, {"DEMO", 2025, variant.loaiBc, 0, "K1", "DV1", {{"pma_bc", Value("B01TC")}}});
                EXPECT_EQ(table.Params().size(), before) << name.name;
            }
    // Without this, a catalogue in which no statement counted as guarded would let the loop below
    // pass without checking anything.
    ASSERT_FALSE(reached.empty());
    for (const auto& [name, ids] : reached) {
        // find cannot give null here, since the names in reached were looked up and asserted
        // above. The statement may carry further ids; what fails is an id that is missing.
        const std::vector<long long>& carried = catalogue.find(name)->reportIds;
        for (long long id : ids)
            EXPECT_NE(std::find(carried.begin(), carried.end(), id), carried.end())
                << name << " runs for " << id << " but its -- @rid line lacks it";
    }
}

TEST(ReportKinds, EveryRowOfTheShippedCatalogueHasARecord) {
    TestDatabase db;
    // Declared after the database, so that the connection is destroyed first.
    PgConnection conn(db.superuserConninfo());
    // Rows whose rname starts with '-' are left out and need no record.
    const PgResult rows =
        conn.exec("SELECT rid, rname FROM kveth.baocao WHERE rname NOT LIKE '-%' ORDER BY rid");
    // An empty table would make the loop pass without a check.
    ASSERT_GT(rows.rows(), 0);
    for (int r = 0; r < rows.rows(); ++r) {
        const int rid = std::stoi(rows.value(r, 0));
        const ReportKindMatch match = FindReportKind(rid);
        EXPECT_NE(match.kind, nullptr) << rid << " " << rows.value(r, 1);
        if (match.kind) {
            // A record alone is not enough: a kind whose output is None is known but cannot print,
            // so a catalogue row must not lead to one.
            EXPECT_NE(match.kind->output, ReportOutput::None)
                << rid << " is in the catalogue but not in the program";
        }
    }
}

// The program finds the boxes and layout items a record names by name and passes over a name that is not
// there: a misspelt box is a check that never runs, a misspelt item a heading that never prints. Each is
// looked for on the form of every id and in the layout the shipped catalogue gives that id (a cross-tab's
// first block: the further blocks continue its pages without heads). A layout may leave out a heading the
// form writes, for an office's own layout to print; the shipped layouts that do are listed.
TEST(ReportKinds, EveryBoxAndLayoutItemARecordNamesIsOnItsForm) {
    // The file names are in lower case because the lookup below lowers the layout's name first. A
    // key with a capital letter would not be found, and its headings would be reported as missing.
    const std::map<QString, std::set<QString>> leftOut = {
        {"b071qt.xml", {"txtTITLE1", "txtTHOIGIAN1", "txtDOITUONG1"}},
        {"b072qt.xml", {"txtTHOIGIAN1"}},
        {"cdtk.xml", {"hDUCUOI2"}},
        {"check107.xml", {"txtCHUONG", "txtTEN_CAP1", "txtTEN_TG1", "txtTEN_TG2"}},
    };
    ensureQtApp();
    TestDatabase db;
    PgConnection conn(db.superuserConninfo());
    // Takes in the rows starting with '-' as well; the map is looked up by id and extra rows do no
    // harm.
    const PgResult rows = conn.exec("SELECT rid, reporttmp, reporttmp2 FROM kveth.baocao");
    ASSERT_GT(rows.rows(), 0);
    std::map<int, CatalogueRow> catalogue;
    for (int r = 0; r < rows.rows(); ++r) {
        CatalogueRow& row = catalogue[std::stoi(rows.value(r, 0))];
        row.reportTmp = QString::fromStdString(rows.value(r, 1));
        row.reportTmp2 = QString::fromStdString(rows.value(r, 2));
    }
    // Set up once and copied into each form. Both lookups get a stub, so a form that asks for a
    // setting gets an empty text or 0.
    ReportSession session;
    session.year = 2025;
    session.sysvar = [](const QString&) { return QString(); };
    session.sysvarInt = [](const QString&) { return 0; };
    for (const ReportKind& kind : ReportKinds())
        for (const ReportVariant& variant : kind.variants)
            for (int id : variant.ids) {
                SCOPED_TRACE(std::string(kind.formClass) + " " + std::to_string(id));
                const auto row = catalogue.find(id);
                // An id without a catalogue row still gets its form, with an empty row, so its
                // boxes are checked as well. The layout part further down is skipped for it.
                const auto form =
                    openReportForm(id, session, {}, row == catalogue.end() ? CatalogueRow() : row->second);
                const QWidget& on = *form;
                if (kind.unitCheck.box) {
                    EXPECT_TRUE(has<QLineEdit>(on, kind.unitCheck.box)) << kind.unitCheck.box;
                }
                // Looked up as QWidget because a variant may hide labels as well as edit boxes.
                for (const char* hidden : variant.hidden)
                    EXPECT_TRUE(has<QWidget>(on, hidden)) << hidden;
                for (const ParamBox& box : kind.paramBoxes)
                    EXPECT_TRUE(has<QSpinBox>(on, box.name)) << box.name;
                // A code box comes as three widgets: the edit for the code, the edit for the name
                // and the label. One missing fails the check.
                for (const CodeBox& box : kind.codeBoxes)
                    EXPECT_TRUE(has<QLineEdit>(on, box.name) && has<QLineEdit>(on, box.nameBox) &&
                                has<QWidget>(on, box.labelName))
                        << box.name;

                // Just these two outputs print from a report layout, and an id without a catalogue
                // row has no layout name to load.
                if (row == catalogue.end() ||
                    (kind.output != ReportOutput::Preview && kind.output != ReportOutput::CrossTab))
                    continue;
                const QString name = form->ReportTmp.trimmed();
                // Ends the whole test, not just this id, as there would be no layout to look for.
                ASSERT_FALSE(name.isEmpty());
                const ReportLayout layout =
                    ReportLayout::Load(TemplateLocator::Find(TemplateLocator::kReports, name));
                const auto omitted = leftOut.find(name.toLower());
                for (const Heading& heading : kind.headings) {
                    const QString target = QString::fromLatin1(heading.target);
                    // Passes over this one heading and goes on with the next: either it is marked
                    // variable, or the shipped layout is listed above as leaving it out.
                    if (heading.variable || (omitted != leftOut.end() && omitted->second.contains(target)))
                        continue;
                    EXPECT_NE(layout.item(target), nullptr)
                        << name.toStdString() << " lacks " << heading.target;
                }
            }
}

} // namespace
