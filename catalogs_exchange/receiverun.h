#pragma once
#include <functional>
#include <string>
#include <vector>

// The server functions a receiving run calls, in the order the run may call them.
enum class ReceiveCall {
    CheckAccounts,
    CheckClassifications,
    StandardiseClassifications,
    CheckItems,
    StandardiseAccounts,
    TrialBalance,
    B01tc,
    B02tc,
    B03tc,
    B03btc,
    B04tc,
    B04atc,
    B05tc,
    B01qt,
    StandardiseItems,
    F0101qt,
};

// The three map sets of a sending unit.
enum class ReceiveMap { Classifications, Accounts, Items };

// Codes of the sending unit that one receipt summed on one standard code.
struct ReceiveMerge {
    std::string kind;      // "TK" account, "LK" classification, "MUC" item, "TIEUMUC" sub-item
    std::string standard;  // the standard code they were summed on
    std::string originals; // the unit's codes, ", " between them
};

// The server side of a run. Every member throws std::exception carrying the user's text on failure.
class ReceiveServer {
public:
    virtual ~ReceiveServer() = default;
    // Reopens the catalogues the mapping dialogs pick from.
    virtual void reopenCatalogues(const std::string& unit) = 0;
    // The trial balance, B01/BCQT and F01-01/BCQT receipts answer the codes they summed; other calls none.
    virtual std::vector<ReceiveMerge> call(ReceiveCall call, const std::string& unit) = 0;
    // Opens the unit's map set of the working year; true when its first row asks the user to map.
    virtual bool openMap(ReceiveMap map, const std::string& unit) = 0;
    // Writes the user's choices in the open map set back.
    virtual void resolveMap(ReceiveMap map) = 0;
};

// The user's side of a run; every member runs on the user-interface thread.
class ReceiveUi {
public:
    virtual ~ReceiveUi() = default;
    virtual void log(const std::string& line) = 0;
    // The mapping dialog over the open map set: true for OK, false for Cancel.
    virtual bool editMap(ReceiveMap map) = 0;
    // A plain message with an error's text (the run goes on).
    virtual void showError(const std::string& text) = 0;
    // Runs work behind the wait form with the given text; throws when it failed (already shown to the user).
    virtual void wait(const std::string& text, const std::function<void()>& work) = 0;
};

// Which reports a run receives (the form's eight boxes); B03b and B04a are received on every run.
struct ReceiveChoice {
    bool trialBalance = true;
    bool b01tc = true;
    bool b02tc = true;
    bool b03atc = true;
    bool b04tc = true;
    bool b05tc = true;
    bool b01qt = true;
    bool f0101qt = true;
};

// One receiving run of a sending unit's reports: the check block, whose errors are shown and passed over,
// then the receive steps in order, each behind a wait, stopping at the first error with "Lỗi: …" in the log.
class ReceiveRun {
public:
    enum class Outcome { NoUnit, Stopped, Done };

    ReceiveRun(ReceiveServer& server, ReceiveUi& ui) : server_(server), ui_(ui) {}

    // unit is the sending unit's code as typed; it is trimmed here. NoUnit calls nothing.
    Outcome run(const std::string& unit, const ReceiveChoice& choice);

private:
    bool checkBlock(const std::string& unit);
    // One log line per standard code on which the receipt of `report` summed several of the unit's codes.
    void logMerges(const char* report, const std::vector<ReceiveMerge>& merges);
    // The map set's dialog when the set asks for it; false when the user cancelled.
    bool mapIfNeeded(ReceiveMap map, const std::string& unit);

    ReceiveServer& server_;
    ReceiveUi& ui_;
};
