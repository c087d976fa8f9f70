/*
 * Hands the query itself to its connection to fetch, execute or resolve, and sets field display by
 * name, passing on current settings it isn't changing.
 */
#include "twzclientquery.h"

#include "dataerror.h"

AppServerConnection& TWzClientQuery::connection() const {
    if (!connection_) throw DataError("No connection could be obtained.");
    return *connection_;
}

void TWzClientQuery::Fetch() {
    connection().open(*this);
    // Skipped when open throws, so the callback never follows a failed fetch.
    if (AfterOpen) AfterOpen(*this);
}

void TWzClientQuery::ExecSQL() { connection().execute(*this); }

void TWzClientQuery::ApplyUpdates() {
    CheckBrowseMode();
    connection().resolve(*this);
}

void TWzClientQuery::SetDisplay(std::string_view field, std::string label, int width) {
    int index = FindField(field);
    if (index < 0) return;
    const auto& def = FieldDefs()[static_cast<std::size_t>(index)];
    // A width of 0, the default, or below keeps the field's current width; 12 replaces it.
    SetFieldDisplay(index, std::move(label), width > 0 ? width : def.displayWidth, def.visible);
}

void TWzClientQuery::HideFields(std::initializer_list<std::string_view> names) {
    for (auto name : names) {
        int index = FindField(name);
        // An unknown name is skipped; the rest are still hidden.
        if (index < 0) continue;
        const auto& def = FieldDefs()[static_cast<std::size_t>(index)];
        SetFieldDisplay(index, def.displayLabel, def.displayWidth, false);
    }
}
