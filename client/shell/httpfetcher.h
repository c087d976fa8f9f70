#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// Fetches one HTTP or HTTPS address through libcurl, into memory or into a file, synchronously on the
// calling thread (run it behind the wait dialog). Other schemes are refused, also on redirects; a body
// larger than the caller's limit, a stalled transfer and a body cut short before its announced length all
// fail. Errors come back in the result as Vietnamese text; nothing is thrown for network failures.
class HttpFetcher {
public:
    enum class Status {
        Ok,          // the whole body arrived with status 200
        Failed,      // no answer, a broken transfer, or a body over the limit
        ServerError, // the server answered with an error status (404, 500, ...)
        Terminated,  // the progress handler asked to stop
    };

    struct Result {
        Status status = Status::Failed;
        long httpCode = 0;
        std::uint64_t bytes = 0;
        std::string error; // empty when Ok
        bool ok() const { return status == Status::Ok; }
    };

    struct Progress {
        std::uint64_t received = 0;
        std::uint64_t total = 0; // 0 while the server has not said
        double seconds = 0;
        double bytesPerSecond = 0;
    };
    // Called now and then during a transfer; returning false stops it (Status::Terminated).
    using ProgressHandler = std::function<bool(const Progress&)>;

    // Seconds without a byte after which a transfer counts as stalled.
    static constexpr long kStallSeconds = 30;
    static constexpr long kConnectSeconds = 10;

    void setProgressHandler(ProgressHandler handler) { progress_ = std::move(handler); }

    Result fetchToString(const std::string& url, std::string& body, std::uint64_t maxBytes) const;
    // Writes into `file`, replacing its content; the file holds a partial body after a failure.
    Result fetchToFile(const std::string& url, const std::filesystem::path& file,
                       std::uint64_t maxBytes) const;

    // True when a server answers the address at all, with any status; nothing is kept.
    static bool isReachable(const std::string& url);

private:
    using Sink = std::function<bool(const char*, std::size_t)>;
    Result fetch(const std::string& url, const Sink& sink, std::uint64_t maxBytes) const;

    ProgressHandler progress_;
};
