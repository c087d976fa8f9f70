/*
 * Pins down how JSON is read, turned into text, copied and loaded from files. Member order and
 * exact escapes matter here, so most checks compare the full text rather than parsed values.
 * Errors must arrive as TktError and name the source that the caller passed in.
 */
#include "tkterror.h"
#include "tktfile.h"
#include "tktjson.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

TEST(TktJson, ParseJsonObjectTakesObjectsAndQuotedObjectsOnly) {
    EXPECT_EQ(ParseJsonObject(R"({"b":1,"a":2})", "x").dump(), R"({"b":1,"a":2})");
    EXPECT_EQ(ParseJsonObject(R"("{\"a\":\"Hà Nội\"}")", "x").dump(), R"({"a":"Hà Nội"})");
    // A repeated member keeps its first position but takes its last value: a stays ahead of b and
    // ends as 4.
    EXPECT_EQ(ParseJsonObject(R"({"a":1,"b":{"c":[1,{"d":2,"d":3}]},"a":4})", "x").dump(),
              R"({"a":4,"b":{"c":[1,{"d":3}]}})");
    // A quoted text is unwrapped once only, so a quoted array and an object quoted twice are
    // refused like plain broken JSON.
    for (const char* text : {"[1,2]", "2", R"("plain text")", R"("[1]")", "{broken", "", R"("\"{}\"")"}) {
        try {
            ParseJsonObject(text, "resource:TMBCTCTH");
            ADD_FAILURE() << "accepted " << text;
        } catch (const TktError& error) {
            EXPECT_STREQ(error.what(), "Không đọc được JSON: resource:TMBCTCTH") << text;
        }
    }
}

TEST(TktJson, JsonStrGivesMembersAsText) {
    TktJson object = TktJson::parse(R"({"n":2,"z":null,"s":"Hà","t":true,"o":{"k":[1,"é"]},"f":1.5})");
    // A string comes out as it is, so "Hà" keeps its accent, while an object comes out as JSON
    // text with é escaped. Null and a missing member both give empty text.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"n", "2"},      {"z", ""},   {"s", "Hà"}, {"t", "true"}, {"o", R"({"k":[1,"\u00e9"]})"},
        {"missing", ""}, {"f", "1.5"}};
    for (const auto& [member, expected] : cases)
        EXPECT_EQ(JsonStr(object, member), expected) << member;
    // A value that is not an object has no members, and the lookup must give empty text instead of
    // throwing.
    EXPECT_EQ(JsonStr(TktJson::array({1}), "n"), "");
    EXPECT_EQ(JsonStr(TktJson(), "n"), "");
}

TEST(TktJson, TextEscapesEverythingOutsidePrintableAsciiAndKeepsOrder) {
    TktJson value = TktJson::object();
    value["z"] = "Tài sản\t\"A\"\\\n";
    value["a"] = "😀";
    value["m"] = TktJson::array({1, nullptr, false, "x"});
    value["bad"] = std::string("\xC3\x28");
    EXPECT_EQ(TktJsonText(value),
              R"({"z":"T\u00e0i s\u1ea3n\u0009\"A\"\\\u000a","a":"\ud83d\ude00","m":[1,null,false,"x"],)"
              R"("bad":"\ufffd("})");
    // Only the well-formed texts are compared after the round trip, since the replaced byte cannot
    // come back.
    TktJson back = TktJson::parse(TktJsonText(value));
    EXPECT_EQ(back["z"], value["z"]);
    EXPECT_EQ(back["a"], value["a"]);
}

TEST(TktJson, CloneIsIndependent) {
    TktJson original = TktJson::parse(R"({"row":{"n0":"0"}})");
    TktJson copy = CloneJson(original);
    copy["row"]["n0"] = "5";
    EXPECT_EQ(JsonStr(original["row"], "n0"), "0");
}

TEST(TktJson, FilesDropTheByteOrderMarkAndResourcesComeFromTheDataFolder) {
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zared4-tkt-json-" + std::to_string(getpid()) + ".json");
    TktFile::writeText(file, "\xEF\xBB\xBF{\"phienBan\":\"1.0\"}");
    EXPECT_EQ(JsonStr(LoadJsonFile(file), "phienBan"), "1.0");
    std::filesystem::remove(file);
    // The file has just been removed: a missing file must throw, not load as empty.
    EXPECT_THROW(LoadJsonFile(file), TktError);
    EXPECT_EQ(JsonStr(LoadJsonResource("VERSIONDATA"), "phienBan"), "2.2.28");
}
