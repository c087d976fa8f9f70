#pragma once
// What the benches share: the small mode that ctest runs, the database a bench fills, the application server
// with a client logged on as the bench's accountant, and the timing helpers.
#include "applicationserver.h"
#include "appserverconnection.h"
#include "pgconnection.h"
#include "processdatafolder.h"
#include "statementname.h"
#include "testcluster.h"
#include "twzmultiqueryclient.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using BenchClock = std::chrono::steady_clock;

// How this bench process runs. Full: the sizes and rounds the bench's figures are for. Small (`--small` as
// the first argument; what ctest runs, so that a bench that stops working fails the suite): a few hundred
// rows and one round, in seconds. Either way the process writes into a data folder of its own. Made once,
// first thing in main(); a bench that fails a step returns non-zero from main() in both modes.
class BenchMode {
public:
    // Takes a first argument "--small" off `argv`, so that the bench reads its own arguments after it.
    BenchMode(int& argc, char** argv);
    ~BenchMode();
    BenchMode(const BenchMode&) = delete;
    BenchMode& operator=(const BenchMode&) = delete;

    static bool small();
    // `full` in full mode, `small` in small mode.
    template <typename T> static T pick(T full, T small) { return BenchMode::small() ? small : full; }
    // How many times a step is timed: `full`, or once in small mode.
    static int runs(int full) { return pick(full, 1); }
    // The process's own folder, for files a bench writes.
    static std::filesystem::path folder();

private:
    ProcessDataFolder data_;
};

// The program's database for one bench: in small mode a fresh copy of the test run's template on the suite's
// cluster (ZARED4_TEST_CLUSTER_FILE); in full mode a throwaway cluster of its own, so that nothing else the
// machine's tests do shares it. Dropped (or removed) when it goes.
class BenchDatabase {
public:
    explicit BenchDatabase(const std::string& prefix);
    ~BenchDatabase();
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;

    std::string superuserConninfo() const;
    std::string appConninfo() const; // as the application server's least-privilege role
    // A private folder for the bench's own files, removed with the database.
    const std::filesystem::path& scratch() const { return scratch_; }

private:
    std::unique_ptr<ThrowawayDatabase> own_;
    std::unique_ptr<TestDatabase> shared_;
    std::filesystem::path scratch_;
};

// The users every bench logs on with, in unit `unit` (which public.dmdv must hold): the unit's administrator,
// who grants the rights, and the accountant the bench runs as, who is not an administrator, so that the
// server checks every statement's rights as it does for the units' accountants.
inline constexpr const char* kBenchAdmin = "QT";
inline constexpr const char* kBenchUser = "KT";
inline constexpr const char* kBenchPassword = "x";
inline constexpr const char* kBenchPassPhrase = "bench";
void addBenchUsers(PgConnection& superuser, const std::string& unit);

// Logs `connection` on to the server at `port` as the bench's accountant of `unit`, after the administrator
// granted the rights the statements need (grantStatementRights) from the server's catalogue `catalogue`.
ServerMessages::SessionInfo
logOnWithRights(AppServerConnection& connection, std::uint16_t port, const std::string& unit,
                const std::vector<StatementName>& statements,
                const StatementCatalogue& catalogue = StatementCatalogue::instance());

// The application server on a bench database, in process, and a client logged on to it as the accountant of
// `unit` holding the rights that `statements` need. The server stops when it goes.
class ServedBench {
public:
    ServedBench(const BenchDatabase& database, const std::string& unit,
                const std::vector<StatementName>& statements);
    ~ServedBench();
    ServedBench(const ServedBench&) = delete;
    ServedBench& operator=(const ServedBench&) = delete;

    ApplicationServer server;
    AppServerConnection connection;
    TWzMultiQueryClient client;
};

// Minimum, median and maximum of several timings.
struct Spread {
    double min, median, max;
};

double msSince(BenchClock::time_point start);
double secondsSince(BenchClock::time_point start);
// The middle value (the mean of the two middle ones for an even count); raises for none.
double median(std::vector<double> values);
Spread spreadOf(std::vector<double> values);
// `work` timed `runs` times in ms; `setUp`, where given, runs untimed before each.
Spread timeMs(int runs, const std::function<void()>& work);
Spread timeMs(int runs, const std::function<void()>& setUp, const std::function<void()>& work);
double medianMs(int runs, const std::function<void()>& work);
double medianMs(int runs, const std::function<void()>& setUp, const std::function<void()>& work);
// "12,345" for counts in the benches' labels.
std::string thousands(long long count);
// /proc/loadavg's 1, 5 and 15 minute figures.
std::string loadAverage();
// Raises std::runtime_error with `what` unless `holds`: a step whose outcome is wrong fails the bench.
void expect(bool holds, const std::string& what);
