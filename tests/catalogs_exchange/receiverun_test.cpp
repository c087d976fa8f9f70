/*
 * Runs ReceiveRun against fakes kept in memory and checks the order of its calls, its outcome and
 * its log, with no database or window. One Fakes object plays both the server and the user
 * interface, so calls to either side land in a single trace in the order they happened. A test
 * first sets which maps need the user, which are cancelled, which event fails and what the
 * receipts summed, then calls run() and compares the trace and the texts.
 */
#include "receiverun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// Indexed by the enum's number, so the names must follow the order in which ReceiveCall declares
// its values. A value added there needs its name at the same place here, or traces would show the
// wrong word.
const char* callName(ReceiveCall call) {
    static const char* const names[] = {"chktk", "chklk", "chuanlk",  "chkmuc", "chuantk", "cdtk",
                                        "b01tc", "b02tc", "b03tc",    "b03btc", "b04tc",   "b04atc",
                                        "b05tc", "b01qt", "chuanmuc", "f0101qt"};
    return names[static_cast<int>(call)];
}
// Depends on the order of ReceiveMap in the same way. These words are also the ones that
// `needsUser` and `cancels` hold.
const char* mapName(ReceiveMap map) {
    static const char* const names[] = {"lk", "tk", "muc"};
    return names[static_cast<int>(map)];
}

// Records every server call and dialog as one word of `trace`; the event named `failOn` throws "hỏng".
struct Fakes : ReceiveServer, ReceiveUi {
    // Writes the event down before throwing, so a failing step still appears in the trace. An
    // empty `failOn` matches no event.
    void record(const std::string& event) {
        trace += (trace.empty() ? "" : " ") + event;
        if (event == failOn)
            throw std::runtime_error("hỏng");
    }
    // Leaves no word in the trace; it just checks that the unit arrives without the blanks that
    // run() was given around it.
    void reopenCatalogues(const std::string& unit) override { EXPECT_EQ(unit, "DV1"); }
    std::vector<ReceiveMerge> call(ReceiveCall call, const std::string& unit) override {
        EXPECT_EQ(unit, "DV1");
        record(callName(call));
        // A call with no prepared merges answers an empty list, as a receipt that summed nothing
        // would.
        auto found = merges.find(call);
        return found == merges.end() ? std::vector<ReceiveMerge>{} : found->second;
    }
    bool openMap(ReceiveMap map, const std::string&) override {
        record(std::string("open-") + mapName(map));
        // True sends the run to the edit dialog and then to saving; with false it goes straight on
        // to standardising.
        return needsUser.count(mapName(map)) > 0;
    }
    void resolveMap(ReceiveMap map) override { record(std::string("save-") + mapName(map)); }
    void log(const std::string& line) override { lines.push_back(line); }
    bool editMap(ReceiveMap map) override {
        record(std::string("edit-") + mapName(map));
        // False means that the user cancelled, after which the map must not be saved.
        return !cancels.count(mapName(map));
    }
    void showError(const std::string& text) override { shown.push_back(text); }
    void wait(const std::string& text, const std::function<void()>& work) override {
        waits.push_back(text);
        // Runs the work at once on the same thread and catches nothing, so an error thrown by a
        // step reaches ReceiveRun.
        work();
    }
    // True for exactly one occurrence, so a line logged twice fails just like a missing one.
    bool logged(const std::string& line) const { return std::count(lines.begin(), lines.end(), line) == 1; }

    std::set<std::string> needsUser, cancels;
    std::map<ReceiveCall, std::vector<ReceiveMerge>> merges;
    std::string failOn, trace;
    std::vector<std::string> lines, shown, waits;
};

const std::string kChecks = "chktk chklk open-lk chuanlk chkmuc";
const std::string kStatements = "b01tc b02tc b03tc b03btc b04tc b04atc b05tc";
// The full trace when no map needs the user: the account map is handled before the trial balance,
// and the item map just before F01-01, its one user.
const std::string kAll =
    kChecks + " open-tk chuantk cdtk " + kStatements + " b01qt open-muc chuanmuc f0101qt";
const char* const kCancelB01qt =
    "Hủy bỏ nhận dữ liệu Báo cáo quyết toán kinh phí hoạt động (Mẫu B01/BCQT)...";
