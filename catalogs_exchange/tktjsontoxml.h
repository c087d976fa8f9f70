#pragma once
#include "tktjson.h"

#include <filesystem>
#include <string>
#include <string_view>

class TktCipher;

// Writes a TKT document again as XML in the layout the TKT tool itself produces: the sections and elements
// in the order of the model's section template, values from the document's sheets, added detail rows in ROWS
// blocks. Written as text line by line (LF line ends, UTF-8 without byte-order mark, no declaration).
class TktJsonToXml {
public:
    // The document {fTtc, tabs, ...} held by a TKT file's text: the Base64 line itself, or a JSON object
    // whose member "data" holds that line.
    static TktJson decryptDocument(std::string_view fileText, const TktCipher& cipher);
    // TKTTEMPLATE_108 for circular 108, TKTTEMPLATE otherwise.
    static TktJson sectionTemplate(bool circular108);
    static bool isCircular108(const TktJson& document);
    static std::string xmlText(const TktJson& document, const TktJson& sectionTemplate);
    // The order of ROWS keys: keys of digits only first, by value; then the others by their bytes.
    // A strict weak order; keys of equal value keep their document order when sorted stably.
    static bool rowKeyLess(std::string_view a, std::string_view b);
    static std::string escaped(std::string_view text);
};

// Reads and decrypts tktFile and writes its XML to xmlFile (when empty, tktFile with the extension ".XML");
// returns the name written.
std::filesystem::path ConvertTktJsonToXml(const std::filesystem::path& tktFile,
                                          const std::filesystem::path& xmlFile, const TktCipher& cipher);
