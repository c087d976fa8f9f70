#pragma once
#include "tktcellstore.h"
#include "tktrules.h"
#include "tktsheetsectionmap.h"

#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

// What one rule check found, for the export dialog: its log lines and the four results it keeps.
struct TktRuleCheckResult {
    int passed = 0;
    int skipped = 0;
    int lSoLoi = 0;           // failed "==" rules: balance errors
    int lSoCanhBao = 0;       // other failed rules: warnings
    std::string lCanhBaoText; // the warning lines, each ended by CR LF
    bool lXmlLoi = false;     // at least one balance error
    std::vector<std::string> log;
};

// Checks a treasury XML document in memory against the TKT tool's balance rules. It only reports; it changes
// nothing. A missing cell, an unmapped sheet or a malformed reference counts 0; sums wrap around in 64 bits.
class TktRuleCheck {
public:
    TktRuleCheck(const TktRules& rules, const SheetSectionMap& sections);

    TktRuleCheckResult KiemTraRule(const pugi::xml_node& document) const;
    TktRuleCheckResult KiemTraRule(const TktCellStore& cells) const;

    long long valueOf(const std::string& reference, const TktCellStore& cells) const;
    long long sumOf(const std::vector<TktRuleExpression::Term>& side, const TktCellStore& cells) const;

private:
    const TktRules& rules_;
    const SheetSectionMap& sections_;
};
