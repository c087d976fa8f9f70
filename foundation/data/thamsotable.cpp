/*
 * Builds the table in an order that matters: fields first, since SetFieldDefs throws on an open
 * table, then the update mode, then Open. The two helpers differ in that text also sets a size.
 */
#include "thamsotable.h"

namespace {

FieldDef text(const char* name, int size) {
    FieldDef f;
    f.name = name;
    f.type = ValueType::Text;
    f.size = size;
    return f;
}

FieldDef typed(const char* name, ValueType type) {
    FieldDef f;
    f.name = name;
    f.type = type;
    return f;
}

} // namespace

TWzKbmMemTable makeThamSoTable() {
    TWzKbmMemTable table;
    table.SetFieldDefs({
        text("TEN_CQ1", 200),
        text("TEN_CQ2", 250),
        text("CHUONG", 20),
        text("MA_DVSDNS", 20),
        typed("MA_CAPNS", ValueType::Int),
        typed("NGAY", ValueType::Int),
        typed("THANG", ValueType::Int),
        typed("NAM", ValueType::Int),
        text("InNgay_Thang", 100),
        text("TEN_KTT", 50),
        text("TEN_TTDV", 50),
        text("DIA_CHIDV", 200),
        text("MA_QHNS", 20),
        text("MA_CTMT", 20),
        text("TEN_DTNT", 100),
        typed("NIEN_DO", ValueType::Int),
        text("MST", 20),
        text("TEN_CTMT", 360),
        text("NLB", 50),
        text("TEN_NLB", 50),
        text("KTT", 50),
        text("TTDV", 50),
        text("MA_NV", 20),
        text("THOI_GIAN", 300),
        typed("INNGAYCT", ValueType::Int),
        typed("NGAY_KT", ValueType::Date),
    });
    // With this off, new rows are marked Unmodified and UpdatesPending stays false.
    table.SetCachedUpdates(false);
    // An empty table opens without a current row; Edit then inserts one, while SetFieldValue
    // throws until a row is being edited or inserted.
    table.Open();
    return table;
}
