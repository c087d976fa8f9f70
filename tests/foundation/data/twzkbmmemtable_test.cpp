/*
 * Exercises the in-memory table as a data set: cursor, editing, cached updates, searching,
 * filtering, SQL parameters and change events. The fixture loads the same three rows before each
 * of its tests. A change runs through Edit, Insert or Append, then field values, then Post; it
 * stays pending until CommitUpdates accepts it or CancelUpdates undoes it, and GetDelta describes
 * what is pending in between. Cursor, filter and pending changes are all state of the one table,
 * so the steps inside a test depend on their order.
 */
#include "dataerror.h"
#include "testfields.h"
#include "thamsotable.h"
#include "twzkbmmemtable.h"

#include <gtest/gtest.h>

namespace {

Decimal d(const char* text) {
    return Decimal::parse(text);
}

// Three units of a report; ids as the database gave them.
class MemTableTest : public ::testing::Test {
protected:
    // Field names are written in different cases here and below on purpose, since lookups ignore
    // case. MA_DV is marked as required, and the third row has nulls to search and filter on.
    void SetUp() override {
        table.SetTableName("kveth.dmdv");
        table.SetKeyFields("id");
        table.LoadRows({field("ID", ValueType::Int), field("MA_DV", ValueType::Text, true),
                        field("TEN", ValueType::Text), field("SO_TIEN", ValueType::Decimal)},
                       {{1, "DV01", "Sở Tài chính", d("1000.50")},
                        {2, "DV02", "ĐỒNG THÁP", d("-20.00")},
                        {3, "DV03", Value(), Value()}});
    }

    // Lists the codes of the visible rows in order, so rows hidden by a filter are absent.
    std::vector<std::string> codes() {
        std::vector<std::string> out;
        for (int i = 0; i < table.RecordCount(); ++i)
            out.push_back(table.RowAt(i).value("ma_dv").asText());
        return out;
    }

    TWzKbmMemTable table;
};

TEST_F(MemTableTest, CursorMovesLikeADataSet) {
    EXPECT_TRUE(table.Active());
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_TRUE(table.Bof());
    EXPECT_FALSE(table.Eof());
    table.Next();
    EXPECT_FALSE(table.Bof());
    EXPECT_EQ(table.FieldByName("ma_dv").asText(), "DV02");
    table.Next();
    // The step past the last row sets Eof but leaves the cursor on row 3.
    table.Next();
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.RecNo(), 3);
    table.Prior();
    EXPECT_FALSE(table.Eof());
    // The result is the distance really moved: from row 2 only one step back is possible.
    EXPECT_EQ(table.MoveBy(-5), -1);
    EXPECT_TRUE(table.Bof());
    table.SetRecNo(3);
    EXPECT_EQ(table.FieldValue("id"), Value(3));
    // Last() reports Eof at once, without a further Next().
    table.Last();
    EXPECT_TRUE(table.Eof());

    int visited = 0;
    for (table.First(); !table.Eof(); table.Next())
        ++visited;
    EXPECT_EQ(visited, 3);

    // Moving in a closed table is an error, but an open table without rows is not: it is at both
    // ends, has record number 0 and reads null from its fields.
    TWzKbmMemTable closed;
    EXPECT_THROW(closed.First(), DataError);
    closed.SetFieldDefs({field("a", ValueType::Int)});
    closed.Open();
    EXPECT_TRUE(closed.Bof() && closed.Eof());
    EXPECT_EQ(closed.RecNo(), 0);
    EXPECT_TRUE(closed.FieldValue("a").isNull());
}

