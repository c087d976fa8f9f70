/*
 * Encodes data sets, parameter lists and deltas to bytes and decodes them again, expecting equal
 * values back and a DataError for input that is damaged or does not fit. everyType and
 * everyKindOfRow belong together: the nth value of a row is for the nth field, so a change to one
 * needs the same change in the other. Some tests pass the data through a TWzKbmMemTable, and
 * others build bytes by hand with the header and value writers to get input that encode itself
 * refuses.
 */
#include "dataerror.h"
#include "datasetcodec.h"
#include "testfields.h"

#include <gtest/gtest.h>

namespace {

// Text keeps all digits and the scale, which a double could not: "0.00" stays different from "0"
// when printed.
Decimal d(const char* text) {
    return Decimal::parse(text);
}

std::vector<FieldDef> everyType() {
    std::vector<FieldDef> fields = {
        field("flag", ValueType::Bool),       field("id", ValueType::Int),
        field("so_tien", ValueType::Decimal), field("ty_le", ValueType::Double),
        field("ten", ValueType::Text),        field("ngay", ValueType::Date),
        field("luc", ValueType::Timestamp),   field("tep", ValueType::Bytes),
    };
    // Different attributes are set on different fields, so comparing the definitions after a round
    // trip shows whether one of them was lost.
    fields[1].key = true;
    fields[1].required = true;
    fields[2].precision = 38;
    fields[2].scale = 2;
    fields[2].originTable = "kveth.b0tc";
    fields[2].originColumn = "so_cuoi";
    fields[4].size = 250;
    fields[4].readOnly = true;
    return fields;
}

// The rows hold extreme values, then zeros and empties, then nulls only, then a mixture. An empty
// text or byte run must not come back as null. The decimal in the last row has 38 digits, 34
// before the point and 4 after, as many as the field's precision.
std::vector<std::vector<Value>> everyKindOfRow() {
    return {
        {true, std::int64_t{INT64_MIN}, d("-99999999999999999999999999999999.123456"), -0.5,
         "Sở Tài chính Đồng Tháp", Date::make(1, 1, 1), Timestamp::parse("2024-12-31 23:59:59.999999"),
         Bytes{0, 1, 255}},
        {false, 0, d("0.00"), 1e300, "", Date::make(9999, 12, 31), Timestamp::parse("2024-01-01"), Bytes{}},
        {Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value()},
        {Value(), 7, d("1234567890123456789012345678901234.5678"), Value(), "Chi thường xuyên\nđợt 2",
         Value(), Value(), Value()},
    };
}

Bytes validDataSet() {
    return DataSetCodec::encode(everyType(), everyKindOfRow());
}

// Decoding must end in a result or a DataError, never anything else.
template <typename Decode> void expectDataErrorOrSuccess(const Bytes& bytes, Decode decode) {
    // The result is dropped on purpose, because a changed byte can still give a valid data set. An
    // exception of another type leaves this function and fails the test.
    try {
        decode(bytes);
    } catch (const DataError&) {
    }
}

TEST(DataSetCodec, RoundTripsEveryKindOfValueThroughAMemoryTable) {
    TWzKbmMemTable source;
    source.LoadRows(everyType(), everyKindOfRow());
    Bytes bytes = DataSetCodec::encode(source);

    TWzKbmMemTable target;
    // The statement is set before decoding, to show further down that loading data leaves it in
    // place.
    target.SetSQL("SELECT 1");
    DataSetCodec::decodeInto(bytes, target);
    EXPECT_TRUE(target.Active());
    EXPECT_EQ(target.FieldDefs(), everyType());
    auto rows = everyKindOfRow();
    // Stops the test on a wrong count, so that the loop does not index past the expected rows.
    ASSERT_EQ(target.RecordCount(), static_cast<int>(rows.size()));
    for (int i = 0; i < target.RecordCount(); ++i)
        EXPECT_EQ(target.RowAt(i).values(), rows[i]) << "row " << i;
    // Scale survives, not just the value.
    EXPECT_EQ(target.RowAt(1).value("so_tien").asDecimal().toString(), "0.00");
    // Decoded rows count as loaded data and not as edits, so there is nothing to send back.
    EXPECT_FALSE(target.UpdatesPending());
    EXPECT_EQ(target.SQL(), "SELECT 1");

    // No rows, no fields.
    auto empty = DataSetCodec::decode(DataSetCodec::encode({}, {}));
    EXPECT_TRUE(empty.fields.empty() && empty.rows.empty());
}

TEST(DataSetCodec, RoundTripsParametersAndDeltas) {
    ParamList params;
    params.add("pma_dv2").setValue("T01");
    params.add("pnam").setValue(2024);
    params.add("pso").setValue(d("-1.50"));
    params.add("pkhoi"); // unset: null of unknown type
    // The reverse of the parameter above it: this one has a declared type and a direction but no
    // value.
    Param& out = params.add("pketqua");
    out.direction = ParamDirection::Output;
    out.dataType = ValueType::Int;
    EXPECT_EQ(DataSetCodec::decodeParams(DataSetCodec::encodeParams(params)), params);
    EXPECT_TRUE(DataSetCodec::decodeParams(DataSetCodec::encodeParams({})).empty());

    TWzKbmMemTable table;
    table.SetTableName("kveth.b0tc");
    table.SetKeyFields("id;ma_dv");
    table.LoadRows(everyType(), everyKindOfRow());
    // One row is edited, the next deleted and a new one appended, which gives the three rows of
    // the delta. The appended record fills only the first three of the eight fields.
    table.Edit();
    table.FieldByName("ten").setValue("Đã sửa");
    table.Next();
    table.Delete();
    table.AppendRecord({true, 99, "5.5"});
    ResolverDelta delta = table.GetDelta();
    ASSERT_EQ(delta.rows.size(), 3u);
    EXPECT_EQ(DataSetCodec::decodeDelta(DataSetCodec::encodeDelta(delta)), delta);
}

TEST(DataSetCodec, RefusesValuesThatDoNotMatchTheirField) {
    // A text "1" is not turned into a number for an Int field, and a row with two values for one
    // field is refused as well.
    EXPECT_THROW(DataSetCodec::encode({field("id", ValueType::Int)}, {{Value("1")}}), DataError);
    EXPECT_THROW(DataSetCodec::encode({field("id", ValueType::Int)}, {{Value(1), Value(2)}}), DataError);

    // The same mismatch arriving from outside.
    ByteWriter w;
    // The header and value writers do not compare a value with its field, so these bytes carry the
    // mismatch as far as decode.
    DataSetCodec::writeDataSetHeader(w, {field("id", ValueType::Int)}, 1);
    DataSetCodec::writeValue(w, Value("1"));
    EXPECT_THROW(DataSetCodec::decode(w.bytes()), DataError);
}

TEST(DataSetCodec, RejectsMalformedInputWithoutCrashing) {
    Bytes valid = validDataSet();
    auto decode = [](const Bytes& b) { DataSetCodec::decode(b); };
    // Every cut is an error, never a crash or a partial result.
    for (std::size_t length = 0; length < valid.size(); ++length)
        EXPECT_THROW(decode(Bytes(valid.begin(), valid.begin() + static_cast<long>(length))), DataError)
            << length;
    // Every byte changed: either still a data set or an error.
    for (std::size_t i = 0; i < valid.size(); ++i)
        for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
            // A fresh copy for each round leaves exactly one byte damaged. The masks flip the
            // lowest bit, the highest bit and all bits, so the byte is different every time.
            Bytes damaged = valid;
            damaged[i] ^= flip;
            expectDataErrorOrSuccess(damaged, decode);
        }
    Bytes trailing = valid;
    // A complete data set followed by one more byte is an error, so decode has to account for the
    // whole input.
    trailing.push_back(0);
    EXPECT_THROW(decode(trailing), DataError);

