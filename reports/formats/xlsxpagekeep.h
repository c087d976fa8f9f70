#pragma once
#include <pugixml.hpp>

#include <map>
#include <optional>
#include <string>

// Keeps the rows a template names "KeepTogether" (a notice's signature block) on one printed page: where the
// rows above would leave them straddling a page break, a manual break goes before them. The page is worked
// out as spreadsheet programs lay it out (paper, orientation, margins, scale or fit to width), with room to
// spare for their rounding: the block may move to the next page a little early, never split.
class XlsxPageKeep {
public:
    // The sheet's range to keep, once the bands have moved it; none when the template names none.
    static std::optional<XlsxPageKeep> For(pugi::xml_node worksheet, pugi::xml_node definedNames);

    // The height a row is written with (points; 0 or less: the sheet's default height).
    void Row(int number, double points);
    // The `<rowBreaks>` element the sheet needs; empty when the range fits where it falls.
    std::string Breaks() const;

private:
    XlsxPageKeep() = default;
    double height(int row) const;

    int first_ = 0, last_ = 0;
    double defaultHeight_ = 15;
    double pageHeight_ = 0; // the printable height in sheet points, after scaling
    std::map<int, double> heights_;
};
