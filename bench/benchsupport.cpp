/*
 * Groundwork for the benchmarks: chooses a database, serves it in-process, logs a user on with the
 * rights his statements need, and times work. A BenchMode has to be built first, because
 * BenchDatabase reads the mode it sets and, in small mode, puts its scratch folder under its data
 * folder. ServedBench starts a server over such a database and leaves its client connected and
 * logged on. The timing functions all end in spreadOf, from which medianMs takes the middle value.
 */
#include "benchsupport.h"

#include "passwordhasher.h"
#include "statementrights.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

// Null while no BenchMode is alive; it lets the static folder() reach the living one.
const BenchMode* current = nullptr;
bool smallMode = false;

ApplicationServerOptions servedOptions(const BenchDatabase& database) {
    ApplicationServerOptions o;
    // Port 0 lets the system choose a free port; callers read the real one from server.port().
    o.port = 0;
    o.passPhrase = kBenchPassPhrase;
    o.databaseConninfo = database.appConninfo();
    return o;
}

} // namespace

BenchMode::BenchMode(int& argc, char** argv) : data_("zared4-bench-") {
    if (current)
        throw std::logic_error("one BenchMode a process");
    current = this;
    if (argc > 1 && std::strcmp(argv[1], "--small") == 0) {
        smallMode = true;
        // Closes the gap left by the flag and moves the terminating null too: {prog, --small, x,
        // null} with argc 3 becomes {prog, x, null} with argc 2.
        std::copy(argv + 2, argv + argc + 1, argv + 1);
        --argc;
    }
}

BenchMode::~BenchMode() {
    current = nullptr;
}

bool BenchMode::small() {
    return smallMode;
}

std::filesystem::path BenchMode::folder() {
    if (!current)
        throw std::logic_error("no BenchMode");
    return current->data_.root();
}

BenchDatabase::BenchDatabase(const std::string& prefix) {
    // Exactly one of shared_ and own_ is set here for the object's whole life; the conninfo
    // methods and the destructor tell the two cases apart by shared_.
    if (BenchMode::small()) {
        shared_ = std::make_unique<TestDatabase>();
        scratch_ = BenchMode::folder() / shared_->name();
        std::filesystem::create_directories(scratch_);
    } else {
        own_ = std::make_unique<ThrowawayDatabase>(prefix);
        scratch_ = own_->root();
    }
}

BenchDatabase::~BenchDatabase() {
    // Only the folder made in small mode is removed here; otherwise scratch_ is the root of own_.
    // The error code keeps a failed removal from throwing out of the destructor.
    if (shared_) {
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }
}

std::string BenchDatabase::superuserConninfo() const {
    return shared_ ? shared_->superuserConninfo() : own_->superuserConninfo();
}

std::string BenchDatabase::appConninfo() const {
    return shared_ ? shared_->appConninfo() : own_->appConninfo();
}

void addBenchUsers(PgConnection& superuser, const std::string& unit) {
    // Both users share one password, hashed once as $4; only the first has useradmin set.
    superuser.exec("INSERT INTO kveth.users(ma_dv2, username, ho_ten, useradmin, pwhash) VALUES ($1, $2, "
                   "'Quản Trị', 1, $4), ($1, $3, 'Kế Toán', 0, $4)",
                   {unit, kBenchAdmin, kBenchUser, PasswordHasher::hash(kBenchPassword)});
}

ServerMessages::SessionInfo logOnWithRights(AppServerConnection& connection, std::uint16_t port,
                                            const std::string& unit,
                                            const std::vector<StatementName>& statements,
                                            const StatementCatalogue& catalogue) {
    const ServerEndpoint endpoint{"127.0.0.1", port, kBenchPassPhrase};
    {
        // The administrator's connection lives only in this block: the rights are granted and he
        // is logged out before the measured user logs on.
        AppServerConnection admin;
        admin.connect(endpoint);
        admin.logon(unit, kBenchAdmin, kBenchPassword);
        grantStatementRights(admin, kBenchUser, statements, catalogue);
        admin.logout();
    }
    connection.connect(endpoint);
    return connection.logon(unit, kBenchUser, kBenchPassword);
}

ServedBench::ServedBench(const BenchDatabase& database, const std::string& unit,
                         const std::vector<StatementName>& statements)
    : server(servedOptions(database)) {
    // The port is chosen by the system, so the server has to be started before its port is read
    // for the log-on.
    server.start();
    logOnWithRights(connection, server.port(), unit, statements);
    client.Client = &connection;
}

ServedBench::~ServedBench() {
    // Runs before the members are destroyed, so the server stops while connection and client still
    // exist.
    server.stop();
}

double msSince(BenchClock::time_point start) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

double secondsSince(BenchClock::time_point start) {
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty())
        throw std::logic_error("median of nothing");
    // Sorts its own copy, so the caller's order stays. 4, 1, 3 gives 3; 4, 1, 3, 2 gives (2 + 3) /
    // 2 = 2.5.
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Spread spreadOf(std::vector<double> values) {
    // median comes first because it throws on an empty list, for which low and high below could
    // not be dereferenced.
    const double middle = median(values);
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return {*low, middle, *high};
}

Spread timeMs(int runs, const std::function<void()>& work) {
    return timeMs(
        runs, [] {}, work);
}

Spread timeMs(int runs, const std::function<void()>& setUp, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        // Runs before the clock starts, so its cost stays out of the times. With runs at 0 nothing
        // is measured and median throws.
        setUp();
        const auto start = BenchClock::now();
        work();
        times.push_back(msSince(start));
    }
    return spreadOf(std::move(times));
}

double medianMs(int runs, const std::function<void()>& work) {
    return timeMs(runs, work).median;
}

double medianMs(int runs, const std::function<void()>& setUp, const std::function<void()>& work) {
    return timeMs(runs, setUp, work).median;
}

std::string thousands(long long count) {
    std::string digits = std::to_string(count < 0 ? -count : count);
    // Works from the right, so that an inserted comma does not shift the places still to come:
    // 1234567 gets commas at 4 and then 1, giving 1,234,567. The sign is added last and never
    // counts as a digit.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return count < 0 ? "-" + digits : digits;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    // If the file cannot be read, the three texts stay empty and the result is two spaces.
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void expect(bool holds, const std::string& what) {
    // An exception, unlike assert, also checks in builds with NDEBUG.
    if (!holds)
        throw std::runtime_error(what);
}