TEST_F(MemTableTest, TracksEachRowsStatusAndBuildsTheDelta) {
    // Modify the first row.
    table.Edit();
    table.FieldByName("so_tien").setValue("1500"); // converted to the field's type
    table.Post();
    EXPECT_EQ(table.UpdateStatus(), RowStatus::Modified);
    EXPECT_EQ(table.FieldValue("SO_TIEN"), Value(d("1500")));

    // Edit the second row and put the value back: nothing to send for it.
    table.Next();
    table.Edit();
    table.FieldByName("ten").setValue("khác");
    table.Post();
    table.Edit();
    table.FieldByName("ten").setValue("ĐỒNG THÁP");
    table.Post();
    // The status comes from comparing the row with its loaded values, so an edit that was undone
    // by hand leaves nothing to send.
    EXPECT_EQ(table.UpdateStatus(), RowStatus::Unmodified);

    // Delete the third row, insert a new one, insert and drop another.
    table.Last();
    table.Delete();
    table.Append();
    table.FieldByName("ma_dv").setValue("DV09");
    table.Post();
    // This row is inserted and deleted before any save, so it must not appear in the delta at all.
    table.Append();
    table.FieldByName("ma_dv").setValue("DV10");
    table.Post();
    table.Delete();
    EXPECT_EQ(codes(), (std::vector<std::string>{"DV01", "DV02", "DV09"}));

    ResolverDelta delta = table.GetDelta();
    EXPECT_EQ(delta.tableName, "kveth.dmdv");
    EXPECT_EQ(delta.keyFields, "id");
    ASSERT_EQ(delta.rows.size(), 3u);
    // Deletions come first, then the remaining changes in row order. A deleted row has only its
    // original values.
    EXPECT_EQ(delta.rows[0].status, RowStatus::Deleted);
    EXPECT_EQ(delta.rows[0].original, (std::vector<Value>{3, "DV03", Value(), Value()}));
    EXPECT_TRUE(delta.rows[0].current.empty());
    EXPECT_EQ(delta.rows[1].status, RowStatus::Modified);
    EXPECT_EQ(delta.rows[1].original[3], Value(d("1000.50")));
    EXPECT_EQ(delta.rows[1].current[3], Value(d("1500")));
    EXPECT_EQ(delta.rows[2].status, RowStatus::Inserted);
    // The id was never typed, so it goes out as null for the server to fill.
    EXPECT_EQ(delta.rows[2].current, (std::vector<Value>{Value(), "DV09", Value(), Value()}));

    // The server reports the key it generated for the inserted row.
    table.CommitUpdates({{Value(77), Value("DV09"), Value(), Value()}});
    EXPECT_FALSE(table.UpdatesPending());
    EXPECT_TRUE(table.GetDelta().empty());
    table.Last();
    EXPECT_EQ(table.FieldValue("id"), Value(77));
    // Nothing is waiting as inserted any more, so a returned row has no counterpart and is
    // refused.
    EXPECT_THROW(table.CommitUpdates({{Value(1)}}), DataError);
}

TEST_F(MemTableTest, AFailedResolveLeavesEverythingPendingAndCancelRestoresTheLoadedRows) {
    table.Edit();
    table.FieldByName("ten").setValue("Đổi tên");
    // Moving on posts the edit of DV01, so the delete that follows hits DV02.
    table.Next();
    table.Delete();
    table.First();
    table.Insert();
    table.FieldByName("ma_dv").setValue("DV00");
    table.Post();
    ResolverDelta first = table.GetDelta();
    // The resolve failed: no commit. The same delta is still there.
    EXPECT_TRUE(table.UpdatesPending());
    // Building the delta changes nothing, so it can be asked for again after a failed save.
    EXPECT_EQ(table.GetDelta(), first);

    table.CancelUpdates();
    EXPECT_FALSE(table.UpdatesPending());
    EXPECT_EQ(codes(), (std::vector<std::string>{"DV01", "DV02", "DV03"}));
    EXPECT_EQ(table.RowAt(0).value("ten"), Value("Sở Tài chính"));
}

TEST_F(MemTableTest, UpdatesPendingCountsEveryUnsavedChange) {
    EXPECT_FALSE(table.UpdatesPending());
    table.Edit();
    EXPECT_TRUE(table.UpdatesPending()); // an open edit counts
    table.Post();
    EXPECT_FALSE(table.UpdatesPending()); // nothing changed

    // Deleting every row leaves an empty table with three deletions to save.
    while (!table.IsEmpty())
        table.Delete();
    EXPECT_TRUE(table.UpdatesPending());
    table.CommitUpdates();
    EXPECT_FALSE(table.UpdatesPending());

    // A first row typed into an empty table.
    table.Append();
    EXPECT_TRUE(table.UpdatesPending());
    table.Cancel();
    EXPECT_FALSE(table.UpdatesPending());

    // Rows hidden by a filter are still pending.
    table.AppendRecord({5, "DV05"});
    table.SetFilter([](const TWzKbmMemTable::RowView&) { return false; });
    EXPECT_TRUE(table.UpdatesPending());

    TWzKbmMemTable closed;
    EXPECT_FALSE(closed.UpdatesPending());
    // Without cached updates no change is held back for a later save, so even the row just added
    // no longer counts.
    table.SetCachedUpdates(false);
    EXPECT_FALSE(table.UpdatesPending());
    table.Close();
    EXPECT_FALSE(table.UpdatesPending());
}

