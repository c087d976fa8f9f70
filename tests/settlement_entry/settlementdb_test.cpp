/*
 * Exercises the settlement functions and statements in the database itself, mostly without a form:
 * creating and deleting report rows, summing cumulative lines and saving a pivot from two sides at
 * once. Tests seed rows with sql, call the kveth functions or run a catalogue statement, and
 * compare the outcome as counts or joined text. Repeating a creation must add nothing, a deletion
 * must leave neighbouring units, quarters and codes alone, and a refused save must leave no trace
 * in the table. The last test uses the Pivot and PivotSavePlan classes directly, so that two saves
 * can overlap.
 */
#include "settlementsessiontest.h"

#include "pivotsaveplan.h"
#include "statementparams.h"
#include "statements.h"
#include "twzclientquery.h"

namespace {

// The helpers turn results into short texts, so that one comparison covers the values, the order
// and the number of rows.
class SettlementDbTest : public SettlementSessionTest {
protected:
    // Joins the matching rows into one text. concat_ws skips nulls, so an empty tieu_muc is
    // written as "-"; otherwise a heading row would have one part fewer. NULLS FIRST puts that
    // heading row ahead of its sub-items.
    std::string rows(const std::string& table, const std::string& where) {
        return scalar(
            "SELECT string_agg(concat_ws('|', loai_khoan, muc, coalesce(tieu_muc, '-'), ma_muc, ten_ct), "
            "', ' ORDER BY loai_khoan, muc, tieu_muc NULLS FIRST) FROM kveth." +
            table + " WHERE " + where);
    }
    // Adds a part 1 row for unit TH01 in the given quarter, where 0 means the year. The amounts
    // are pasted into the statement as text, so NULL can be passed for an empty cell.
    void storePart1(int quarter, const char* line, const char* lk, const char* tien, const char* tienDv,
                    const char* maBc = "B011AQT") {
        sql("INSERT INTO kveth.b0qtp1(ma_dv2, nam, qui, ma_dv, ma_bc, ma_ct, loai_khoan, loai, khoan, tien, "
            "tien_dv) "
            "VALUES ('DV1', $1, " +
            std::to_string(quarter) + ", 'TH01', '" + maBc + "', '" + line + "', '" + lk + "', '" +
            std::string(lk).substr(0, 3) + "', '" + std::string(lk).substr(3) + "', " + tien + ", " + tienDv +
            ")");
    }
    // Takes whole numbers and hands them to the text overload. The temporary strings live until
    // that call returns, so their c_str pointers stay valid throughout it.
    void storePart1(int quarter, const char* line, const char* lk, int tien, int tienDv,
                    const char* maBc = "B011AQT") {
        storePart1(quarter, line, lk, std::to_string(tien).c_str(), std::to_string(tienDv).c_str(), maBc);
    }
    // The cumulative sums of a report for a quarter, "line<-source classification:approved/unit's" in the
    // statement's order ("-" for an empty sum; B06 has no classification).
    std::vector<std::string> carried(StatementName statement, const char* maBc, int quarter) {
        TWzClientQuery q(&dm_->CnnPool);
        q.SetStatement(statement);
        // The two empty values leave the choice without a further code, which these reports do not
        // use.
        BindStatementParams(q, {maBc, quarter, "TH01", {}, {}});
        q.Fetch();
        // An empty sum stays apart from zero by being written as "-".
        auto amount = [](const Value& v) {
            return v.isNull() ? std::string("-") : v.asDecimal().toDisplay({0, false, false});
        };
        std::vector<std::string> out;
        for (int r = 0; r < q.RecordCount(); ++r) {
            const auto row = q.RowAt(r);
            // ma_lk is the line that receives the sum and ma_ct the line it is taken from.
            std::string text = row.value("ma_lk").toText() + "<-" + row.value("ma_ct").toText();
            // Asking for the field first lets one helper serve both statements, as the B06 result
            // has no such column.
            if (q.FindField("loai_khoan") >= 0)
                text += " " + row.value("loai_khoan").toText();
            out.push_back(text + ":" + amount(row.value("tien")) + "/" + amount(row.value("tien_dv")));
        }
        return out;
    }
};

// At quarter 0 the cumulative line takes the year once: the year's own figure where the unit stored one (per
// line and classification), otherwise the sum of the quarters.
TEST_F(SettlementDbTest, CumulativeSumsTakeTheYearOnceAndThePreviousQuarter) {
    // 040041: the year 400 stored beside its quarters of 100 each; 040042: the quarters only; 070071: the
    // year row saved empty (an empty cell) and one quarter.
    storePart1(0, "09", "040041", 400, 410);
    // For the year, 040041 gives its stored 400/410 and not the 400/400 of its quarters. 040042
    // has no year row, so its quarters are added: 10 + 20 + 30 + 40 = 100, and 11 + 21 + 31 + 41 =
    // 104 for the unit.
    for (int q = 1; q <= 4; ++q) {
        storePart1(q, "09", "040041", 100, 100);
        storePart1(q, "09", "040042", 10 * q, 10 * q + 1);
    }
    // An empty year row must not count as a stored figure of zero: quarter 0 still has to give the
    // 5/5 of quarter 1.
    storePart1(0, "09", "070071", "NULL", "NULL");
    storePart1(1, "09", "070071", 5, 5);
    storePart1(2, "09LK", "040041", 30, 32);
    // Same quarter, line and classification as a row above. If the report code were ignored,
    // quarter 3 would give 307 instead of 300.
    storePart1(2, "09", "040041", 7, 7, "B011QT"); // another report
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {0, {"09LK<-09 040041:400/410", "09LK<-09 040042:100/104", "09LK<-09 070071:5/5"}},
        {1, {"09LK<-09 040041:100/100", "09LK<-09 040042:10/11", "09LK<-09 070071:5/5"}},
        {3,
         {"08<-09LK 040041:30/32", "09LK<-09 040041:300/300", "09LK<-09 040042:60/63",
          "09LK<-09 070071:5/5"}},
    };
    for (const auto& [quarter, expected] : cases)
        EXPECT_EQ(carried(Statements::B0qtp1Sums, "B011AQT", quarter), expected) << "quarter " << quarter;
}

