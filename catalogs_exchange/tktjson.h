#pragma once
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// JSON values of the TKT documents and templates; objects keep their members in the order read or added.
using TktJson = nlohmann::ordered_json;

// The JSON value of `text`, members in the order written (a repeated member keeps its first place and its
// last value); nothing when the text is not JSON.
std::optional<TktJson> ParseJsonValue(std::string_view text);
// The JSON object of `text`; a JSON string holding an object's text is read once more. Anything else raises
// TktError "Không đọc được JSON: " + sourceName.
TktJson ParseJsonObject(std::string_view text, const std::string& sourceName);
TktJson LoadJsonFile(const std::filesystem::path& file);
// A JSON data file shipped with the program, named like its resource (TMBCTCTH_108 -> tkt/tmbctcth_108.json).
TktJson LoadJsonResource(const std::string& resourceName);
std::filesystem::path JsonResourceFile(const std::string& resourceName);
// A member as text: empty for a non-object, a missing member or null; a string's value; else its JSON text.
std::string JsonStr(const TktJson& object, std::string_view member);
// A value as text by the same rule: empty for null, a string's value, else its JSON text.
std::string JsonText(const TktJson& value);
TktJson CloneJson(const TktJson& value);
// Compact JSON text in which every character below 32 or above 127 is a \u escape (UTF-16 units), as the
// TKT tool writes it; invalid UTF-8 in a string becomes U+FFFD.
std::string TktJsonText(const TktJson& value);