TEST_F(MemTableTest, EditingRulesAndBadValues) {
    EXPECT_THROW(table.FieldByName("ten").setValue("x"), DataError); // not editing
    EXPECT_THROW(table.FieldByName("khong_co"), DataError);

    table.Edit();
    try {
        // A decimal comma belongs to what users type; as a field value the text must have a point.
        // The error from the decimal is passed on with the field's name in front.
        table.FieldByName("so_tien").setValue("12,5");
        FAIL();
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(), "Trường \"SO_TIEN\": Giá trị \"12,5\" không phải là số hợp lệ");
    }
    // Emptying a required field is allowed while editing; the check comes with Post().
    table.FieldByName("ma_dv").clear();
    try {
        table.Post();
        FAIL();
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(), "Chưa nhập giá trị cho trường \"MA_DV\"");
    }
    EXPECT_EQ(table.State(), DataSetState::Edit); // the user can still fix it
    table.Cancel();
    EXPECT_EQ(table.FieldValue("ma_dv"), Value("DV01"));

    // Moving on posts the edit.
    table.Edit();
    table.FieldByName("ten").setValue("Mới");
    table.Next();
    EXPECT_EQ(table.State(), DataSetState::Browse);
    EXPECT_EQ(table.RowAt(0).value("TEN"), Value("Mới"));

    // Insert puts the row before the current one; Edit on an empty table inserts.
    table.Insert();
    table.FieldByName("ma_dv").setValue("DV15");
    table.Post();
    EXPECT_EQ(codes(), (std::vector<std::string>{"DV01", "DV15", "DV02", "DV03"}));
    table.EmptyTable();
    table.Edit();
    EXPECT_EQ(table.State(), DataSetState::Insert);
    table.Cancel();
    EXPECT_THROW(table.Delete(), DataError);
    EXPECT_THROW(table.SetFieldDefs({}), DataError); // open
}

TEST_F(MemTableTest, LocatesByOneOrMoreFields) {
    // The fields are parted by semicolons and the list gives one value for each. The two options
    // are ignoring case and matching only the beginning of a text.
    EXPECT_TRUE(table.Locate("ma_dv", {"DV02"}));
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_FALSE(table.Locate("MA_DV", {"dv03"}));
    EXPECT_EQ(table.RecNo(), 2); // not found: the cursor stays
    EXPECT_TRUE(table.Locate("MA_DV", {"dv03"}, {true, false}));
    EXPECT_EQ(table.RecNo(), 3);
    EXPECT_TRUE(table.Locate("ten", {"đồng th"}, {true, true}));
    EXPECT_EQ(table.RecNo(), 2);
    // The stored text is in capitals, so the beginning matches only when case is ignored as well.
    EXPECT_FALSE(table.Locate("ten", {"đồng th"}, {false, true}));
    // A null in the list finds a null in the row.
    EXPECT_TRUE(table.Locate("id; so_tien", {3, Value()}));
    EXPECT_EQ(table.RecNo(), 3);
    EXPECT_TRUE(table.Locate("so_tien;ma_dv", {"1000.5", "DV01"})); // 1000.5 = 1000.50
    EXPECT_EQ(table.RecNo(), 1);
    // Too few values, or one that cannot become the field's type, is an error and not a failed
    // search.
    EXPECT_THROW(table.Locate("id;ma_dv", {1}), DataError);
    EXPECT_THROW(table.Locate("id", {"một"}), DataError);
}

TEST_F(MemTableTest, FilterHidesRowsFromTheCursor) {
    table.SetFilter([](const TWzKbmMemTable::RowView& row) { return !row.value("so_tien").isNull(); });
    EXPECT_EQ(codes(), (std::vector<std::string>{"DV01", "DV02"}));
    EXPECT_FALSE(table.Locate("ma_dv", {"DV03"}));

    // A row being typed stays visible until it is posted.
    table.Append();
    EXPECT_EQ(table.RecordCount(), 3);
    table.FieldByName("ma_dv").setValue("DV04");
    table.Post();
    // DV04 has no amount, so the filter takes it away once it is posted.
    EXPECT_EQ(codes(), (std::vector<std::string>{"DV01", "DV02"}));
    EXPECT_FALSE(table.IsEmpty());

    table.First();
    table.Edit();
    table.FieldByName("so_tien").clear();
    table.Post();
    EXPECT_EQ(codes(), (std::vector<std::string>{"DV02"}));
    // The three loaded rows and DV04 are all still stored; the filter only affects what the cursor
    // can reach.
    EXPECT_EQ(table.StoredRowCount(), 4);

    table.SetFilter({});
    EXPECT_EQ(codes(), (std::vector<std::string>{"DV01", "DV02", "DV03", "DV04"}));
}

