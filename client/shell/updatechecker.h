#pragma once
#include "httpfetcher.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The update server's side of the self-update: which update base to ask, the published version, the
// release notes, and the package with its detached signature. Each file is asked of the current base and,
// when that fails, once of the other base, which then stays the current one. The package is written to a
// file the caller provides and verified there before anyone opens it; nothing else is written to disc.
// Blocking (run it behind the wait dialog); never throws for network or server faults: every failed
// attempt is reported as a Vietnamese line to the line handler and to the daily log.
class UpdateChecker {
public:
    static constexpr const char* kVersionFile = "KVETH12.TXT";
    static constexpr const char* kNotesFile = "KVETHNEW12.RTF";
    static constexpr const char* kPackageFile = "KVETH12A.ZIP";
    static constexpr const char* kSignatureSuffix = ".sig";
    static constexpr std::uint64_t kMaxVersionBytes = 4096;
    static constexpr std::uint64_t kMaxNotesBytes = 16u << 20;
    static constexpr std::uint64_t kMaxPackageBytes = 1u << 30;
    static constexpr std::uint64_t kMaxSignatureBytes = 4096;
    // Port and folder of an update base that the setting names by its host only.

    enum class Status {
        Ok,
        Failed,     // not to be had from either base
        Terminated, // stopped through the progress handler
        Refused,    // fetched but unusable: a version text that is no version, a package that fails the check
    };
    struct Result {
        Status status = Status::Failed;
        std::string message; // why, when not Ok
        bool ok() const { return status == Status::Ok; }
    };

    using Draw = std::function<std::int64_t()>;
    using LineHandler = std::function<void(const std::string&)>;


    // Picks the first base at random: entry |draw()| modulo the number of bases.
    UpdateChecker(std::vector<std::string> bases, const Draw& draw, LineHandler lines = {});

    const std::string& currentBase() const { return current_; }
    void setProgressHandler(HttpFetcher::ProgressHandler handler) { fetcher_.setProgressHandler(handler); }

    // The first line of the version file, which must be a dotted version of one to four whole numbers.
    Result fetchPublishedVersion(std::string& version);
    // True when `published` is newer than `running` (CompareVersions gives 1).
    static bool isNewer(const std::string& published, const std::string& running);
    Result fetchReleaseNotes(std::string& notes);
    // Fetches the package into `file` (private to the caller) and its signature, and checks the signature
    // with the public key of the setting. A package that fails, or a missing or malformed key, is refused and
    // the file is removed; a key problem is found before anything is downloaded.
    Result fetchVerifiedPackage(const std::string& publicKeySetting, const std::filesystem::path& file);

private:
    using Attempt = std::function<HttpFetcher::Result(const std::string& url)>;
    Result fetchWithFallback(const std::string& fileName, const Attempt& attempt);
    Result fetchToString(const std::string& fileName, std::string& body, std::uint64_t maxBytes);
    void switchBase();
    void report(const std::string& line) const;

    std::vector<std::string> bases_;
    Draw draw_;
    std::string current_;
    HttpFetcher fetcher_;
    LineHandler lines_;
};
