#pragma once
#include "statementname.h"
#include "tktrulecheck.h"
#include "treasuryxmlbuilder.h"
#include "twzkbmmemtable.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TktCipher;
class TreasuryLineCodes;

// The treasury export apart from its dialog: the checks of the boxes, the seven consolidations and their
// writers, the rule check and the TKT files. The dialog runs Build and WriteTktFiles on the wait's worker and
// everything that asks the user on its own thread; a server error ends Build before anything is saved.
class TreasuryExport {
public:
    enum class Box { Area, Chapter, Unit, ReportDate };
    struct Refusal {
        Box box;
        const char* message;
    };
    // The four checks in the dialog's order; the first that fails.
    static std::optional<Refusal> Check(const TreasuryHeader& header);

    enum class Writer { N0N1, B04, B04A, B05, C08 };
    struct Step {
        const char* log;
        StatementName fill;   // fills a temporary table
        StatementName select; // reads it back in the same request
        const char* dump;     // developer dump of the lines; null for none
        const char* section;
        Writer writer;
        int key;
    };
    static const std::vector<Step>& Steps();

    // How many consolidations run at the same time (the connection pool holds five).
    static constexpr int kParallelFetches = 3;

    using Log = std::function<void(const std::string& line)>;
    // Runs fill and select as one multi-query; the select's rows stay in `select`. Called from several
    // threads at once, each with its own tables.
    using Fetch = std::function<void(TWzKbmMemTable& fill, TWzKbmMemTable& select)>;
    struct Dump {
        std::string file;
        std::unique_ptr<TWzKbmMemTable> lines;
    };

    explicit TreasuryExport(const TreasuryLineCodes& codes);

    // The rules and sheet map of the check; the shipped tables when not set.
    const TktRules* Rules = nullptr;
    const SheetSectionMap* Sections = nullptr;

    // The document, the seven consolidations of the working unit's year and, when `check`, the rule check.
    // Every step's log line comes first, as the consolidations start.
    // With `keepDumps` the lines of the steps that have a dump are kept for DumpsToWrite.
    void Build(const TreasuryHeader& header, const std::string& unitCode, const Fetch& fetch, const Log& log,
               bool check, bool keepDumps);

    bool CheckRan() const { return checkRan_; }
    const TktRuleCheckResult& CheckResult() const { return check_; }
    TreasuryXmlBuilder& Builder() { return builder_; }
    std::vector<Dump>& DumpsToWrite() { return dumps_; }

    // The TKT offline file and the TKT-standard XML beside the saved XML; a failure is logged as a warning
    // and never raised. `cipher` gives the installation's TKT cipher.
    static void WriteTktFiles(const std::filesystem::path& xmlFile, const std::function<TktCipher()>& cipher,
                              const Log& log);

private:
    TreasuryXmlBuilder builder_;
    TktRuleCheckResult check_;
    bool checkRan_ = false;
    std::vector<Dump> dumps_;
};
