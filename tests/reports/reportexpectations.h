#pragma once
// What a report must show, worked out by the test itself: amounts as the report prints them, and every line
// of a template once the client's formula pass has run over the entered lines.
#include "linepass.h"
#include "sampletables.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Whole amounts with dot thousands and negatives in parentheses, as the layouts print them.
inline QString shown(const Decimal& amount) {
    Decimal::DisplayFormat format;
    format.decimals = 0;
    format.negativeInParentheses = true;
    return QString::fromStdString(amount.toDisplay(format));
}

struct TemplateLine {
    std::string maCt, stt, maHieu, tenHieu, chitiet, congthuc;
};

// Runs the client's formula pass over template lines whose entered lines carry `amounts` (one value per
// column; missing lines stay null): what every line of the report must show.
inline std::map<std::string, std::vector<Decimal>>
withFormulas(const std::vector<TemplateLine>& lines,
             const std::map<std::string, std::vector<Decimal>>& amounts, std::size_t columns) {
    std::vector<FieldDef> fields = {
        makeField("ma_ct", ValueType::Text), makeField("ma_hieu", ValueType::Text),
        makeField("chitiet", ValueType::Text), makeField("congthuc", ValueType::Text)};
    FormulaSpec spec;
    spec.enabled = true;
    for (std::size_t c = 0; c < columns; ++c) {
        spec.columns.push_back("c" + std::to_string(c));
        fields.push_back(makeField(spec.columns.back(), ValueType::Decimal));
    }
    std::vector<TWzKbmMemTable::RowValues> rows;
    for (const TemplateLine& l : lines) {
        TWzKbmMemTable::RowValues row = {l.maCt, l.maHieu.empty() ? Value() : Value(l.maHieu), l.chitiet,
                                         l.congthuc.empty() ? Value() : Value(l.congthuc)};
        const auto found = amounts.find(l.maCt);
        for (std::size_t c = 0; c < columns; ++c)
            row.push_back(found != amounts.end() && l.chitiet != "K" ? Value(found->second[c]) : Value());
        rows.push_back(std::move(row));
    }
    TWzKbmMemTable table;
    table.LoadRows(std::move(fields), std::move(rows));
    EXPECT_TRUE(LinePass::run(table, spec).ok());
    std::map<std::string, std::vector<Decimal>> result;
    for (int r = 0; r < table.RecordCount(); ++r) {
        const auto row = table.RowAt(r);
        auto& values = result[row[0].toText()];
        for (std::size_t c = 0; c < columns; ++c)
            values.push_back(
                row[static_cast<int>(4 + c)].isNull() ? Decimal() : row[static_cast<int>(4 + c)].asDecimal());
    }
    return result;
}

// "<space>code<space>amount..." as the PDF text shows a line; zero amounts print empty.
inline QString linePattern(const std::string& maHieu, const std::vector<Decimal>& amounts) {
    QString pattern = "(^|\\s)" + QRegularExpression::escape(QString::fromStdString(maHieu));
    for (const Decimal& a : amounts)
        if (a != Decimal())
            pattern += "\\s+" + QRegularExpression::escape(shown(a));
    return pattern + "(\\s|$)";
}
