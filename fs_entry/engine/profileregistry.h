#pragma once
#include "statementprofile.h"

#include <deque>
#include <string_view>
#include <vector>

// The program's statement and settlement profiles, found by launcher name or by report code. Each entry
// folder adds its profiles at start-up, before its menu commands are bound (RegisterStatementCommands,
// RegisterSettlementCommands); adding a launcher that is already there changes nothing, so a folder may add
// its profiles more than once. Profiles stay where they are once added: pointers to them stay valid.
// User-interface thread only.
class ProfileRegistry {
public:
    // The program's one registry.
    static ProfileRegistry& Program();

    void Add(const std::vector<StatementProfile>& profiles);

    // Null when none.
    const StatementProfile* ByLauncher(std::string_view launcherName) const;
    // The first profile added that serves the code (its maBc or one of its other codes), the code trimmed and
    // taken in any case; null when none.
    const StatementProfile* ByReportCode(std::string_view reportCode) const;
    const std::deque<StatementProfile>& All() const { return profiles_; }

private:
    std::deque<StatementProfile> profiles_;
};
