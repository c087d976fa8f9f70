#pragma once
#include <optional>
#include <string>
#include <string_view>

struct TktRuleCheckResult;

// The rules of the reason step, apart from any window: when the export must ask for a reason for accepting a
// report with warnings, what the warning box shows, and which typed text counts as a reason.
class TktReasonStep {
public:
    static constexpr const char* kBlankReasonMessage = "Phải nhập lý do chấp nhận báo cáo mới được kết xuất";

    // Asked only after a check that found warnings and no balance error, and never in developer mode.
    static bool needed(bool checkRan, const TktRuleCheckResult& result, bool developerMarker);
    // "Báo cáo có <n> cảnh báo:" CR LF and the warning lines.
    static std::string warningsText(int warningCount, std::string_view warningLines);
    // The trimmed reason; nothing when only blanks were typed.
    static std::optional<std::string> reason(std::string_view typed);
};