    // A row count that the bytes cannot hold is refused before anything is reserved.
    ByteWriter huge;
    // The header announces 4294967295 rows and a single byte follows.
    DataSetCodec::writeDataSetHeader(huge, {field("id", ValueType::Int)}, 0xFFFFFFFF);
    huge.writeU8(0);
    EXPECT_THROW(DataSetCodec::decode(huge.bytes()), DataError);

    ByteWriter twice;
    // Field names that differ only in case count as duplicates. With no rows, the header alone
    // must cause the refusal.
    DataSetCodec::writeDataSetHeader(twice, {field("ID", ValueType::Int), field("id", ValueType::Text)}, 0);
    EXPECT_THROW(DataSetCodec::decode(twice.bytes()), DataError);

    Bytes params = DataSetCodec::encodeParams(ParamList({"pnam", "pqui"}));
    // Starts at length 0, so empty input is refused too; even an empty parameter list has bytes of
    // its own.
    for (std::size_t length = 0; length < params.size(); ++length)
        EXPECT_THROW(
            DataSetCodec::decodeParams(Bytes(params.begin(), params.begin() + static_cast<long>(length))),
            DataError);
    EXPECT_THROW(DataSetCodec::decodeDelta(valid), DataError); // a data set is not a delta
}

TEST(DataSetCodec, LoadsALargeTable) {
    std::vector<FieldDef> fields;
    for (int f = 0; f < 20; ++f) {
        std::string name = "c" + std::to_string(f);
        // The twenty columns repeat four types in turn, and the switch below uses the same
        // remainder. The two must stay in step, or encode refuses the rows.
        fields.push_back(field(name.c_str(), f % 4 == 0   ? ValueType::Text
                                             : f % 4 == 1 ? ValueType::Int
                                             : f % 4 == 2 ? ValueType::Decimal
                                                          : ValueType::Date));
    }
    // With twenty columns this makes four million values.
    const int rowCount = 200000;
    std::vector<std::vector<Value>> rows;
    rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        std::vector<Value> row;
        row.reserve(20);
        for (int f = 0; f < 20; ++f) {
            switch (f % 4) {
            case 0:
                row.emplace_back("Đơn vị số " + std::to_string(r));
                break;
            case 1:
                row.emplace_back(r * 31 + f);
                break;
            case 2:
                // The cast comes before the multiplication, because 199999 * 1234567 is about 247
                // thousand million, too much for a 32-bit int. Row 0 gives the coefficient -999,
                // which is -9.99 at scale 2.
                row.emplace_back(Decimal(static_cast<Decimal::Coefficient>(r) * 1234567 - 999, 2));
                break;
            default:
                // Months run from 1 to 12 and days from 1 to 28, so each date exists whatever the
                // month.
                row.emplace_back(Date::make(2024, 1 + r % 12, 1 + r % 28));
                break;
            }
        }
        rows.push_back(std::move(row));
    }
    Bytes bytes = DataSetCodec::encode(fields, rows);

    TWzKbmMemTable table;
    DataSetCodec::decodeInto(bytes, table);
    EXPECT_EQ(table.RecordCount(), rowCount);
    table.Last();
    // Column c2 is a decimal one. Comparing it in the last row shows that decoding kept its place
    // through all the rows before.
    EXPECT_EQ(table.FieldValue("c2"), rows.back()[2]);
}

} // namespace
