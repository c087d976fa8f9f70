#include "dataerror.h"
#include "datasetcodec.h"

#include <gtest/gtest.h>

namespace {

std::vector<FieldDef> lineFields() {
    std::vector<FieldDef> fields(4);
    fields[0].name = "ma_ct";
    fields[1].name = "so_tien";
    fields[1].type = ValueType::Decimal;
    fields[2].name = "id";
    fields[2].type = ValueType::Int;
    fields[3].name = "ghi_chu";
    return fields;
}

std::vector<std::vector<Value>> lines(int count) {
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({Value("Dòng " + std::to_string(i)), Value(Decimal(i * 125, 2)), Value(i),
                        i % 3 ? Value() : Value(std::string(i % 50, 'x'))});
    return rows;
}

} // namespace

// Large data sets are read by several threads; rows must come back whole and in order.
TEST(DataSetCodecLarge, RoundTripsManyRowsInOrder) {
    auto fields = lineFields();
    auto rows = lines(65001);
    auto bytes = DataSetCodec::encode(fields, rows);
    auto set = DataSetCodec::decode(bytes);
    ASSERT_EQ(set.rows.size(), rows.size());
    EXPECT_EQ(set.rows, rows);
}

TEST(DataSetCodecLarge, ADamagedRowDeepInsideIsStillRefused) {
    auto fields = lineFields();
    auto bytes = DataSetCodec::encode(fields, lines(50000));
    auto cut = bytes;
    cut.resize(bytes.size() - 3);
    EXPECT_THROW(DataSetCodec::decode(cut), DataError);
    // A decimal made unreadable in the middle of the data: found by the thread that reads that share.
    auto damaged = bytes;
    std::string needle = "31250.00";   // the decimal of row 25000
    auto at = std::search(damaged.begin(), damaged.end(), needle.begin(), needle.end());
    ASSERT_NE(at, damaged.end());
    *at = 'x';
    EXPECT_THROW(DataSetCodec::decode(damaged), DataError);
}
