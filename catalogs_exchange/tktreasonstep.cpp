/*
 * Decides when accepting a report needs a reason and turns the typed text into one, keeping no
 * state between calls.
 */
#include "tktreasonstep.h"

#include "tktrulecheck.h"
#include "tkttext.h"

bool TktReasonStep::needed(bool checkRan, const TktRuleCheckResult& result, bool developerMarker) {
    return checkRan && !result.lXmlLoi && result.lSoCanhBao > 0 && !developerMarker;
}

std::string TktReasonStep::warningsText(int warningCount, std::string_view warningLines) {
    return "Báo cáo có " + std::to_string(warningCount) + " cảnh báo:\r\n" + std::string(warningLines);
}

std::optional<std::string> TktReasonStep::reason(std::string_view typed) {
    // Trims only the ends, so line breaks inside a longer reason stay.
    std::string_view text = tkttext::trimmed(typed);
    if (text.empty())
        return std::nullopt;
    return std::string(text);
}
