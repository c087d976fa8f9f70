/*
 * Checks that rows kept in a compact store come back unchanged, first from the store itself, then
 * through the memory table and the data set decoder. A row goes in with add(), which returns a
 * handle; with() derives a new record from an old one, and compact() discards what no given handle
 * refers to and updates those handles. The same edge rows feed both the store test and the
 * 50,000-row decoding test, so awkward cells are tried alone and in bulk.
 */
#include "dataerror.h"
#include "datasetcodec.h"
#include "rowstore.h"
#include "testfields.h"
#include "twzkbmmemtable.h"

#include <gtest/gtest.h>

namespace {

// The order matters: edgeRows() fills its cells by position to fit these eight fields.
std::vector<FieldDef> everyKind() {
    return {field("B", ValueType::Bool),        field("I", ValueType::Int),  field("D", ValueType::Decimal),
            field("F", ValueType::Double),      field("T", ValueType::Text), field("NGAY", ValueType::Date),
            field("LUC", ValueType::Timestamp), field("X", ValueType::Bytes)};
}

Decimal d(const char* text) {
    return Decimal::parse(text);
}

// Values at the edges of each cell's layout: text of every length around the 7 bytes kept in place, decimals
// around the coefficients a cell holds itself, and nulls between them.
std::vector<std::vector<Value>> edgeRows(std::size_t longText = 100000) {
    std::vector<std::vector<Value>> rows;
    // The text is cut by bytes, so some pieces end inside a character; length 1, for example,
    // holds half of the first letter. The store must return such bytes untouched.
    const std::string letters = "Đơn vị dự toán cấp 1 — Sở Tài chính";
    for (std::size_t length = 0; length <= 20; ++length)
        rows.push_back({length % 2 == 0, static_cast<std::int64_t>(length) - 10, Value(), Value(),
                        letters.substr(0, length), Value(), Value(), Bytes(length, 0xAB)});
    // The decimal here is 2^55 - 1 and the next row has -2^55, the two ends of a signed 56-bit
    // range; the row after that has 2^55, the first value outside it.
    rows.push_back({Value(), std::numeric_limits<std::int64_t>::min(), d("36028797018963967"), -0.5, Value(),
                    Date::make(1, 1, 1), Timestamp::make(Date::make(2025, 12, 31), 23, 59, 59, 999999),
                    Value()});
    rows.push_back({Value(), std::numeric_limits<std::int64_t>::max(), d("-36028797018963968"), 1e300,
                    std::string(longText, 'x'), Date::make(9999, 12, 31), Timestamp(), Bytes()});
    rows.push_back({true, 0, d("36028797018963968"), Value(), "", Value(), Value(), Value()});
    rows.push_back(
        {false, -1, d("-99999999999999999999999999999999999.999"), 0.0, Value(), Value(), Value(), Value()});
    rows.push_back({Value(), Value(), d("0.00000000000000000000000000000000000001"), Value(), Value(),
                    Value(), Value(), Value()});
    // A row of nothing but nulls.
    rows.push_back(std::vector<Value>(8));
    return rows;
}

TEST(RowStoreTest, EveryKindComesBackAsStored) {
    RowStore store;
    store.reset(everyKind());
    // All rows are added before the first one is read, so a later add that disturbed an earlier
    // record would show.
    auto rows = edgeRows();
    std::vector<RowStore::Handle> handles;
    for (const auto& r : rows)
        handles.push_back(store.add(r));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(store.values(handles[i]), rows[i]) << "row " << i;
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(store.isNull(handles[i], c), rows[i][static_cast<std::size_t>(c)].isNull());
            // The scale travels too: 1.50 and 1.5 are equal but print differently.
            EXPECT_EQ(store.value(handles[i], c).toText(), rows[i][static_cast<std::size_t>(c)].toText());
        }
    }
}

