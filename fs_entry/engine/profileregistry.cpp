/*
 * Keeps the program's profiles in one list and finds them by exact launcher name or by report
 * code.
 */
#include "profileregistry.h"

#include "asciitext.h"

#include <algorithm>
#include <cctype>

ProfileRegistry& ProfileRegistry::Program() {
    static ProfileRegistry registry;
    return registry;
}

void ProfileRegistry::Add(const std::vector<StatementProfile>& profiles) {
    // The check sees profiles added earlier in this loop, so a launcher repeated within `profiles`
    // is taken once.
    for (const auto& p : profiles)
        if (!ByLauncher(p.launcherName()))
            profiles_.push_back(p);
}

const StatementProfile* ProfileRegistry::ByLauncher(std::string_view launcherName) const {
    for (const auto& p : profiles_)
        if (p.launcherName() == launcherName)
            return &p;
    return nullptr;
}

const StatementProfile* ProfileRegistry::ByReportCode(std::string_view reportCode) const {
    // Only the argument is upper-cased, so a profile's own codes match only if they are kept in
    // upper case.
    std::string code = trimBlanks(reportCode);
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
    for (const auto& p : profiles_)
        if (p.maBc == code || std::find(p.otherCodes.begin(), p.otherCodes.end(), code) != p.otherCodes.end())
            return &p;
    return nullptr;
}