// B06/BHXH part I decides per line: line 09 stored its year beside its quarters, line 10 only its quarters.
TEST_F(SettlementDbTest, B06CumulativeSumsTakeTheYearOnceAndThePreviousQuarter) {
    // The fixture's template for this code is replaced, because the test needs cumulative lines
    // with known sources. It has to happen before the rows are made below, as they are made from
    // the template.
    sql("DELETE FROM kveth.dmmaubc_d WHERE ma_bc = 'B06H1'");
    sql("INSERT INTO kveth.dmmaubc_d(ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, ma_nam, ma_ps, ma_truoc) "
        "VALUES ('B06H1', '08', '1', 'Lũy kế đến hết kỳ trước', '08', 'C', NULL, NULL, NULL), "
        "('B06H1', '09', '2', 'Kinh phí đã sử dụng trong kỳ', '09', 'C', NULL, NULL, NULL), "
        "('B06H1', '09LK', '3', 'Lũy kế từ đầu năm', '09LK', 'C', '09', '09', '08'), "
        "('B06H1', '10', '4', 'Chi khác trong kỳ', '10', 'C', NULL, NULL, NULL), "
        "('B06H1', '10LK', '5', 'Lũy kế chi khác', '10LK', 'C', '10', '10', NULL)");
    // The updates below can only fill rows that exist, so the rows of the year and of the four
    // quarters are made first.
    for (int q = 0; q <= 4; ++q)
        sql("SELECT kveth.pinsertb06bh('DV1', $1::int, " + std::to_string(q) + ", 'TH01', 'B06H1')");
    sql("UPDATE kveth.b06bh SET so_ps = 400, so_ps_dv = 410 WHERE qui = 0 AND ma_ct = '09'");
    sql("UPDATE kveth.b06bh SET so_ps = 100, so_ps_dv = 100 WHERE qui > 0 AND ma_ct = '09'");
    sql("UPDATE kveth.b06bh SET so_ps = qui, so_ps_dv = qui + 1 WHERE qui > 0 AND ma_ct = '10'");
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {0, {"09LK<-09:400/410", "10LK<-10:10/14"}},
        {1, {"09LK<-09:100/100", "10LK<-10:1/2"}},
        {3, {"08<-09:100/100", "09LK<-09:300/300", "10LK<-10:6/9"}},
    };
    for (const auto& [quarter, expected] : cases)
        EXPECT_EQ(carried(Statements::B06bhSums, "B06H1", quarter), expected) << "quarter " << quarter;
}

