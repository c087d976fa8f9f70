/*
 * Checks against a real PostgreSQL database which rows a client's delta may write and how they end
 * up stored. Data is prepared through the superuser connection admin_, a ResolverDelta is built by
 * hand and sent over the application's connection app_, and the tables are then read back through
 * admin_. The fixture's session says on whose behalf the write is made; one test switches its
 * admin and dev flags on the way, so the order of its steps matters. Refusals are checked against
 * a snapshot as well, since an error alone does not show that nothing was written.
 */
#include "deltaresolver.h"
#include "pgconnection.h"
#include "requiredcolumns.h"
#include "serversession.h"
#include "statementcatalogue.h"
#include "testcluster.h"

#include <gtest/gtest.h>

namespace {

// Two units, DV1 (the session's) and DV2, and the program's own allow-list.
class DeltaResolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        admin_.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq1, ten_cq2) VALUES "
                    "('DV1', 'BỘ A', 'SỞ B'), ('DV2', 'BỘ C', 'SỞ D'), ('DV3', 'SỞ B', 'PHÒNG E')");
        // Makes DV3 a unit that DV1 lists for 2025. The session starts with neither admin nor dev
        // set by the fixture.
        admin_.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu) VALUES ('DV1', 2025, 'DV3')");
        session_.info.unit = "DV1";
        session_.info.userName = "KT";
    }

    // Turns the outcome into text: empty when the resolve went through, otherwise the exception's
    // message. The rows that resolve returns are dropped here; a test that needs them calls
    // resolver_ itself.
    std::string resolve(const ResolverDelta& delta) {
        try {
            resolver_.resolve(app_, session_, delta);
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    }

    // Every row of `table` that belongs to `unit`, as text, to compare before and after.
    std::string rowsOf(const std::string& table, const std::string& unit) {
        // Ordering by the row's own text makes two snapshots comparable whatever the physical
        // order of the rows. string_agg over no rows is NULL, so an empty result means the unit
        // has no row in the table.
        return admin_
            .scalar("SELECT string_agg(row_to_json(x)::text, '|' ORDER BY row_to_json(x)::text) FROM " +
                        table + " x WHERE ma_dv2 = $1",
                    {unit})
            .value_or("");
    }

    void insertRow(const std::string& table, const std::string& unit) {
        insertRequiredColumns(admin_, table, unit);
    }

    // A delta over every column of `unit`'s row of `table` whose original claims the session's unit.
    ResolverDelta claimOf(const std::string& table, const std::string& unit) {
        // The row is read as superuser, so another unit's real values can be put into the delta.
        // Exactly one row is expected, as the values are taken from row 0.
        auto row = admin_.exec("SELECT * FROM " + table + " WHERE ma_dv2 = $1", {unit});
        EXPECT_EQ(row.rows(), 1);
        ResolverDelta delta;
        delta.tableName = table;
        DeltaRow changed;
        for (int c = 0; c < row.columns(); ++c) {
            FieldDef field;
            field.name = row.columnName(c);
            delta.fields.push_back(field);
            Value v = row.isNull(0, c) ? Value() : Value(row.value(0, c));
            if (field.name == "ma_dv2")
                v = Value(session_.info.unit);
            changed.original.push_back(v);
        }
        // Current starts equal to original, so a caller changes just the field under test.
        changed.current = changed.original;
        // The client's own idea of the key leaves the unit out; the server must not follow it.
        delta.keyFields =
            admin_
                .scalar("SELECT string_agg(a.attname, ';') FROM pg_index i JOIN pg_attribute a ON "
                        "a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) WHERE i.indisprimary "
                        "AND i.indrelid = $1::regclass AND a.attname <> 'ma_dv2'",
                        {table})
                .value_or("");
        delta.rows.push_back(changed);
        return delta;
    }

    TestDatabase db_;
    PgConnection admin_{db_.superuserConninfo()};
    PgConnection app_{db_.appConninfo()};
    DeltaResolver resolver_{StatementCatalogue::instance()};
    ServerSession session_;
};

} // namespace

