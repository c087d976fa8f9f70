/*
 * Turns a JSON rule table into parsed rules, either from a given file or from the shipped data.
 * load() stops with TktError at the first entry of the wrong shape but only logs grammar problems,
 * so such a rule stays in the table. add() does the parsing and gathers the problems.
 */
#include "tktrules.h"

#include "dailylog.h"
#include "tktdatafolder.h"
#include "tkterror.h"
#include "tktfile.h"
#include "tktjson.h"

TktRules TktRules::load(const std::filesystem::path& file) {
    std::optional<TktJson> parsed = ParseJsonValue(TktFile::readText(file));
    if (!parsed || !parsed->is_array())
        throw TktError("Tệp quy tắc " + file.string() +
                       " không phải mảng JSON các cặp [biểu thức, diễn giải]");
    const TktJson& table = *parsed;
    TktRules rules;
    for (size_t i = 0; i < table.size(); ++i) {
        const TktJson& entry = table[i];
        // The array and empty tests must come before entry[0] is read.
        if (!entry.is_array() || entry.empty() || entry.size() > 2 || !entry[0].is_string() ||
            (entry.size() == 2 && !entry[1].is_string()))
            throw TktError("Tệp quy tắc " + file.string() + ": phần tử thứ " + std::to_string(i + 1) +
                           " không phải cặp [biểu thức, diễn giải]");
        rules.add(entry[0].get<std::string>(),
                  entry.size() == 2 ? entry[1].get<std::string>() : std::string());
    }
    for (const std::string& problem : rules.problems())
        WriteLog("Tệp quy tắc " + file.string() + ": " + problem);
    return rules;
}

const TktRules& TktRules::shipped() {
    // If load() throws, the static stays unset and the next call tries again.
    static const TktRules rules = load(TktDataFolder::file("tktrules.json"));
    return rules;
}

void TktRules::add(std::string expression, std::string description) {
    TktRuleExpression parsed(expression);
    // Runs before the push, so size() + 1 is this rule's number counted from 1, and before
    // expression is moved away.
    for (const std::string& problem : parsed.problems())
        problems_.push_back("Quy tắc " + std::to_string(rules_.size() + 1) + " (" + expression +
                            "): " + problem);
    rules_.push_back(Rule{std::move(expression), std::move(description), std::move(parsed)});
}