TEST_F(SettlementDbTest, PartTwoRowsAreMadeOnceWhateverTietSays) {
    // The text stops before the last argument, the item, which each call below supplies: NULL for
    // the ticked items or one item's code.
    const std::string call = "SELECT kveth.pinsertb0qtp2('DV1', $1::int, 1, 'TH01', 'B011QT', '040', '041', ";
    sql(call + "NULL)");
    const std::string where = "ma_dv2 = 'DV1' AND qui = 1 AND ma_bc = 'B011QT'";
    EXPECT_EQ(rows("b0qtp2", where), "040041|6000|-|6000|Tiền lương, 040041|6000|6001|6001|Lương ngạch bậc, "
                                     "040041|6000|6003|6003|Lương hợp đồng, 040041|6050|-|6050|Tiền công, "
                                     "040041|6050|6051|6051|Tiền công hợp đồng")
        << "without an item: every ticked top-level item, its heading row first";
    // Changes a row that was already made, so that creating again has something to spoil. A check
    // that looked at tiet would miss the row and add a second 6001, and an overwrite would lose
    // the 5.
    sql("UPDATE kveth.b0qtp2 SET tiet = '11', tong_ps = 5 WHERE tieu_muc = '6001'");
    sql(call + "NULL)");
    sql(call + "'6000')");
    EXPECT_EQ(count("kveth.b0qtp2 WHERE " + where), 5);
    EXPECT_EQ(scalar("SELECT tong_ps FROM kveth.b0qtp2 WHERE tieu_muc = '6001'"), "5.00");
    // 7100 was not among the rows made with NULL, yet naming it brings in its two rows.
    sql(call + "'7100')");
    EXPECT_EQ(count("kveth.b0qtp2 WHERE " + where + " AND muc = '7100'"), 2);

    // The fee and source tables keep each code apart; deleting one leaves the other.
    for (const char* dt : {"1001", "1002"})
        sql(std::string("SELECT kveth.pinsertb014qtp2('DV1', $1::int, 1, 'TH01', '") + dt +
            "', '040', '041', '6050', 'B014QT')");
    // Item 6050 comes to two rows, its heading and 6051, so the two codes hold four rows together
    // and deleting 1001 leaves two.
    EXPECT_EQ(count("kveth.b014qtp2 WHERE ma_dt = '1002'"), 2);
    sql("SELECT kveth.pdelb014qtp2('DV1', $1::int, 1, 'TH01', '1001', 'B014QT')");
    EXPECT_EQ(count("kveth.b014qtp2"), 2);
    EXPECT_THROW(sql("SELECT kveth.pinsertb0qtp2('DV1', $1::int, 1, 'TH01', 'B011QT', '04', '041', NULL)"),
                 std::exception)
        << "a loại of two characters is refused";
}