TEST_F(DeltaResolverTest, NoAllowListedTableLetsAUnitChangeOrDeleteAnotherUnitsRows) {
    // The tables come from the database's own schema, so a new table with a ma_dv2 column is
    // covered as soon as the allow-list admits it.
    auto tables = admin_.exec("SELECT table_schema || '.' || table_name FROM information_schema.columns "
                              "WHERE column_name = 'ma_dv2' AND table_schema IN ('kveth', 'public', 'expdv') "
                              "ORDER BY 1");
    int tested = 0;
    for (int i = 0; i < tables.rows(); ++i) {
        const std::string table = tables.value(i, 0);
        // public.dmdv follows rules of its own, which the next test covers.
        if (!StatementCatalogue::instance().resolvableTable(table) || table == "public.dmdv")
            continue;
        SCOPED_TRACE(table);
        ++tested;
        insertRow(table, "DV2");
        const std::string before = rowsOf(table, "DV2");

        ResolverDelta update = claimOf(table, "DV2");
        // Picks the alphabetically first nullable character column as the one to change. A table
        // without such a column gives an empty name: no field matches it, and the update is not
        // sent.
        const std::string text = admin_
                                     .scalar("SELECT min(column_name) FROM information_schema.columns WHERE "
                                             "table_schema || '.' || table_name = $1 AND is_nullable = 'YES' "
                                             "AND data_type LIKE '%char%'",
                                             {table})
                                     .value_or("");
        for (std::size_t f = 0; f < update.fields.size(); ++f)
            if (update.fields[f].name == text)
                update.rows[0].current[f] = Value("Đ");
        if (!text.empty()) {
            // An error is required, not merely an update that touches no row.
            EXPECT_NE(resolve(update), "");
        }
        EXPECT_EQ(rowsOf(table, "DV2"), before);

        // A deletion carries original values alone, hence the cleared current. The original again
        // claims DV1 for what is DV2's row.
        ResolverDelta remove = claimOf(table, "DV2");
        remove.rows[0].status = RowStatus::Deleted;
        remove.rows[0].current.clear();
        EXPECT_NE(resolve(remove), "");
        EXPECT_EQ(rowsOf(table, "DV2"), before);

        // The session's own row goes by the table's key, whatever the client named.
        admin_.exec("DELETE FROM " + table + " WHERE ma_dv2 = 'DV1'");
        // With DV1's earlier rows deleted, this leaves the single row claimOf expects; kveth.dmdv,
        // for one, has a DV1 row from SetUp.
        insertRow(table, "DV1");
        ResolverDelta own = claimOf(table, "DV1");
        own.keyFields = "khong_co";
        own.rows[0].status = RowStatus::Deleted;
        own.rows[0].current.clear();
        // The counterpart of the refusals: the same kind of deletion succeeds for the session's
        // own row, and must not reach DV2's on the way.
        EXPECT_EQ(resolve(own), "");
        EXPECT_EQ(rowsOf(table, "DV1"), "");
        EXPECT_EQ(rowsOf(table, "DV2"), before);
    }
    // Keeps the test from passing on an empty loop, should the query find nothing or the
    // allow-list refuse nearly everything.
    EXPECT_GE(tested, 10);
}

