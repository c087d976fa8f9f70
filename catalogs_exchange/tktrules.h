#pragma once
#include "tktruleexpression.h"

#include <filesystem>
#include <string>
#include <vector>

// The TKT tool's balance rules for circular 108, in table order: a JSON array of [expression, description]
// pairs (data/tkt/tktrules.json). Any number of rules is accepted. What the rule grammar would pass over
// silently is listed in problems() and written to the daily log when the table is loaded.
class TktRules {
public:
    struct Rule {
        std::string expression;
        std::string description;
        TktRuleExpression parsed;
    };

    // Raises TktError for a file that cannot be read or is not such an array.
    static TktRules load(const std::filesystem::path& file);
    // The table shipped with the program, loaded once.
    static const TktRules& shipped();

    TktRules() = default;
    void add(std::string expression, std::string description);
    const std::vector<Rule>& rules() const { return rules_; }
    size_t size() const { return rules_.size(); }
    // "Quy tắc <n> (<expression>): <what>" lines.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    std::vector<Rule> rules_;
    std::vector<std::string> problems_;
};
