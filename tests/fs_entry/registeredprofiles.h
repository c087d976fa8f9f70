/*
 * Both lookups go through RegisteredProfiles(), which adds the statement profiles to the
 * program-wide registry before each search, so callers need no registration step of their own.
 */
#pragma once
#include "bctcprofiles.h"
#include "profileregistry.h"

#include <string_view>

// The statement profiles as the program registers them at start-up.
inline ProfileRegistry& RegisteredProfiles() {
    AddStatementProfiles(ProfileRegistry::Program());
    return ProfileRegistry::Program();
}
inline const StatementProfile* ProfileOfCode(std::string_view reportCode) {
    return RegisteredProfiles().ByReportCode(reportCode);
}
inline const StatementProfile* ProfileOfLauncher(std::string_view launcherName) {
    return RegisteredProfiles().ByLauncher(launcherName);
}