TEST(RowStoreTest, RefusesValuesOfAnotherKindUnlessBoxed) {
    RowStore store;
    store.reset({field("SO", ValueType::Int), field("TEN", ValueType::Text)});
    // Text in an integer column is refused, and so is a row with fewer values than fields.
    EXPECT_THROW(store.add(std::vector<Value>{"mười", "x"}), DataError);
    EXPECT_THROW(store.add(std::vector<Value>{1}), DataError);
    // The second list marks, column by column, where a value of another kind may be stored; TEN is
    // a text field, yet takes 2.5 and returns it as a number.
    store.reset({field("SO", ValueType::Int), field("TEN", ValueType::Text)}, {false, true});
    auto h = store.add(std::vector<Value>{1, 2.5});
    EXPECT_EQ(store.value(h, 1), Value(2.5));
}

TEST(RowStoreTest, ManyColumnsKeepTheirOwnNullBits) {
    std::vector<FieldDef> fields;
    // With 130 columns the null flags cannot fit in two 64-bit words.
    for (int i = 0; i < 130; ++i)
        fields.push_back(field(("C" + std::to_string(i)).c_str(), ValueType::Int));
    RowStore store;
    store.reset(fields);
    std::vector<Value> row(130);
    // Every third column is filled, up to 129 = 3 * 43, so column 128 is a null right beside a
    // value at the very end of the row.
    for (int i = 0; i < 130; i += 3)
        row[static_cast<std::size_t>(i)] = i;
    auto h = store.add(row);
    EXPECT_EQ(store.values(h), row);
    EXPECT_EQ(store.value(h, 129), Value(129));
    EXPECT_TRUE(store.isNull(h, 128));
}

TEST(RowStoreTest, CompactionKeepsLiveRecordsOnly) {
    RowStore store;
    store.reset({field("TEN", ValueType::Text), field("GIA", ValueType::Bool)}, {false, true});
    RowStore::Handle a = store.add(std::vector<Value>{"một dòng dài hơn bảy byte", true});
    RowStore::Handle b = a;
    // Each pass derives a record from the previous one and lets go of its handle, leaving 4999
    // superseded records between the first and the last.
    for (int i = 0; i < 5000; ++i)
        b = store.with(b, 0, Value("lần sửa thứ " + std::to_string(i)));
    // Two special handles: one that refers to no record and must stay so, and a second handle to
    // the record of a.
    RowStore::Handle none = RowStore::kNone, again = a;
    std::size_t before = store.units();
    store.compact(std::vector<RowStore::Handle*>{&a, &b, &none, &again});
    // Two live records remain out of 5001, far below a hundredth of the space.
    EXPECT_LT(store.units(), before / 100);
    // Both handles to the shared record must still agree after the move.
    EXPECT_EQ(a, again);
    EXPECT_EQ(none, RowStore::kNone);
    EXPECT_EQ(store.values(a), (std::vector<Value>{"một dòng dài hơn bảy byte", true}));
    EXPECT_EQ(store.values(b), (std::vector<Value>{"lần sửa thứ 4999", true}));
}

