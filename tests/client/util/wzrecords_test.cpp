/*
 * Checks how CopyAllRecords and CopyOneRecord move rows between in-memory tables. Fields are
 * paired by name regardless of case, or by position on request, and text is trimmed and cut on the
 * way. CopyOneRecord fills the current destination row and leaves the Post to its caller;
 * CopyAllRecords appends and posts row by row and ends in Browse state.
 */
#include "dataerror.h"
#include "testfields.h"
#include "wzrecords.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// Null gets a text of its own, so that it cannot be confused with a stored empty text.
std::string text(const TWzKbmMemTable& table, int row, const char* name) {
    const Value& value = table.RowAt(row).value(name);
    return value.isNull() ? "<null>" : value.toText();
}

// The fetched units of a report and a working table with fields of its own.
class CopyRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each row brings its own difficulty: blanks around a name, a code that is too long beside
        // a name of blanks only, and nulls.
        source.LoadRows({field("ID", ValueType::Int), field("MA_DV", ValueType::Text),
                         field("TEN", ValueType::Text), field("SO_TIEN", ValueType::Decimal)},
                        {{1, "DV01", "  Sở Tài chính  ", Decimal::parse("1000.50")},
                         {2, "DV02X", "   ", Decimal::parse("-20")},
                         {3, "DV03", Value(), Value()}});
        // ma_dv must be filled and takes 4 characters. ID has no partner here and ghi_chu none in
        // the source; neither stops the copy.
        destination.LoadRows({field("ma_dv", ValueType::Text, true, 4), field("ten", ValueType::Text),
                              field("so_tien", ValueType::Decimal), field("ghi_chu", ValueType::Text)},
                             {});
    }

    TWzKbmMemTable source;
    TWzKbmMemTable destination;
};

TEST_F(CopyRecordsTest, CopiesEveryRowByName) {
    // Starts from the last row to show that the copy begins at the first one wherever the source
    // stands.
    source.Last();
    CopyAllRecords(source, destination);
    ASSERT_EQ(destination.RecordCount(), 3);
    EXPECT_EQ(destination.State(), DataSetState::Browse);
    EXPECT_TRUE(destination.UpdatesPending());
    const std::vector<std::vector<std::string>> expected = {
        {"DV01", "Sở Tài chính", "1000.50", "<null>"},
        {"DV02", "<null>", "-20", "<null>"}, // cut to the field's 4 characters; blanks never stored
        {"DV03", "<null>", "<null>", "<null>"},
    };
    for (int row = 0; row < 3; ++row) {
        const std::vector<std::string> actual = {
            text(destination, row, "ma_dv"), text(destination, row, "ten"), text(destination, row, "so_tien"),
            text(destination, row, "ghi_chu")};
        EXPECT_EQ(actual, expected[size_t(row)]) << "row " << row;
    }
}

TEST_F(CopyRecordsTest, EmptySourceAppendsNothing) {
    source.EmptyTable();
    CopyAllRecords(source, destination);
    EXPECT_EQ(destination.RecordCount(), 0);
    EXPECT_EQ(destination.State(), DataSetState::Browse);
}

TEST_F(CopyRecordsTest, BlankSourceTextLeavesTheDestinationAsItWas) {
    destination.AppendRecord({"DV09", "Tên cũ", Value(), "ghi chú"});
    // Record numbers count from 1, while RowAt counts from 0. This row has a name of blanks only,
    // so "Tên cũ" survives while the code and the amount are overwritten.
    source.SetRecNo(2);
    ASSERT_TRUE(CopyOneRecord(source, destination));
    destination.Post();
    EXPECT_EQ(text(destination, 0, "ma_dv"), "DV02");
    EXPECT_EQ(text(destination, 0, "ten"), "Tên cũ");
    EXPECT_EQ(text(destination, 0, "so_tien"), "-20");
}

TEST_F(CopyRecordsTest, SkipListNamesWholeFields) {
    TWzKbmMemTable units;
    units.LoadRows({field("DV", ValueType::Text), field("MA_DV", ValueType::Text)}, {{"x", "DV01"}});
    TWzKbmMemTable copy;
    copy.LoadRows({field("DV", ValueType::Text), field("MA_DV", ValueType::Text)}, {});
    // The list ignores case but compares whole names: a plain search for "DV" inside "ma_dv;"
    // would wrongly skip that field too.
    CopyAllRecords(units, copy, true, "ma_dv;");
    EXPECT_EQ(text(copy, 0, "DV"), "x");
    EXPECT_EQ(text(copy, 0, "MA_DV"), "<null>");
}

TEST_F(CopyRecordsTest, ConvertsTcvn3TextOnRequest) {
    TWzKbmMemTable old;
    // Each old byte becomes the Unicode character of the same number, stored as UTF-8, which is
    // the form the conversion expects.
    old.LoadRows({field("TEN", ValueType::Text)},
                 {{QString::fromLatin1("S\xe8 T\xb5i ch\xddnh").toStdString()}});
    TWzKbmMemTable converted;
    converted.LoadRows({field("TEN", ValueType::Text)}, {});
    CopyAllRecords(old, converted, true, {}, true);
    EXPECT_EQ(text(converted, 0, "TEN"), "Số Tài chính");
}

TEST_F(CopyRecordsTest, ByPositionPairsTheFieldsInOrder) {
    TWzKbmMemTable other;
    other.LoadRows({field("X", ValueType::Int), field("Y", ValueType::Text)}, {});
    // ID goes to X and MA_DV to Y; the source fields beyond the second have no partner and are
    // left out. Y has no length limit, so "DV02X" stays whole.
    CopyAllRecords(source, other, false);
    ASSERT_EQ(other.RecordCount(), 3);
    EXPECT_EQ(text(other, 0, "X"), "1");
    EXPECT_EQ(text(other, 0, "Y"), "DV01");
    EXPECT_EQ(text(other, 1, "Y"), "DV02X");
}

TEST_F(CopyRecordsTest, ARowThatCannotBePostedIsDroppedAndReported) {
    source.SetRecNo(2);
    source.Edit();
    // A blank code is not stored, so the required ma_dv stays null and posting the second row
    // fails.
    source.SetFieldValue("MA_DV", " ");
    source.Post();
    EXPECT_THROW(CopyAllRecords(source, destination), DataError);
    // The first row was posted before the failure and stays. The second is discarded and the
    // third, which could have been posted, is not reached.
    EXPECT_EQ(destination.RecordCount(), 1);
    EXPECT_EQ(destination.State(), DataSetState::Browse);

    // A table that was never loaded has no row to fill: the single copy answers false instead of
    // throwing.
    TWzKbmMemTable closed;
    EXPECT_FALSE(CopyOneRecord(source, closed));
}

} // namespace
