#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

namespace pugi {
class xml_node;
}

// The cells of a treasury XML document as the rule check reads them: "<parent element>|<element>" (for
// example "B01BCTC-THTCHN|CT100_N0") to the element's text. Keys compare ignoring letter case; the first
// entry of a key wins; an empty text adds nothing.
class TktCellStore {
public:
    // Every element below root whose name is longer than two characters and begins with "CT" is a cell; any
    // other element is descended into.
    static TktCellStore collect(const pugi::xml_node& root);

    void add(std::string_view parent, std::string_view element, std::string_view text);
    const std::string* find(std::string_view key) const;
    size_t size() const { return cells_.size(); }

private:
    void collectBelow(const pugi::xml_node& node);

    std::unordered_map<std::string, std::string> cells_; // upper-case key -> text
};