TEST_F(MemTableTest, SqlTextRebuildsParametersKeepingSurvivingValues) {
    table.SetSQL("SELECT * FROM kveth.dmdv WHERE ma_dv2 = :pma_dv2 AND nam = :pnam");
    EXPECT_FALSE(table.Active()); // a new text closes the table
    table.ParamByName("PMA_DV2").setValue("T01");
    table.ParamByName("pnam").setValue(2024);
    table.Open();
    table.SetSQL(table.SQL());
    EXPECT_TRUE(table.Active()); // the same text leaves it open

    // Values carry over by name in any case: 2024 stays, now under the spelling PNAM, pqui starts
    // as null and pma_dv2 is gone.
    table.SetSQL("SELECT * FROM kveth.dmdv WHERE nam = :PNAM AND qui = :pqui");
    ASSERT_EQ(table.Params().size(), 2u);
    EXPECT_EQ(table.Params()[0].name, "PNAM");
    EXPECT_EQ(table.Params()[0].value, Value(2024));
    EXPECT_EQ(table.Params()[0].dataType, ValueType::Int);
    EXPECT_TRUE(table.ParamByName("pqui").isNull());
    EXPECT_THROW(table.ParamByName("pma_dv2"), DataError);

    ParamList other;
    other.add("pqui").setValue(4);
    other.add("unrelated").setValue(1);
    // Only parameters the SQL text has take a value; the unrelated one is not added.
    table.SetParams(other);
    EXPECT_EQ(table.ParamByName("pqui").value, Value(4));
    EXPECT_EQ(table.Params().size(), 2u);

    // With the check off a new text leaves the parameter list as it was, even though this one uses
    // none.
    table.SetParamCheck(false);
    table.SetSQL("SELECT 1");
    EXPECT_EQ(table.Params().size(), 2u);
}

TEST_F(MemTableTest, ListenersFollowRowsCursorAndState) {
    std::vector<std::pair<TableEvent, int>> events;
    // The callback holds a reference to the local list while the table belongs to the fixture and
    // outlives it, so the listener has to be removed before the test ends.
    int id = table.AddListener([&](const TableChange& c) { events.emplace_back(c.event, c.row); });
    table.Next();
    table.Insert();
    table.FieldByName("ma_dv").setValue("DV05");
    table.Post();
    table.Delete();
    table.RemoveListener(id);
    table.First();
    using E = TableEvent;
    // Rows count from 0 and -1 means no row in particular. Next() gives the first event, Insert()
    // the following three, setting the field one, Post() two and Delete() the last two. First()
    // comes after the removal and adds nothing.
    const std::vector<std::pair<TableEvent, int>> expected = {
        {E::CursorMoved, 1},   {E::RowInserted, 1}, {E::StateChanged, -1},
        {E::CursorMoved, 1},   {E::RowChanged, 1},  {E::RowChanged, 1},
        {E::StateChanged, -1}, {E::RowRemoved, 1},  {E::CursorMoved, 1},
    };
    EXPECT_EQ(events, expected);
}

TEST(ThamSoTable, HasTheTwentySixHeaderFields) {
    TWzKbmMemTable t = makeThamSoTable();
    ASSERT_EQ(t.FieldCount(), 26);
    EXPECT_TRUE(t.Active());
    EXPECT_EQ(t.FieldDefs()[0].name, "TEN_CQ1");
    EXPECT_EQ(t.FieldDefs()[0].size, 200);
    // FindField() gives the index of a field whatever the case of the name.
    EXPECT_EQ(t.FieldDefs()[t.FindField("ten_ctmt")].size, 360);
    EXPECT_EQ(t.FieldDefs()[t.FindField("NAM")].type, ValueType::Int);
    EXPECT_EQ(t.FieldDefs()[25].name, "NGAY_KT");
    EXPECT_EQ(t.FieldDefs()[25].type, ValueType::Date);
    t.Append();
    t.FieldByName("ngay_kt").setValue("2024-12-31");
    t.FieldByName("InNgay_Thang").setValue("Hà Nội, ngày 31 tháng 12 năm 2024");
    t.Post();
    EXPECT_EQ(t.FieldValue("NGAY_KT"), Value(Date::make(2024, 12, 31)));
    // Unlike in the fixture's table, a posted row here does not count as an unsaved change.
    EXPECT_FALSE(t.UpdatesPending());
}

} // namespace