TEST_F(DeltaResolverTest, TheUnitListIsWrittenByTheUnitThatCreatedARowOrByTheSystemsAdministrator) {
    // One field of a unit's row changed from `before` to `after`, the row found by `keyFields`.
    auto change = [](const std::string& unit, const std::string& field, const std::string& before,
                     const std::string& after, const std::string& keyFields = "ma_dv2") {
        // An empty string here stands for a null field, which is how a column that was never
        // filled is given as the original value.
        auto text = [](const std::string& v) { return v.empty() ? Value() : Value(v); };
        ResolverDelta delta;
        delta.tableName = "public.dmdv";
        delta.keyFields = keyFields;
        delta.fields.resize(1);
        delta.fields[0].name = "ma_dv2";
        // When the unit code itself changes, it is the sole field, so ma_dv2 is not listed twice;
        // `unit` is then unused. Otherwise ma_dv2 stays the same beside the changed field:
        // change("DV3", "ma_cq1", "DV1", "DV2") goes from {DV3, DV1} to {DV3, DV2}.
        if (field == "ma_dv2") {
            delta.rows.push_back({RowStatus::Modified, {Value(before)}, {Value(after)}});
            return delta;
        }
        delta.fields.resize(2);
        delta.fields[1].name = field;
        delta.rows.push_back({RowStatus::Modified, {Value(unit), text(before)}, {Value(unit), text(after)}});
        return delta;
    };
    auto rename = [&](const std::string& unit, const std::string& oldName, const std::string& newName) {
        return change(unit, "ten_cq2", oldName, newName);
    };
    // DV1 created DV3 through its catalogue of subordinate units; it lists DV4, which nobody created here.
    admin_.exec("UPDATE public.dmdv SET ma_dvtao = 'DV1', ma_cq1 = 'DV1' WHERE ma_dv2 = 'DV3'");
    admin_.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV4', 'PHÒNG G')");
    admin_.exec("INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu) VALUES ('DV1', 2025, 'DV4')");
    // DV3 and DV4 are left without users on purpose: whether a unit has its own decides below who
    // may write its row.
    admin_.exec("INSERT INTO kveth.users(ma_dv2, username) VALUES ('DV1', 'KT'), ('DV2', 'KT')");
    const std::string national =
        rowsOf("public.dmdv", "DV2") + rowsOf("public.dmdv", "DV1") + rowsOf("public.dmdv", "DV4");

    EXPECT_EQ(resolve(rename("DV3", "PHÒNG E", "PHÒNG E MỚI")),
              "Chỉ người quản trị hệ thống được ghi vào bảng public.dmdv");
    // The same delta that was just refused now passes, because DV1 created DV3 and DV3 has no user
    // yet.
    session_.info.admin = true;
    EXPECT_EQ(resolve(rename("DV3", "PHÒNG E", "PHÒNG E MỚI")), "");
    EXPECT_EQ(admin_.scalar("SELECT ten_cq2 FROM public.dmdv WHERE ma_dv2 = 'DV3'"), "PHÒNG E MỚI");

    // Listing DV4 alone makes it no more DV1's than DV2, or DV1 itself, which have users of their own.
    for (const char* unit : {"DV4", "DV2", "DV1"}) {
        SCOPED_TRACE(unit);
        // The original name is given as null though each of these units has one stored, yet the
        // message must be the one about another unit's data, not one about a changed row.
        EXPECT_EQ(resolve(rename(unit, "", "BỊ ĐỔI")), "Không được ghi dữ liệu của đơn vị khác");
        ResolverDelta remove = rename(unit, "", "");
        remove.rows[0] = {RowStatus::Deleted, {Value(unit), Value()}, {}};
        EXPECT_EQ(resolve(remove), "Không được ghi dữ liệu của đơn vị khác");
    }
    // The row claims to be DV1's but is keyed by ten_cq2, and 'SỞ D' is DV2's name. The outcome is
    // not checked here; the comparison with `national` below shows that DV2's row was not renamed.
    resolve(change("DV1", "ten_cq2", "SỞ D", "BỊ ĐỔI", "ten_cq2"));
    // DV3's code, creator and superior are the system's record.
    EXPECT_NE(resolve(change("DV3", "ma_dv2", "DV3", "DV5")), "");
    EXPECT_NE(resolve(change("DV3", "ma_dvtao", "DV1", "DV2")), "");
    EXPECT_NE(resolve(change("DV3", "ma_cq1", "DV1", "DV2")), "");
    // DV3 is the one row given a creator, so the text is its code, creator and superior run
    // together, as they were before the three attempts.
    EXPECT_EQ(
        admin_.scalar("SELECT ma_dv2 || ma_dvtao || ma_cq1 FROM public.dmdv WHERE ma_dvtao IS NOT NULL"),
        "DV3DV1DV1");
    EXPECT_EQ(rowsOf("public.dmdv", "DV2") + rowsOf("public.dmdv", "DV1") + rowsOf("public.dmdv", "DV4"),
              national);

    // Once DV3 has a user of its own, its row is no longer DV1's to change.
    admin_.exec("INSERT INTO kveth.users(ma_dv2, username) VALUES ('DV3', 'KT')");
    // The original name matches what is stored, so the refusal comes from the new user and not
    // from a stale value.
    EXPECT_EQ(resolve(rename("DV3", "PHÒNG E MỚI", "LẠI ĐỔI")), "Không được ghi dữ liệu của đơn vị khác");
    EXPECT_EQ(admin_.scalar("SELECT ten_cq2 FROM public.dmdv WHERE ma_dv2 = 'DV3'"), "PHÒNG E MỚI");

    // rename serves here to supply the table, key and two-field layout; its row is then replaced
    // by an insertion, which has no original values.
    ResolverDelta add = rename("DV9", "", "");
    add.rows[0] = {RowStatus::Inserted, {}, {Value("DV9"), Value("MỚI")}};
    EXPECT_EQ(resolve(add), "Đơn vị mới được thêm vào danh mục đơn vị toàn quốc từ danh mục đơn vị cấp dưới");
    EXPECT_EQ(admin_.scalar("SELECT count(*) FROM public.dmdv WHERE ma_dv2 = 'DV9'"), "0");

    // The system's administrator writes any row, what the list records of it included.
    session_.info.admin = false;
    // With admin switched off, dev alone has to be enough for what follows.
    session_.info.dev = true;
    EXPECT_EQ(resolve(rename("DV2", "SỞ D", "SỞ D MỚI")), "");
    // DV4 was inserted without a superior, so the original is null. Changing this same column was
    // refused for DV3 while the session was merely admin.
    EXPECT_EQ(resolve(change("DV4", "ma_cq1", "", "DV2")), "");
    EXPECT_EQ(resolve(add), "");
    EXPECT_EQ(admin_.scalar("SELECT string_agg(ma_dv2 || '>' || coalesce(ma_cq1, '-') || '/' || ten_cq2, ',' "
                            "ORDER BY ma_dv2) FROM public.dmdv WHERE ma_dv2 IN ('DV2', 'DV4', 'DV9')"),
              "DV2>-/SỞ D MỚI,DV4>DV2/PHÒNG G,DV9>-/MỚI");
}

