/*
 * Turns two data sets into plain menu rows and grants, and decides from them which rows a user
 * sees. Column positions are looked up once per data set; the cells are then read through two
 * small helpers that turn an absent column into an empty value. The grants end up in two sets, one
 * of row ids and one of parent ids, so the visibility test needs only set lookups and never walks
 * the menu tree.
 */
#include "menuvisibility.h"

#include "twzkbmmemtable.h"

namespace {

// A negative index stands for a column the data set lacks. That and a null cell both give no
// value, so a caller can tell "none" from a stored 0.
std::optional<qint64> intOf(const TWzKbmMemTable::RowView& row, int field) {
    if (field < 0 || row[field].isNull())
        return std::nullopt;
    return row[field].convertTo(ValueType::Int).asInt();
}

QString textOf(const TWzKbmMemTable::RowView& row, int field) {
    return field < 0 ? QString() : QString::fromStdString(row[field].toText());
}

} // namespace

std::vector<MenuRow> MenuRow::ReadAll(TWzKbmMemTable& menud) {
    const int id = menud.FieldIndex("id");
    const int pid = menud.FindField("pid");
    const int caption = menud.FindField("caption");
    const int enabled = menud.FindField("enabled");
    const int baseright = menud.FindField("baseright");
    const int mnname = menud.FindField("mnname");
    const int mnname0 = menud.FindField("mnname0");
    const int method = menud.FindField("method");
    const int iconres = menud.FindField("iconres");
    const int khongsd = menud.FindField("khongsd");
    std::vector<MenuRow> rows;
    for (int i = 0; i < menud.RecordCount(); ++i) {
        const auto row = menud.RowAt(i);
        MenuRow r;
        r.id = intOf(row, id).value_or(0);
        // Kept optional, unlike the other numbers: no parent makes a row top level and thus shown
        // to everybody, while a parent id of 0 does not.
        r.pid = intOf(row, pid);
        r.caption = textOf(row, caption);
        r.enabled = static_cast<int>(intOf(row, enabled).value_or(0));
        r.baseright = static_cast<int>(intOf(row, baseright).value_or(0));
        r.mnname = textOf(row, mnname);
        r.mnname0 = textOf(row, mnname0);
        r.method = textOf(row, method);
        r.iconres = textOf(row, iconres);
        r.khongsd = static_cast<int>(intOf(row, khongsd).value_or(0));
        rows.push_back(std::move(r));
    }
    return rows;
}

MenuVisibility::MenuVisibility(bool administrator, const std::vector<Grant>& grants)
    : administrator_(administrator) {
    for (const Grant& g : grants) {
        grantedIds_.insert(g.id);
        // Example: the grant {id 12, pid 5} shows row 12 and its parent 5, but not the other
        // children of 5, nor the parent of 5.
        if (g.pid)
            grantedParents_.insert(*g.pid);
    }
}

bool MenuVisibility::IsShown(const MenuRow& row) const {
    return administrator_ || row.enabled == 1 || row.baseright == 1 || !row.pid || HasMenuRight(row.id) ||
           HasChildMenuRight(row.id);
}

std::vector<MenuVisibility::Grant> MenuVisibility::ReadGrants(TWzKbmMemTable& umenu) {
    const int id = umenu.FieldIndex("id");
    const int pid = umenu.FindField("pid");
    std::vector<Grant> grants;
    for (int i = 0; i < umenu.RecordCount(); ++i) {
        const auto row = umenu.RowAt(i);
        // A record with a null id grants nothing and is skipped; one with a null pid still counts
        // for its own row.
        if (auto granted = intOf(row, id))
            grants.push_back({*granted, intOf(row, pid)});
    }
    return grants;
}