TEST_F(SettlementDbTest, B013LinesAreMadeOnceAndDeletedPerPeriod) {
    // The second round has to find the lines of the first and add nothing, so quarter 2 keeps
    // five.
    for (int i = 0; i < 2; ++i)
        sql("SELECT kveth.pinsertb013qtp1('DV1', $1::int, 2, 'TH01')");
    sql("SELECT kveth.pinsertb013qtp1('DV1', $1::int, 3, 'TH01')");
    EXPECT_EQ(count("kveth.b013qtp1 WHERE qui = 2"), 5);
    EXPECT_EQ(scalar("SELECT congthuc FROM kveth.b013qtp1 WHERE qui = 2 AND ma_ct = '01'"), "+02;+03;");
    sql("SELECT kveth.pdelb013qtp1('DV1', $1::int, 2, 'TH01')");
    // The five rows left are those of quarter 3.
    EXPECT_EQ(count("kveth.b013qtp1"), 5);
    // There is no quarter 5, and XX is not a known unit; both are refused with an error, not
    // passed over in silence.
    EXPECT_THROW(sql("SELECT kveth.pinsertb013qtp1('DV1', $1::int, 5, 'TH01')"), std::exception);
    EXPECT_THROW(sql("SELECT kveth.pinsertb013qtp1('DV1', $1::int, 1, 'XX')"), std::exception);
}

