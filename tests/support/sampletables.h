/*
 * Builds field definitions and a small filled table in memory, with no server or database behind
 * it. Each call to makeCatalogue() gives a table of its own, so a test may change it freely.
 */
#pragma once
#include "twzkbmmemtable.h"

#include <memory>
#include <string>

inline FieldDef makeField(std::string name, ValueType type, std::string label = {}, int scale = 0) {
    FieldDef field;
    field.name = std::move(name);
    field.type = type;
    field.displayLabel = std::move(label);
    field.scale = scale;
    return field;
}

// A small catalogue as the lookups and forms see one: code, name, an amount, a date and a hidden note.
inline std::unique_ptr<TWzKbmMemTable> makeCatalogue() {
    auto table = std::make_unique<TWzKbmMemTable>();
    FieldDef hidden = makeField("GHI_CHU", ValueType::Text);
    hidden.visible = false;
    // Values stand in the order of the fields. The amounts cover a positive, a negative, a null
    // and a zero, so a test can tell null from zero; only A01 has a date.
    table->LoadRows(
        {makeField("MA_HIEU", ValueType::Text, "Mã"), makeField("TEN_HIEU", ValueType::Text, "Tên"),
         makeField("SO_TIEN", ValueType::Decimal, {}, 2), makeField("NGAY", ValueType::Date), hidden},
        {
            {"A01", "Sở Tài chính", Decimal::parse("1234.5"), Date::make(2025, 3, 5), "an"},
            {"B02", "Bệnh viện tỉnh", Decimal::parse("-20"), Value(), "ẩn"},
            {"C03", "Trường cao đẳng", Value(), Value(), "x"},
            {"TA", "Tà Xùa", Decimal::parse("0"), Value(), "y"},
        });
    return table;
}
