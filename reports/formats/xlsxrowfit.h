#pragma once
#include <QByteArray>
#include <QFont>

#include <pugixml.hpp>

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The heights rows of a sheet need for their texts, as Excel draws them: a wrapped text is measured in its
// cell's font over the cell's width (the merged width for a merged cell), any other breaks at its own line
// breaks only. Texts repeat down a listing, so each is measured once per style and width. User-interface
// thread (fonts are measured on the report measuring device).
class XlsxRowFit {
public:
    // `styles`: the workbook's xl/styles.xml; `worksheet`: the sheet's root, for its column widths.
    XlsxRowFit(const QByteArray& styles, pugi::xml_node worksheet);

    // The texts of cells of one style over one width.
    class Measure {
    public:
        // Points the text needs (UTF-8); 0 when it is empty.
        double Height(std::string_view text);

    private:
        friend class XlsxRowFit;
        QFont font_;
        bool wrap_ = false;
        double lineSpacing_ = 0; // dots
        double widthDots_ = 0;
        struct Hash {
            using is_transparent = void;
            std::size_t operator()(std::string_view text) const {
                return std::hash<std::string_view>{}(text);
            }
        };
        std::unordered_map<std::string, int, Hash, std::equal_to<>> lines_;
    };
    // Cells of style `style` over columns `first` to `last` (1-based). Stays valid as long as this object.
    Measure& For(unsigned style, int first, int last);
    // The row height as the sheet writes it: rounded to quarter points.
    static std::string HeightText(double points);
    // A column width in characters in points, as Excel draws it (7-pixel digits, 5 pixels of padding).
    static double WidthPoints(double characters);

private:
    struct Look {
        QFont font;
        bool wrap = false;
        double lineSpacing = 0;
    };
    std::vector<Look> looks_;
    std::map<int, double> widths_; // column -> characters
    double defaultWidth_ = 8.43;
    std::map<std::pair<unsigned, long long>, Measure> measures_;
};