// Each creation of the other settlement reports, run twice, adds its rows once; each deletion removes the
// rows of its unit, quarter (and report code) and nothing else.
TEST_F(SettlementDbTest, EveryCreationAddsItsRowsOnceAndEveryDeletionKeepsToItsUnitQuarterAndCode) {
    // 1052 is not ticked itself but names 1050 in ma_hieu1, so it comes along as a sub-item of the
    // ticked 1050. That makes the two rows expected of b071qt.
    sql("INSERT INTO kveth.dmmucthu(ma_dv2, nam, ma_hieu, ten_hieu, ma_hieu1, chitiet, chk) VALUES "
        "('DV1', $1, '1050', 'Phí thẩm định', NULL, 'K', 1), ('DV1', $1, '1052', 'Thẩm định hồ sơ', '1050', "
        "'C', 0)");
    // {u}, {q} and {c} stand for the unit, the quarter and the report code.
    const struct {
        const char* table;
        const char* create;
        const char* remove;
        const char* code;
        const char* otherCode;
        int rows;
    } cases[] = {
        {"b06bh", "pinsertb06bh('DV1', $1::int, {q}, '{u}', '{c}')",
         "pdelb06bh('DV1', $1::int, {q}, '{u}', '{c}')", "B06H1", "B062BH", 5},
        {"b061bh2", "pinsertb061bh2('DV1', $1::int, {q}, '{u}', 'B061BH2', NULL)",
         "pdelb061bh2('DV1', $1::int, {q}, '{u}')", nullptr, nullptr, 5},
        {"b071qt", "pinsertb071qt('DV1', $1::int, {q}, '{u}', '040', '041', NULL)",
         "pdelb071qt('DV1', $1::int, {q}, '{u}')", nullptr, nullptr, 2},
        {"b072qt", "pinsertb072qt('DV1', $1::int, {q}, '{u}')", "pdelb072qt('DV1', $1::int, {q}, '{u}')",
         nullptr, nullptr, 3},
        {"f0101qt", "pinsertf0101qt('DV1', $1::int, {q}, '{u}', '02', '040', '041', NULL)",
         "pdelf0101qt('DV1', $1::int, {q}, '{u}')", nullptr, nullptr, 5},
    };
    // Fills the marks in a function text and runs it. The inner loop replaces each mark until none
    // is found, which ends because no value contains its own mark. A null code becomes an empty
    // text, and the functions without a code have no {c} to replace.
    auto call = [&](const char* function, const char* unit, int quarter, const char* code) {
        std::string text = function;
        for (auto [mark, value] : {std::pair<std::string, std::string>{"{u}", unit},
                                   {"{q}", std::to_string(quarter)},
                                   {"{c}", code ? code : ""}})
            for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
                text.replace(at, mark.size(), value);
        sql("SELECT kveth." + text);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const std::string table = std::string("kveth.") + c.table;
        call(c.create, "TH01", 1, c.code);
        call(c.create, "TH01", 1, c.code);
        EXPECT_EQ(count(table), c.rows);
        // These calls make the neighbours that the deletion must spare, differing from the deleted
        // rows in one respect: the unit, the quarter or the report code.
        call(c.create, "TH02", 1, c.code);
        call(c.create, "TH01", 2, c.code);
        if (c.otherCode)
            call(c.create, "TH01", 1, c.otherCode);
        // For b06bh four sets of five rows make 20, and the deletion leaves 15; a table without a
        // code goes from three sets to two.
        const int before = count(table);
        call(c.remove, "TH01", 1, c.code);
        EXPECT_EQ(count(table), before - c.rows);
        EXPECT_EQ(count(table + " WHERE ma_dv = 'TH02'"), c.rows);
        EXPECT_EQ(count(table + " WHERE qui = 2"), c.rows);
    }
    EXPECT_EQ(count("kveth.b06bh WHERE ma_bc = 'B062BH'"), 5) << "another report code stays";
    EXPECT_EQ(scalar("SELECT string_agg(ma_muc || '|' || ten_ct, ', ' ORDER BY ma_muc) FROM kveth.b072qt "
                     "WHERE ma_dv = 'TH02'"),
              "01|Phí, 02|Lệ phí, 03|Thu khác");
    EXPECT_EQ(
        scalar("SELECT string_agg(muc || '/' || coalesce(tieu_muc, '-') || ' ' || ten_ct, ', ' ORDER BY "
               "tieu_muc NULLS FIRST) FROM kveth.b071qt WHERE ma_dv = 'TH02'"),
        "1050/- Phí thẩm định, 1050/1052 Thẩm định hồ sơ")
        << "the ticked revenue item's own row and its sub-item";

    // Only the deletion is tried for this table, so its rows are inserted directly. The amounts 1,
    // 2 and 3 serve as labels: 2 and 3 must remain, the other quarter and the other unit.
    sql("INSERT INTO kveth.b01qt(ma_dv2, nam, qui, ma_dv, ma_ct, loai_khoan, tien) VALUES "
        "('DV1', $1, 1, 'TH01', '01', '040041', 1), ('DV1', $1, 2, 'TH01', '01', '040041', 2), "
        "('DV1', $1, 1, 'TH02', '01', '040041', 3)");
    sql("SELECT kveth.pdelb01qt('DV1', $1::int, 1, 'TH01')");
    EXPECT_EQ(scalar("SELECT string_agg(tien::text, ',' ORDER BY tien) FROM kveth.b01qt"), "2.00,3.00");

    // Each call has one argument out of range, in order: a foreign report code, a part 03, a loai
    // of two characters, a fifth quarter and an unknown unit.
    for (const char* refused : {"pinsertb06bh('DV1', $1::int, 1, 'TH01', 'B01TC')",
                                "pinsertf0101qt('DV1', $1::int, 1, 'TH01', '03', '040', '041', NULL)",
                                "pinsertb071qt('DV1', $1::int, 1, 'TH01', '04', '041', NULL)",
                                "pinsertb072qt('DV1', $1::int, 5, 'TH01')",
                                "pinsertb061bh2('DV1', $1::int, 1, 'XX', 'B061BH2', NULL)"})
        EXPECT_THROW(sql(std::string("SELECT kveth.") + refused), std::exception) << refused;
}

