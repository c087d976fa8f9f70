/*
 * Receives a unit's reports by calling the server step by step and telling the user through
 * ReceiveUi. run trims the code, reopens the catalogues and lets checkBlock settle the
 * classifications; the flag it returns opens the two settlement reports, while the other reports
 * do not depend on it. Reports with a code map of their own go through mapIfNeeded before their
 * codes are standardised and the report is fetched. Exceptions from the server or the wait end the
 * run, except those checkBlock catches itself.
 */
#include "receiverun.h"

#include <exception>
#include <vector>

namespace {

// Cuts blanks at both ends: " 012\r\n" gives "012", and a text of blanks alone gives an empty
// string, which run answers with NoUnit.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

const char* const kCancelB01qt =
    "Hủy bỏ nhận dữ liệu Báo cáo quyết toán kinh phí hoạt động (Mẫu B01/BCQT)...";
// Logged from two places: checkBlock when the classification map is cancelled, run when the item
// map is.
const char* const kCancelF0101qt =
    "Hủy bỏ nhận dữ liệu Báo cáo chi tiết chi từ nguồn NSNN và nguồn phí được khấu "
    "trừ, để lại (Mẫu F01-01/BCQT)...";

// A report received by one call behind a wait whose text repeats its log line (when it has one).
struct PlainStep {
    // A pointer to member, so the table can name a box of ReceiveChoice before any choice exists.
    bool ReceiveChoice::*box; // null: received on every run
    const char* logLine;      // null: no log line
    const char* waitText;
    ReceiveCall call;
};

} // namespace

ReceiveRun::Outcome ReceiveRun::run(const std::string& typedUnit, const ReceiveChoice& choice) {
    const std::string unit = trimmed(typedUnit);
    if (unit.empty())
        return Outcome::NoUnit;
    ui_.log("Đang lấy dữ liệu từ server...");
    bool classified = false;
    try {
        // Comes first because checkBlock may already open a mapping dialog, which picks from these
        // catalogues.
        server_.reopenCatalogues(unit);
        classified = checkBlock(unit);

        if (choice.trialBalance) {
            ui_.log("Đang nhận bảng cân đối tài khoản...");
            // A cancelled map skips this report alone; the run goes on and can still end as Done.
            if (mapIfNeeded(ReceiveMap::Accounts, unit)) {
                std::vector<ReceiveMerge> merges;
                // merges is filled inside the wait and read after it: log belongs to the
                // user-interface thread, and a failed wait throws before logMerges is reached.
                ui_.wait("Đang nhận bảng cân đối tài khoản...", [&] {
                    server_.call(ReceiveCall::StandardiseAccounts, unit);
                    merges = server_.call(ReceiveCall::TrialBalance, unit);
                });
                logMerges("Bảng cân đối tài khoản", merges);
            } else
                ui_.log("Hủy bỏ nhận dữ liệu Bảng cân đối tài khoản...");
        }

        static const std::vector<PlainStep> steps = {
            {&ReceiveChoice::b01tc, "Đang nhận Báo cáo tình hình tài chính (Mẫu B01/BCTC)...",
             "Đang nhận Báo cáo tình hình tài chính (Mẫu B01/BCTC)...", ReceiveCall::B01tc},
            {&ReceiveChoice::b02tc, "Đang nhận Báo cáo kết quả hoạt động (Mẫu B02/BCTC)...",
             "Đang nhận Báo cáo kết quả hoạt động (Mẫu B02/BCTC)...", ReceiveCall::B02tc},
            {&ReceiveChoice::b03atc, "Đang nhận Báo cáo lưu chuyển tiền tệ (B03a/BCTC)...",
             "Đang nhận Báo cáo lưu chuyển tiền tệ (B03a/BCTC)...", ReceiveCall::B03tc},
            {nullptr, nullptr, "Đang nhận Báo cáo lưu chuyển tiền tệ (B03b/BCTC)...", ReceiveCall::B03btc},
            {&ReceiveChoice::b04tc, "Đang nhận Thuyết minh báo cáo tài chính (Mẫu B04/BCTC)...",
             "Đang nhận Thuyết minh báo cáo tài chính (Mẫu B04/BCTC)...", ReceiveCall::B04tc},
            {nullptr, "Thuyết minh chi tiết số liệu tài sản kết cấu hạ tầng đơn vị (Mẫu B04a/BCTC)...",
             "Thuyết minh chi tiết số liệu tài sản kết cấu hạ tầng đơn vị (Mẫu B04a/BCTC)...",
             ReceiveCall::B04atc},
            {&ReceiveChoice::b05tc, "Báo cáo những thay đổi về tài sản thuần (Mẫu B05/BCTC)...",
             "Báo cáo những thay đổi về tài sản thuần (Mẫu B05/BCTC)...", ReceiveCall::B05tc},
        };
        for (const PlainStep& step : steps) {
            // The null test must come first, as a null member pointer cannot be applied to choice.
            if (step.box && !(choice.*step.box))
                continue;
            // The B03b row has no log line, so only its wait text shows.
            if (step.logLine)
                ui_.log(step.logLine);
            ui_.wait(step.waitText, [&] { server_.call(step.call, unit); });
        }

        if (classified && choice.b01qt) {
            const char* text = "Đang nhận Báo cáo quyết toán kinh phí hoạt động (Mẫu B01/BCQT)...";
            ui_.log(text);
            std::vector<ReceiveMerge> merges;
            ui_.wait(text, [&] { merges = server_.call(ReceiveCall::B01qt, unit); });
            logMerges("B01/BCQT", merges);
        }
        // Needs two maps: the classifications settled in checkBlock and the items asked for here,
        // whose choices must be written back before StandardiseItems.
        if (classified && choice.f0101qt) {
            ui_.log("Đang nhận Báo cáo chi tiết chi từ nguồn NSNN và nguồn phí được khấu trừ, để lại (Mẫu "
                    "F01-01/BCQT)...");
            if (mapIfNeeded(ReceiveMap::Items, unit)) {
                std::vector<ReceiveMerge> merges;
                ui_.wait("Báo cáo chi tiết chi từ nguồn NSNN và nguồn phí được khấu trừ, để lại (Mẫu "
                         "F01-01/BCQT...",
                         [&] {
                             server_.call(ReceiveCall::StandardiseItems, unit);
                             merges = server_.call(ReceiveCall::F0101qt, unit);
                         });
                logMerges("F01-01/BCQT", merges);
            } else
                ui_.log(kCancelF0101qt);
        }
    } catch (const std::exception& e) {
        // No call here takes back the reports already received.
        ui_.log(std::string("Lỗi: ") + e.what());
        return Outcome::Stopped;
    }
    ui_.log("Đã thực hiện xong!");
    return Outcome::Done;
}