// New rows go in by the stretch: in their order, defaults filled where a null was left, any text passing as
// it is, a key freed by a deletion of the same resolve reusable, and one bad row undoing the whole resolve.
TEST_F(DeltaResolverTest, InsertedRowsAreStoredInTheirOrderWithDefaultsAndAllOrNothing) {
    // Occupies the line that the first new row will take: same year, quarter, unit, report and
    // codes, under id 1.
    admin_.exec("INSERT INTO kveth.b0qtp1(id, ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, loai_khoan, tien) "
                "VALUES (1, 'DV1', 2025, 1, 'DV3', 'B011QT', '0001', '040001', 5)");
    ResolverDelta delta;
    delta.tableName = "kveth.b0qtp1";
    for (const char* name :
         {"id", "ma_dv2", "nam", "qui", "ma_dv", "ma_bc", "ma_ct", "loai_khoan", "loai", "tien"}) {
        delta.fields.emplace_back();
        delta.fields.back().name = name;
    }
    delta.fields[0].type = ValueType::Int;
    delta.fields[9].type = ValueType::Decimal;
    // Id and quarter may be left null, and ma_dv2 is null in every line, so the resolver has to
    // supply the unit.
    const auto line = [](Value id, Value qui, const char* ct, Value loai, Value tien) {
        return DeltaRow{RowStatus::Inserted,
                        {},
                        {id, Value(), Value(2025), qui, Value("DV3"), Value("B011QT"), Value(ct),
                         Value("040001"), loai, tien}};
    };
    DeltaRow freed{RowStatus::Deleted,
                   {Value(1), Value("DV1"), Value(2025), Value(1), Value("DV3"), Value("B011QT"),
                    Value("0001"), Value("040001"), Value(), Value(Decimal::fromInt64(5))},
                   {}};
    // The texts hold quotes, backslashes, commas, braces and the word NULL, which mean something
    // in a PostgreSQL array literal, and must come back as plain text.
    delta.rows = {freed, line(Value(), Value(1), "0001", Value("\"a\\"), Value(Decimal::parse("1.50"))),
                  line(Value(), Value(), "0002", Value("Đ,{"), Value()),
                  line(Value(), Value(), "NULL", Value("}"), Value(Decimal::parse("-2"))),
                  line(Value(900), Value(2), "0004", Value(""), Value(Decimal::parse("3")))};

    const auto stored = resolver_.resolve(app_, session_, delta);
    // One stored row per insertion and none for the deletion. It is an ASSERT because the lines
    // below index into the result.
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[3][0].asInt(), 900);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(stored[i][0].isNull());
        if (i > 0) {
            EXPECT_GT(stored[i][0].asInt(), stored[i - 1][0].asInt()) << "ids follow the order of the rows";
        }
        EXPECT_EQ(stored[i][1].toText(), "DV1");
    }
    EXPECT_EQ(stored[1][3].toText(), "0") << "a left-out quarter takes its default";
    // concat_ws skips nulls but keeps empty strings: 0002 has no amount and ends after its text,
    // while 0004 has an empty loai and shows two slashes. The text NULL sorts last.
    EXPECT_EQ(admin_.scalar("SELECT string_agg(concat_ws('/', ma_ct, qui, loai, tien), ' ' ORDER BY ma_ct) "
                            "FROM kveth.b0qtp1"),
              "0001/1/\"a\\/1.50 0002/0/Đ,{ 0004/2//3.00 NULL/0/}/-2.00");

    const std::string before = rowsOf("kveth.b0qtp1", "DV1");
    for (const char* bad : {"0005", "0009"}) { // a value too long for its column; the same line twice
        SCOPED_TRACE(bad);
        ResolverDelta more = delta;
        // With "0009" the two lines differ in loai alone, which does not make them distinct.
        more.rows = {
            freed, line(Value(), Value(), "0009", Value("x"), Value()),
            line(Value(), Value(), bad, Value(std::string(bad) == "0005" ? "dài quá" : "y"), Value())};
        // The first resolve deleted id 1, so the deletion now names the id given to the row that
        // replaced it.
        more.rows[0].original[0] = stored[0][0];
        EXPECT_NE(resolve(more), "");
        EXPECT_EQ(rowsOf("kveth.b0qtp1", "DV1"), before);
    }
}