// Two users save the same unit and period at once: both plans add the same pairs; the second resolve is
// refused by the unique key and writes nothing at all, its updates included.
TEST_F(SettlementDbTest, AConcurrentDuplicateSaveIsRefusedWhole) {
    // This row exists before both users load, so each plan holds one update beside its inserts.
    storePart1(1, "01", "040041", 1, 1, "B011QT");
    const StatementProfile& profile = launcherProfile("TvB0QT0Form");
    const StatementChoice choice{"B011QT", 1, "TH01", {}, {}};
    // What one user holds between opening and saving. Each has its own copy, so nothing one side
    // types or plans reaches the other except through the database.
    struct Save {
        TWzKbmMemTable table;
        TWzClientQuery stored;
        std::unique_ptr<Pivot> pivot;
        PivotSavePlan plan;
    };
    auto prepare = [&](Save& s, int amount) {
        TWzKbmMemTable lines, columns;
        lines.SetStatement(profile.pivot.linesStmt);
        columns.SetStatement(profile.pivot.columnsStmt);
        s.stored.SetConnection(&dm_->CnnPool);
        s.stored.SetStatement(profile.pivot.storedStmt);
        // The cast gives the list one element type, without which the loop over it would not
        // compile.
        for (TWzKbmMemTable* t : {&lines, &columns, static_cast<TWzKbmMemTable*>(&s.stored)})
            BindStatementParams(*t, choice);
        dm_->qMDS.GetMultiQueryData({&lines, &columns, &s.stored});
        // The table and key fields tell the query where its changes go and how a row is identified
        // when they are applied.
        s.stored.SetTableName(profile.pivot.storedTable);
        s.stored.SetKeyFields("ma_dv2;nam;id");
        dm_->SetFldFlag(s.stored);
        s.pivot = std::make_unique<Pivot>(profile.pivot, Pivot::ColumnsOf(columns, "ma_hieu"));
        s.pivot->Load(s.table, lines, s.stored);
        // A failed ASSERT leaves only this lambda, not the test, so the plan sizes are checked
        // again after the calls.
        ASSERT_TRUE(s.table.Locate("ma_ct", {Value("01")}));
        s.table.Edit();
        s.table.SetFieldValue("C040041", Value(Decimal::fromInt64(amount)));
        s.table.Post();
        s.pivot->SetTicked(s.pivot->ColumnOf("070071"), true);
        s.plan = PivotSavePlan::Make(*s.pivot, s.table, s.stored);
    };
    Save first, second;
    // Both sides load before either saves. Prepared after the first save, the second would find
    // the new rows and plan updates in place of the colliding inserts.
    prepare(first, 2);
    prepare(second, 3);
    ASSERT_EQ(second.plan.Updates().size(), 1u);
    ASSERT_EQ(second.plan.Inserts().size(), 11u) << "five lines of 040041 and six of 070071 are new";
    std::vector<std::int64_t> ids;
    // Fetches n ids from the database. The two saves ask separately, one id for each of their
    // eleven inserts.
    auto newIds = [&](std::size_t n) {
        TWzClientQuery q(&dm_->CnnPool);
        q.SetStatement(Statements::QtNewIds);
        q.ParamByName("pn").setValue(static_cast<std::int64_t>(n));
        q.Fetch();
        std::vector<std::int64_t> out;
        for (int r = 0; r < q.RecordCount(); ++r)
            out.push_back(q.RowAt(r)[0].asInt());
        return out;
    };
    const PivotRowKey key{"DV1", std::stoi(year_), 1, "TH01", "B011QT", ""};
    first.plan.ApplyTo(first.stored, *first.pivot, first.table, newIds(11), key);
    first.stored.ApplyUpdates();
    // The plan goes into the client-side query here; the database sees it at ApplyUpdates, which
    // is why that call is the one expected to throw.
    second.plan.ApplyTo(second.stored, *second.pivot, second.table, newIds(11), key);
    EXPECT_THROW(second.stored.ApplyUpdates(), std::exception);
    EXPECT_TRUE(second.stored.UpdatesPending()) << "the refused save keeps its changes";
    // The first stored row and the eleven inserts of the first save make 12.
    EXPECT_EQ(count("kveth.b0qtp1"), 12);
    // 2.00 is the first user's amount. The second one's 3 was an update that could have succeeded
    // alone, so finding it here would mean the refused save had been written in part.
    EXPECT_EQ(scalar("SELECT tien FROM kveth.b0qtp1 WHERE ma_ct = '01' AND loai_khoan = '040041'"), "2.00");
}

} // namespace
