/*
 * Maps a kind of catalogue to the words and the form that belong to it, so that the messages and
 * Open agree on which catalogue is meant. EmptyMessage, NoSubItemsMessage and Open all get their
 * data from describe(); a new kind is added there. ItemsWithoutSubItems works on a table of rows
 * alone, and its list is what NoSubItemsMessage puts into words. Nothing is kept between calls.
 */
#include "neededcatalogue.h"

#include "catalogueopener.h"
#include "twzkbmmemtable.h"

#include <QStringList>

#include <algorithm>
#include <set>
#include <string>

namespace NeededCatalogues {

namespace {

// The texts are UTF-8 literals that live as long as the program, so plain pointers are enough;
// they go through QString::fromUtf8 before they are shown.
struct Described {
    const char* name; // as the menu names it
    const char* none; // what it lacks
    EntryCatalogue catalogue;
};

// FeeItems and RevenueItems share one catalogue name and one form; they differ in what is reported
// as lacking, since fees are kept as detail items of the revenue catalogue.
Described describe(NeededCatalogue catalogue) {
    switch (catalogue) {
    case NeededCatalogue::Units:
        return {"Danh mục đơn vị", "đơn vị nào", EntryCatalogue::Units};
    case NeededCatalogue::Classifications:
        return {"Danh mục loại, khoản", "loại khoản nào", EntryCatalogue::Classifications};
    case NeededCatalogue::ExpenseItems:
        return {"Danh mục mục chi", "mục nào", EntryCatalogue::ExpenseItems};
    case NeededCatalogue::RevenueItems:
        return {"Danh mục mục thu", "mục nào", EntryCatalogue::RevenueItems};
    case NeededCatalogue::FeeItems:
        return {"Danh mục mục thu", "mục chi tiết (phí, lệ phí) nào", EntryCatalogue::RevenueItems};
    case NeededCatalogue::OtherSources:
        return {"Danh mục nguồn kinh phí", "nguồn kinh phí khác chi tiết nào",
                EntryCatalogue::FundingSources};
    }
    // Reached by a value outside the enumerators. A new enumerator without its own case would end
    // here too: blank words in the messages and the units form on Open.
    return {"", "", EntryCatalogue::Units};
}

} // namespace

QString EmptyMessage(NeededCatalogue catalogue, int year) {
    const Described d = describe(catalogue);
    return QStringLiteral("%1 năm %2 chưa có %3.")
        .arg(QString::fromUtf8(d.name))
        .arg(year)
        .arg(QString::fromUtf8(d.none));
}

QString F5Hint() {
    return QStringLiteral("Bấm F5 để mở danh mục và nhập.");
}

std::vector<QString> ItemsWithoutSubItems(const TWzKbmMemTable& rows) {
    const int item = rows.FindField("muc");
    const int subItem = rows.FindField("tieu_muc");
    // Without either column nothing can be judged, and the caller gets the same empty list as when
    // no item lacks sub-items.
    if (item < 0 || subItem < 0)
        return {};
    std::vector<int> apart;
    for (const char* field : {"loai_kp", "loai_khoan", "ma_dt"})
        if (const int f = rows.FindField(field); f >= 0)
            apart.push_back(f);
    // The separator after each part keeps "01" + "1" apart from "0" + "11". A null part counts as
    // empty text, but the item itself is read without a null check, so both loops test it before
    // calling this.
    const auto keyOf = [&](const auto& row) {
        std::string key;
        for (int f : apart)
            key += (row[f].isNull() ? std::string() : row[f].toText()) + '\x1f';
        return key + row[item].toText();
    };
    // Needs its own pass: the row with the sub-item may come after the item's heading row, so no
    // item can be reported until all rows were read.
    std::set<std::string> filled;
    for (int r = 0; r < rows.RecordCount(); ++r)
        if (const auto row = rows.RowAt(r); !row[item].isNull() && !row[subItem].isNull())
            filled.insert(keyOf(row));
    std::vector<QString> items;
    for (int r = 0; r < rows.RecordCount(); ++r) {
        const auto row = rows.RowAt(r);
        if (row[item].isNull() || filled.count(keyOf(row)))
            continue;
        const QString code = QString::fromStdString(row[item].toText());
        // An item lacking sub-items under two classifications has two keys but is listed once. The
        // linear search keeps the order of the rows, which a set would lose.
        if (std::find(items.begin(), items.end(), code) == items.end())
            items.push_back(code);
    }
    return items;
}

QString NoSubItemsMessage(const std::vector<QString>& items, NeededCatalogue catalogue, int year) {
    QStringList codes;
    for (const QString& code : items)
        codes << code;
    // One code gives "Mục 7000 …", two give "Các mục 7000, 7050 …". An empty list would give the
    // plural with no codes, so callers need at least one item.
    const bool one = items.size() == 1;
    return QStringLiteral(
               "%1 %2 chưa có tiểu mục nên chưa nhập được số liệu.\rHãy nhập tiểu mục vào %3 năm "
               "%4 (trong cửa sổ Thêm mục, bấm F5 ở danh sách mục để mở danh mục), rồi chọn lại %5.")
        .arg(one ? QStringLiteral("Mục") : QStringLiteral("Các mục"), codes.join(QStringLiteral(", ")),
             QString::fromUtf8(describe(catalogue).name))
        .arg(year)
        .arg(one ? QStringLiteral("mục này") : QStringLiteral("các mục này"));
}

void Open(NeededCatalogue catalogue, QWidget* owner) {
    OpenEntryCatalogue(describe(catalogue).catalogue, owner);
}

} // namespace NeededCatalogues