const char* const kCancelF0101qt = "Hủy bỏ nhận dữ liệu Báo cáo chi tiết chi từ nguồn NSNN và nguồn phí được "
                                   "khấu trừ, để lại (Mẫu F01-01/BCQT)...";

struct Scenario {
    const char* name;
    std::set<std::string> needsUser, cancels;
    std::string failOn;
    // False clears all eight choices. b03btc and b04atc are still called then, as no choice
    // governs them.
    bool ticked;
    std::string trace;
    ReceiveRun::Outcome outcome;
    std::vector<std::string> logged; // lines the log must hold
    bool errorShown = false;
};

TEST(ReceiveRunTest, Scenarios) {
    using O = ReceiveRun::Outcome;
    // A cancelled map skips the reports that depend on it: accounts drop the trial balance, items
    // drop F01-01, classifications drop both settlement reports. Errors differ by place. In the
    // classification stage the error is shown and the run goes on, and the settlement reports are
    // left out if the failure came before the map was opened, but received if it came while
    // saving. In the later failures tested here the run stops and logs the error.
    const std::vector<Scenario> scenarios = {
        {"empty map sets", {}, {}, "", true, kAll, O::Done, {"Đã thực hiện xong!"}},
        {"no boxes ticked",
         {},
         {},
         "",
         false,
         kChecks + " b03btc b04atc",
         O::Done,
         {"Thuyết minh chi tiết số liệu tài sản kết cấu hạ tầng đơn vị (Mẫu B04a/BCTC)...",
          "Đã thực hiện xong!"}},
        {"every set mapped",
         {"lk", "tk", "muc"},
         {},
         "",
         true,
         "chktk chklk open-lk edit-lk save-lk chuanlk chkmuc open-tk edit-tk save-tk chuantk cdtk " +
             kStatements + " b01qt open-muc edit-muc save-muc chuanmuc f0101qt",
         O::Done,
         {}},
        {"classifications cancelled",
         {"lk", "muc"},
         {"lk"},
         "",
         true,
         "chktk chklk open-lk edit-lk chkmuc open-tk chuantk cdtk " + kStatements,
         O::Done,
         {kCancelB01qt, kCancelF0101qt, "Đã thực hiện xong!"}},
        {"accounts cancelled",
         {"tk"},
         {"tk"},
         "",
         true,
         kChecks + " open-tk edit-tk " + kStatements + " b01qt open-muc chuanmuc f0101qt",
         O::Done,
         {"Hủy bỏ nhận dữ liệu Bảng cân đối tài khoản..."}},
        {"items cancelled",
         {"muc"},
         {"muc"},
         "",
         true,
         kChecks + " open-tk chuantk cdtk " + kStatements + " b01qt open-muc edit-muc",
         O::Done,
         {kCancelF0101qt, "Đã thực hiện xong!"}},
        {"error in a receive step",
         {},
         {},
         "b02tc",
         true,
         kChecks + " open-tk chuantk cdtk b01tc b02tc",
         O::Stopped,
         {"Lỗi: hỏng"}},
        {"error writing the account set",
         {"tk"},
         {},
         "save-tk",
         true,
         kChecks + " open-tk edit-tk save-tk",
         O::Stopped,
         {"Lỗi: hỏng"}},
        {"error before the classification set opened",
         {},
         {},
         "chklk",
         true,
         "chktk chklk open-tk chuantk cdtk " + kStatements,
         O::Done,
         {"Đã thực hiện xong!"},
         true},
        {"error writing the classification set",
         {"lk"},
         {},
         "save-lk",
         true,
         "chktk chklk open-lk edit-lk save-lk open-tk chuantk cdtk " + kStatements +
             " b01qt open-muc chuanmuc f0101qt",
         O::Done,
         {"Đã thực hiện xong!"},
         true},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // New for each scenario, so no trace or log carries over.
        Fakes fakes;
        fakes.needsUser = s.needsUser;
        fakes.cancels = s.cancels;
        fakes.failOn = s.failOn;
        // Left as it is, a default choice receives everything, which the scenarios with ticked
        // boxes rely on.
        ReceiveChoice choice;
        if (!s.ticked)
            choice = {false, false, false, false, false, false, false, false};
        // The blanks around the unit must be trimmed; the fakes compare it with plain DV1.
        EXPECT_EQ(ReceiveRun(fakes, fakes).run(" DV1 ", choice), s.outcome);
        EXPECT_EQ(fakes.trace, s.trace);
        for (const auto& line : s.logged)
            EXPECT_TRUE(fakes.logged(line)) << line;
        EXPECT_EQ(fakes.shown.size(), s.errorShown ? 1u : 0u);
        if (s.outcome == O::Stopped) {
            // A stopped run must not report that it has finished.
            EXPECT_FALSE(fakes.logged("Đã thực hiện xong!"));
        }
        const bool cancelsLogged = fakes.logged(kCancelB01qt);
        EXPECT_EQ(cancelsLogged, s.cancels.count("lk") > 0); // an error is no cancellation
    }
}