// The memory table over the compact store: edits, inserts, deletes and their delta after many edits have
// forced compactions, then a filter and a cancel of every update.
TEST(RowStoreTest, TableEditsSurviveCompaction) {
    TWzKbmMemTable table;
    std::vector<std::vector<Value>> rows;
    // The decimal is built from a coefficient and a scale: row 1 gets 125 with two decimals, that
    // is 1.25.
    for (int i = 0; i < 300; ++i)
        rows.push_back({i, "Đơn vị số " + std::to_string(i), Decimal(i * 100 + 25, 2), Value()});
    table.LoadRows({field("ID", ValueType::Int), field("TEN", ValueType::Text),
                    field("SO", ValueType::Decimal), field("NGAY", ValueType::Date)},
                   rows);
    // 40 rounds over the 43 rows 0, 7, ... 294 make 1720 posted edits. Record numbers count from
    // 1, hence r + 1.
    for (int round = 0; round < 40; ++round)
        for (int r = 0; r < 300; r += 7) {
            table.SetRecNo(r + 1);
            table.Edit();
            table.SetFieldValue("TEN", "Sửa " + std::to_string(round) + " dòng " + std::to_string(r));
            // The last round is 39, and 39 % 12 = 3, so all 43 rows end up in April; the filter
            // further down relies on it.
            table.SetFieldValue("NGAY", Date::make(2025, 1 + round % 12, 1));
            table.Post();
        }
    // Record 2 is row 1 and record 4 is row 3. Neither is a multiple of 7, so the loop has not
    // touched them and the counts below stay simple.
    table.SetRecNo(2);
    table.Edit();
    table.SetFieldValue("SO", Value()); // a value back to null
    table.SetFieldValue("SO", "1.5");
    table.Post();
    table.SetRecNo(4);
    table.Delete();
    table.Append();
    table.SetFieldValue("ID", 1000);
    table.SetFieldValue("TEN", "");
    table.Post();

    auto delta = table.GetDelta();
    // One deletion, 43 rows from the loop plus row 1, and one insertion. Repeated edits of a row
    // count once.
    ASSERT_EQ(delta.rows.size(), 1u + 44u + 1u);
    EXPECT_EQ(delta.rows[0].status, RowStatus::Deleted);
    // The original is the row as loaded, however many records were written since.
    EXPECT_EQ(delta.rows[0].original, rows[3]);
    EXPECT_EQ(delta.rows[1].status, RowStatus::Modified);
    EXPECT_EQ(delta.rows[1].original, rows[0]);
    EXPECT_EQ(delta.rows[1].current[1], Value("Sửa 39 dòng 0"));
    // The empty text typed into TEN stays an empty text, while the fields never set are null.
    EXPECT_EQ(delta.rows.back().current, (std::vector<Value>{1000, "", Value(), Value()}));
    EXPECT_EQ(delta.rows[2].current[2].toText(), "1.5");

    // The null test comes first because the rows outside the loop have no date.
    table.SetFilter(
        [](const TWzKbmMemTable::RowView& row) { return !row.isNull(3) && row[3].asDate().month == 4; });
    EXPECT_EQ(table.RecordCount(), 43);
    // The appended row was current and is now hidden, so the cursor stands on the first visible
    // row.
    EXPECT_EQ(table.FieldValue("ID"), Value(0));
    table.SetFilter({});
    // Cancelling drops the appended row, puts the deleted one back in its old place and restores
    // the loaded values.
    table.CancelUpdates();
    ASSERT_EQ(table.RecordCount(), 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(table.RowAt(i).values(), rows[static_cast<std::size_t>(i)]) << "row " << i;
    EXPECT_FALSE(table.UpdatesPending());
}

TEST(RowStoreTest, LargeDataSetDecodesInSharesInOrder) {
    std::vector<FieldDef> fields = everyKind();
    // Each edge row is repeated about 1850 times, so the default text of 100,000 bytes would add
    // some 185 MB; 300 bytes are still far more than fit in place.
    auto edges = edgeRows(300);
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < 50000; ++i) {
        auto r = edges[static_cast<std::size_t>(i) % edges.size()];
        // The running number makes every row distinct, so shares joined in the wrong order cannot
        // pass unnoticed.
        r[1] = i;
        rows.push_back(std::move(r));
    }
    TWzKbmMemTable table;
    DataSetCodec::decodeInto(DataSetCodec::encode(fields, rows), table);
    ASSERT_EQ(table.RecordCount(), 50000);
    // There are 27 edge rows and 97 has no factor in common with 27, so the sample meets every one
    // of them.
    for (int i = 0; i < 50000; i += 97)
        ASSERT_EQ(table.RowAt(i).values(), rows[static_cast<std::size_t>(i)]) << "row " << i;
    EXPECT_EQ(table.RowAt(49999).values(), rows.back());
    // Edits on a decoded table write new records beside the merged shares.
    table.Last();
    table.Edit();
    table.SetFieldValue("T", "dòng cuối đã sửa");
    table.Post();
    EXPECT_EQ(table.GetDelta().rows.at(0).original, rows.back());
}

} // namespace
