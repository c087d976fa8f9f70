/*
 * Flattens an XML tree into a map from upper-cased parent and element names to trimmed text. The
 * recursive walk hands each cell to add, and find upper-cases its key in the same way, so both
 * sides agree on the spelling.
 */
#include "tktcellstore.h"

#include "tkttext.h"

#include <pugixml.hpp>

TktCellStore TktCellStore::collect(const pugi::xml_node& root) {
    TktCellStore store;
    store.collectBelow(root);
    return store;
}

void TktCellStore::collectBelow(const pugi::xml_node& node) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        std::string_view name = child.name();
        // A cell is not descended into, so elements nested inside one are not collected.
        if (name.size() > 2 && name.starts_with("CT"))
            add(node.name(), name, child.text().get());
        else
            collectBelow(child);
    }
}

void TktCellStore::add(std::string_view parent, std::string_view element, std::string_view text) {
    text = tkttext::trimmed(text);
    if (text.empty())
        return;
    std::string key = tkttext::upper(parent);
    key += '|';
    key += tkttext::upper(element);
    // try_emplace leaves an existing entry as it is.
    cells_.try_emplace(std::move(key), text);
}

const std::string* TktCellStore::find(std::string_view key) const {
    auto it = cells_.find(tkttext::upper(key));
    return it == cells_.end() ? nullptr : &it->second;
}