TEST(ReceiveRunTest, NoBoxTickedLogsOnlyTheB04aReportLine) {
    Fakes fakes;
    EXPECT_EQ(ReceiveRun(fakes, fakes).run("DV1", {false, false, false, false, false, false, false, false}),
              ReceiveRun::Outcome::Done);
    EXPECT_EQ(fakes.lines,
              (std::vector<std::string>{
                  "Đang lấy dữ liệu từ server...", "Đang kiểm tra danh mục chuẩn...",
                  "Thuyết minh chi tiết số liệu tài sản kết cấu hạ tầng đơn vị (Mẫu B04a/BCTC)...",
                  "Đã thực hiện xong!"}));
    // Two receipts still ran, each with its waiting text, though the log above holds a line for
    // just the second.
    EXPECT_EQ(fakes.waits,
              (std::vector<std::string>{
                  "Đang nhận Báo cáo lưu chuyển tiền tệ (B03b/BCTC)...",
                  "Thuyết minh chi tiết số liệu tài sản kết cấu hạ tầng đơn vị (Mẫu B04a/BCTC)..."}));
}

TEST(ReceiveRunTest, TheLogNamesTheCodesEachReceiptSummed) {
    Fakes fakes;
    fakes.merges[ReceiveCall::TrialBalance] = {{"TK", "111", "1111, 1112"}};
    fakes.merges[ReceiveCall::B01qt] = {{"LK", "070071", "070071, LK9"}};
    // Two merges from one receipt must give two log lines, each with the wording for its kind.
    fakes.merges[ReceiveCall::F0101qt] = {{"MUC", "6000", "6000, M60"}, {"TIEUMUC", "6001", "6001, X1"}};
    ASSERT_EQ(ReceiveRun(fakes, fakes).run("DV1", {}), ReceiveRun::Outcome::Done);
    const std::vector<std::string> expected = {
        "Bảng cân đối tài khoản: tài khoản 1111, 1112 của đơn vị được cộng vào tài khoản chuẩn 111",
        "B01/BCQT: loại khoản 070071, LK9 của đơn vị được cộng vào loại khoản chuẩn 070071",
        "F01-01/BCQT: mục 6000, M60 của đơn vị được cộng vào mục chuẩn 6000",
        "F01-01/BCQT: tiểu mục 6001, X1 của đơn vị được cộng vào tiểu mục chuẩn 6001",
    };
    for (const auto& line : expected)
        EXPECT_TRUE(fakes.logged(line)) << line;
    // Each after its own report's wait, before the next report's line.
    const auto at = [&](const std::string& line) {
        // Gives the position of a line in the log, so that two positions can be compared. The loop
        // above has already made sure that the expected lines are present.
        return std::find(fakes.lines.begin(), fakes.lines.end(), line) - fakes.lines.begin();
    };
    EXPECT_LT(at(expected[0]), at("Đang nhận Báo cáo tình hình tài chính (Mẫu B01/BCTC)..."));
    EXPECT_LT(at(expected[3]), at("Đã thực hiện xong!"));
}

TEST(ReceiveRunTest, AnEmptyUnitCallsNothing) {
    Fakes fakes;
    // Blanks alone count as no unit. The run must end before it touches the server, the dialogs or
    // the log.
    EXPECT_EQ(ReceiveRun(fakes, fakes).run("   ", {}), ReceiveRun::Outcome::NoUnit);
    EXPECT_TRUE(fakes.trace.empty());
    EXPECT_TRUE(fakes.lines.empty());
}

} // namespace
