#pragma once
#include "tktjson.h"

#include <filesystem>
#include <string>
#include <string_view>

class TktCipher;

// Turns the treasury XML that the export saved into the TKT offline tool's document: the sheet templates of
// the report model (circular 108, or circular 24 when the XML names no model) filled with the XML's cell
// values, the added detail rows and the header. The XML is read by a small tolerant scanner, so a damaged
// file still gives what could be found in it.
class TktXmlToJson {
public:
    struct Templates {
        TktJson sheets;     // sheet id -> row key -> row template
        TktJson sectionMap; // section element name (with a number in front) -> sheet id
        std::string version = "2.2.28";
    };

    static bool isCircular108(std::string_view xmlText);
    // With a template folder: its tmbctcth.json and mapXmlHeader.json whatever the model, and the version
    // from ../versionData.json; without one: the data files of the model.
    static Templates loadTemplates(bool circular108, const std::filesystem::path& templateFolder = {});
    // The document {fTtc, tabs, fError} of the XML text.
    static TktJson document(std::string_view xmlText, const Templates& templates);
    // kyBc-loaiBc-maDonvi-ngayLapBC.json from a finished header, with runs of "-" made one.
    static std::string fileName(const TktJson& header);
    // Where the file goes when the caller names no folder: data/<unit code> in the user's home folder.
    static std::filesystem::path defaultFolder(const TktJson& header);
};

// Reads xmlFile, writes the encrypted TKT file into outputFolder (made when missing; empty means the default
// folder) and returns the file's full name. An empty template folder means the shipped data files.
std::filesystem::path ConvertXmlToTktJson(const std::filesystem::path& xmlFile,
                                          const std::filesystem::path& outputFolder,
                                          const std::filesystem::path& templateFolder,
                                          const TktCipher& cipher);