bool ReceiveRun::checkBlock(const std::string& unit) {
    // Its errors are shown and passed over; the flag tells whether the settlement reports may follow.
    bool classified = false;
    try {
        ui_.log("Đang kiểm tra danh mục chuẩn...");
        server_.call(ReceiveCall::CheckAccounts, unit);
        server_.call(ReceiveCall::CheckClassifications, unit);
        const bool needsUser = server_.openMap(ReceiveMap::Classifications, unit);
        // Earned once openMap returns without an exception; after that only a cancelled dialog
        // takes it back. After an error in the calls before, it stays false and run skips both
        // settlement reports.
        classified = true;
        if (needsUser) {
            if (ui_.editMap(ReceiveMap::Classifications))
                server_.resolveMap(ReceiveMap::Classifications);
            else
                classified = false;
        }
        if (classified) {
            server_.call(ReceiveCall::StandardiseClassifications, unit);
        } else {
            ui_.log(kCancelB01qt);
            ui_.log(kCancelF0101qt);
        }
        server_.call(ReceiveCall::CheckItems, unit);
    } catch (const std::exception& e) {
        ui_.showError(e.what());
    }
    return classified;
}

void ReceiveRun::logMerges(const char* report, const std::vector<ReceiveMerge>& merges) {
    struct Kind {
        const char* code;
        const char* name;
    };
    static const Kind kinds[] = {
        {"TK", "tài khoản"}, {"LK", "loại khoản"}, {"MUC", "mục"}, {"TIEUMUC", "tiểu mục"}};
    // An unknown kind keeps its code as its name. With kind "TK", originals "1111, 1112" and
    // standard "111" the line ends "tài khoản 1111, 1112 của đơn vị được cộng vào tài khoản chuẩn
    // 111".
    for (const ReceiveMerge& merge : merges) {
        std::string name = merge.kind;
        for (const Kind& kind : kinds)
            if (merge.kind == kind.code)
                name = kind.name;
        ui_.log(std::string(report) + ": " + name + " " + merge.originals + " của đơn vị được cộng vào " +
                name + " chuẩn " + merge.standard);
    }
}

bool ReceiveRun::mapIfNeeded(ReceiveMap map, const std::string& unit) {
    // True means the caller may standardise, whether the set asked nothing or the user's choices
    // have just been written back.
    if (!server_.openMap(map, unit))
        return true;
    if (!ui_.editMap(map))
        return false;
    server_.resolveMap(map);
    return true;
}
