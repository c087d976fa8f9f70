/*
 * Checks the registered statement profiles against the statement catalogue, the database and the
 * shipped report templates. The main test walks the registry, gathers the statements a profile
 * names, then runs them through fieldsOf to learn which fields and types they return, and holds
 * the profile's columns and rules against that. The other tests cover the lookups by launcher and
 * report code, and the template lines that other code relies on. A misspelt field or statement in
 * a profile therefore fails here, with the profile's id in the trace.
 */
#include "settlementsessiontest.h"

#include "asciitext.h"
#include "statementcatalogue.h"
#include "twzclientquery.h"

#include <set>

namespace {

// Every profile the program registers, checked against the catalogue and the database.
class ProfileRegistryTest : public SettlementSessionTest {
protected:
    // The fields a statement's result has, from running it with every parameter empty.
    std::set<std::string> fieldsOf(StatementName statement,
                                   std::map<std::string, ValueType>* types = nullptr) {
        TWzClientQuery q(&dm_->CnnPool);
        q.SetStatement(statement);
        // The rows do not matter here: FieldDefs describes the result after the fetch even if null
        // parameters match nothing.
        for (auto& p : q.Params())
            p.setValue(Value());
        q.Fetch();
        std::set<std::string> names;
        for (const auto& f : q.FieldDefs()) {
            // Names are lowered here, so a lookup has to use lower case too, in the set as well as
            // in types.
            names.insert(lowerAscii(f.name));
            if (types)
                (*types)[lowerAscii(f.name)] = f.type;
        }
        return names;
    }
};

TEST_F(ProfileRegistryTest, EveryProfilesStatementsColumnsAndAmountsAreThere) {
    const auto& catalogue = StatementCatalogue::instance();
    const auto& all = ProfileRegistry::Program().All();
    ASSERT_GE(all.size(), BctcProfiles().size() + SettlementProfiles().size());
    for (const StatementProfile& p : all) {
        SCOPED_TRACE(p.id);
        // Comparing addresses rather than ids also shows that no two profiles share a launcher
        // name, since the lookup must return this very element.
        EXPECT_EQ(ProfileRegistry::Program().ByLauncher(p.launcherName()), &p);
        // The removal goes in unchecked, so a profile without one fails the null check below;
        // optional statements are added only when they have a name.
        std::vector<StatementName> named = {p.calls.remove};
        if (p.launcher.listStmt.name)
            named.push_back(p.launcher.listStmt);
        for (const auto& a : p.actions)
            for (StatementName s : {a.fetch.fill, a.fetch.read})
                if (s.name)
                    named.push_back(s);
        const bool pivot = p.shape.kind == ShapeKind::Pivot;
        if (pivot) {
            for (StatementName s :
                 {p.pivot.linesStmt, p.pivot.columnsStmt, p.pivot.storedStmt, p.pivot.newIdsStmt})
                named.push_back(s);
            EXPECT_NE(catalogue.resolvableTable(p.pivot.storedTable), nullptr);
        } else {
            named.push_back(p.openStmt);
            // F01-01 makes its rows only through "Thêm mục".
            if (p.calls.create.name || p.launcherName() != "TvF0101QT0Form")
                named.push_back(p.calls.create);
            EXPECT_NE(catalogue.resolvableTable(p.table), nullptr);
        }
        for (StatementName s : named) {
            // An ASSERT here ends the whole test, which keeps a null name away from find; a name
            // missing from the catalogue is merely noted and the loop goes on.
            ASSERT_NE(s.name, nullptr);
            EXPECT_NE(catalogue.find(s.name), nullptr) << s.name;
        }

        // The columns, sums, groups, cell rules and formulas name fields of the opened statement, and the
        // computed ones are amounts.
        std::map<std::string, ValueType> types;
        // A pivot's fixed columns come from its lines statement, which takes the place of
        // openStmt.
        const auto fields = fieldsOf(pivot ? p.pivot.linesStmt : p.openStmt, &types);
        auto has = [&](const std::string& f) { EXPECT_TRUE(fields.count(lowerAscii(f))) << f; };
        // has comes first because types[] inserts an entry for an absent field, and the type
        // mismatch alone would not tell that the field is missing.
        auto amount = [&](const std::string& f) {
            has(f);
            EXPECT_EQ(types[lowerAscii(f)], ValueType::Decimal) << f;
        };
        for (const auto& c : p.columns) {
            has(c.field);
            if (c.amount)
                amount(c.field);
        }
        for (const auto& f : p.shape.sumColumns)
            amount(f);
        for (const auto& g : p.shape.groups)
            has(g.field);
        for (const auto& r : p.cellRules) {
            amount(r.target);
            for (const auto& s : r.sources)
                amount(s);
        }
        // With everyPivotColumn the formula works on columns built from the classifications at run
        // time, which the lines statement cannot return, so there are no names to check.
        if (p.formula.enabled && !p.formula.everyPivotColumn)
            for (const auto& f : p.formula.columns)
                amount(f);
        if (pivot) {
            EXPECT_TRUE(p.formula.everyPivotColumn);
            has(p.pivot.lineKey);
            std::map<std::string, ValueType> storedTypes;
            const auto stored = fieldsOf(p.pivot.storedStmt, &storedTypes);
            // These keys are compared as written, without lowerAscii, so a capital letter in one
            // of them fails the test.
            for (const std::string& f : {p.pivot.lineKey, p.pivot.columnKey}) {
                EXPECT_TRUE(stored.count(f)) << f;
            }
            if (!p.pivot.secondKey.empty()) {
                EXPECT_TRUE(stored.count(p.pivot.secondKey));
            }
            // A measure spans two results: storedField belongs to the stored rows, totalField to
            // the lines statement.
            for (const auto& m : p.pivot.measures) {
                EXPECT_EQ(storedTypes[m.storedField], ValueType::Decimal) << m.storedField;
                amount(m.totalField);
            }
            EXPECT_TRUE(fieldsOf(p.pivot.columnsStmt).count(p.pivot.listKey));
        }
        if (p.launcher.listStmt.name) {
            const auto list = fieldsOf(p.launcher.listStmt);
            for (const char* f : {"qui", "ma_dv", "ten_dv"}) {
                EXPECT_TRUE(list.count(f)) << f;
            }
            // Profiles with a second code need its code and name in the list as well.
            if (p.launcher.secondCode.catalogue != SecondCatalogue::None) {
                EXPECT_TRUE(list.count("ma_dt") && list.count("ten_dt"));
            }
        }
        if (p.launcher.kindsStmt.name) {
            EXPECT_EQ(fieldsOf(p.launcher.kindsStmt).size(), 1u) << "the kinds' codes";
        }
    }
}

TEST_F(ProfileRegistryTest, ProfilesAreFoundByLauncherAndByEveryReportCodeTheyServe) {
    const ProfileRegistry& r = ProfileRegistry::Program();
    // Several codes may lead to one launcher, as B011QT and B0191QT do, and " b03atc " shows that
    // case and surrounding spaces are ignored.
    const struct {
        const char* code;
        const char* launcher;
    } cases[] = {{"B01TC", "TvB01TC0Form"},   {" b03atc ", "TvB03ATC0Form"}, {"B03TC", "TvB03ATC0Form"},
                 {"B03BTC", "TvB03BTC0Form"}, {"CDTK", "TVCDTK0Form"},       {"B011QT", "TvB0QT0Form"},
                 {"B0191QT", "TvB0QT0Form"},  {"B0141QT", "TVB014P10Form"},  {"B018AQT", "TVB018P10Form"},
                 {"B013QT", "TVB013P10Form"}, {"B01QT", "TvB01QT0Form"},     {"B062BH", "TvB06BH0Form"},
                 {"B06H2", "TvB06BH20Form"},  {"B061BH2", "TVB061BH20Form"}, {"B072QT", "TVB072QT0Form"}};
    for (const auto& c : cases) {
        const StatementProfile* p = r.ByReportCode(c.code);
        ASSERT_NE(p, nullptr) << c.code;
        EXPECT_EQ(p->launcherName(), c.launcher) << c.code;
    }
    EXPECT_EQ(r.ByReportCode("B06TC"), nullptr);
    EXPECT_EQ(r.ByLauncher("TvB99TC0Form"), nullptr);
    // r refers to the same registry that is added to below, so the size has to be copied
    // beforehand.
    const std::size_t before = r.All().size();
    AddSettlementProfiles(ProfileRegistry::Program());
    EXPECT_EQ(r.All().size(), before) << "adding again changes nothing";
}

TEST_F(ProfileRegistryTest, TheLinesThatReportsAndNoticesReadAreInTheShippedTemplates) {
    // The shipped templates, not the fixture's: a database of their own.
    TestDatabase fresh;
    // Declared after fresh, so the connection is destroyed before the database it uses.
    PgConnection shipped(fresh.superuserConninfo());
    const struct {
        const char* code;
        const char* line;
    } cases[] = {{"B011QT", "09"},  {"B011AQT", "09"}, {"B013QT", "09"},  {"B015QT", "09"},
                 {"B015AQT", "09"}, {"B018QT", "09"},  {"B018AQT", "09"}, {"B014QT", "05"},
                 {"B0141QT", "05"}, {"B019QT", "05"},  {"B0191QT", "05"}, {"B062BH", "35"}};
    // Expecting exactly one catches a duplicated line as well as a missing one.
    for (const auto& c : cases)
        EXPECT_EQ(shipped
                      .scalar("SELECT count(*) FROM kveth.dmmaubc_d WHERE ma_bc = $1 AND ma_hieu = $2",
                              {c.code, c.line})
                      .value_or(""),
                  "1")
            << c.code << " " << c.line;
}

} // namespace
