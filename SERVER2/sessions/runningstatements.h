#pragma once
#include <libpq-fe.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// The database connections on which a session's requests run at this moment, so that the session's CANCEL
// can stop them (PQcancel). A request registers its connection for as long as it runs. Thread-safe.
class RunningStatements {
public:
    class Registration {
    public:
        // `cancel` belongs to the connection and outlives the registration.
        Registration(RunningStatements& owner, std::string token, PGcancel* cancel);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        RunningStatements& owner_;
        std::string token_;
        PGcancel* cancel_;
    };

    // Asks the database to stop every statement the session runs now; returns how many were asked.
    int cancel(const std::string& token);

private:
    std::mutex mutex_;
    std::unordered_map<std::string, std::vector<PGcancel*>> running_;
};
