/*
 * Builds the field definitions and the values that begin the one-row header table. The two lists
 * are matched by position alone, so a change to one needs the same change in the other.
 */
#include "headertable.h"

namespace HeaderTable {

FieldDef Field(const char* name, ValueType type, int size) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

std::vector<FieldDef> CommonFields() {
    std::vector<FieldDef> fields;
    for (const char* name : {"TEN_CQ2", "TEN_CQX"})
        fields.push_back(Field(name, ValueType::Text, 100));
    fields.push_back(Field("TIEU_DE", ValueType::Text, 200));
    fields.push_back(Field("THOI_GIAN", ValueType::Text, 150));
    for (const char* name : {"NLB", "TEN_NLB", "KTT", "TEN_KTT", "TTDV", "TEN_TTDV"})
        fields.push_back(Field(name, ValueType::Text, 50));
    for (const char* name : {"TIEU_DE1", "TIEU_DE2"})
        fields.push_back(Field(name, ValueType::Text, 360));
    return fields;
}

TWzKbmMemTable::RowValues CommonValues(const Common& common) {
    // The empty Value holds the place of TIEU_DE; without it the later values would move up one
    // field.
    TWzKbmMemTable::RowValues row = {common.ten2.toStdString(), common.object.toStdString(), Value(),
                                     common.period.toStdString()};
    // Follows the order of the signature fields in CommonFields. With no sysvar function set, the
    // six values are empty texts.
    for (const char* name : {"M_NLB", "M_TEN_NLB", "M_KTT", "M_TEN_KTT", "M_TTDV", "M_TEN_TTDV"})
        row.emplace_back(
            (common.sysvar ? common.sysvar(QString::fromLatin1(name)) : QString()).toStdString());
    row.emplace_back(common.title1.toStdString());
    row.emplace_back(common.title2.toStdString());
    return row;
}

} // namespace HeaderTable
