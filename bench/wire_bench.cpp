// Times of the wire that the tests prove only as outcomes:
//  - a log-on (at the program's own password cost) and a one-row read, unhindered and while 200 silent
//  sockets
//    from 13 addresses and 16 half-sent frames lie on the server;
//  - 50 clients from one address logging on at once (the password check at its least cost, so that the wire
//  and
//    the log-on count): the time until the last is in;
//  - 16 requests of 200 ms each on a wire server of 4 workers: the time until all are answered, also in
//  rounds
//    of 200 ms (16 if one thread took them all; the workers and their stand-ins share them).
// Min, median and max over the rounds. Arguments: the number of rounds (default 5), or --small: one round on
// the test run's cluster, as ctest runs it. Exits non-zero when a step fails.
#include "applicationserver.h"
#include "appserverconnection.h"
#include "benchsupport.h"
#include "passwordhasher.h"
#include "pgconnection.h"
#include "quickpasswordhash.h"
#include "twzkbmmemtable.h"
#include "wireattack.h"
#include "wireclient.h"
#include "wireserver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr const char* kPassPhrase = "bench";
constexpr const char* kPassword = "đúng";
constexpr const char* kStatements = R"(
-- @name unitName: the unit's name
SELECT ten_cq2 FROM public.dmdv WHERE ma_dv2 = :pma_dv2
)";
constexpr int kBurstClients = 50;
constexpr int kSlowRequests = 16;
constexpr int kWorkers = 4;
constexpr auto kSlowRequest = 200ms;

void printStats(const char* label, const std::vector<double>& values, const char* unit) {
    const Spread s = spreadOf(values);
    std::printf("  %-52s min %8.3f  median %8.3f  max %8.3f %s\n", label, s.min, s.median, s.max, unit);
}

class Server {
public:
    Server(const std::string& appConninfo, const StatementCatalogue& catalogue) {
        ApplicationServerOptions options;
        options.port = 0;
        options.passPhrase = kPassPhrase;
        options.databaseConninfo = appConninfo;
        options.catalogue = &catalogue;
        server_ = std::make_unique<ApplicationServer>(options);
        server_->start();
    }
    ~Server() { server_->stop(); }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    ServerEndpoint endpoint() const { return {"127.0.0.1", server_->port(), kPassPhrase}; }

private:
    std::unique_ptr<ApplicationServer> server_;
};

// Seconds for a log-on of KT and a read of the unit's name.
double logOnAndRead(const Server& server, const StatementCatalogue& catalogue) {
    const auto start = BenchClock::now();
    AppServerConnection connection;
    connection.connect(server.endpoint());
    connection.logon("DV1", "KT", kPassword);
    TWzKbmMemTable table;
    table.SetStatement("unitName", catalogue.text("unitName"));
    connection.open(table);
    const double took = secondsSince(start);
    expect(table.FieldByName("ten_cq2").asText() == "Sở Tài chính", "the read returned the wrong name");
    return took;
}

void benchLogOnUnderAttack(const std::string& superuserConninfo, const std::string& appConninfo, int rounds) {
    PgConnection admin(superuserConninfo);
    admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV1', 'Sở Tài chính')");
    admin.exec("INSERT INTO kveth.users(ma_dv2, username, pwhash) VALUES ('DV1', 'KT', $1)",
               {PasswordHasher::hash(kPassword)});
    StatementCatalogue catalogue({kStatements});
    std::vector<double> unhindered, attacked;
    for (int round = 0; round < rounds; ++round) {
        Server server(appConninfo, catalogue);
        unhindered.push_back(logOnAndRead(server, catalogue));
        WireAttack attack(server.endpoint().port, kPassPhrase);
        attacked.push_back(logOnAndRead(server, catalogue));
    }
    std::printf("log-on and one read (program's password cost), %d rounds\n", rounds);
    printStats("unhindered", unhindered, "s");
    printStats("with 200 silent sockets and 16 half frames", attacked, "s");
}

void benchBurst(const std::string& superuserConninfo, const std::string& appConninfo, int rounds) {
    PgConnection admin(superuserConninfo);
    admin.exec("UPDATE kveth.users SET pwhash = $1 WHERE ma_dv2 = 'DV1' AND username = 'KT'",
               {quickPasswordHash(kPassword)});
    StatementCatalogue catalogue({kStatements});
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        Server server(appConninfo, catalogue);
        std::atomic<int> loggedOn{0};
        std::vector<std::string> failures(kBurstClients);
        std::vector<std::thread> clients;
        const auto start = BenchClock::now();
        for (int i = 0; i < kBurstClients; ++i)
            clients.emplace_back([&, i] {
                try {
                    AppServerConnection connection;
                    connection.connect(server.endpoint());
                    connection.logon("DV1", "KT", kPassword);
                    ++loggedOn;
                } catch (const std::exception& e) {
                    failures[static_cast<std::size_t>(i)] = e.what();
                }
            });
        for (auto& client : clients)
            client.join();
        times.push_back(secondsSince(start));
        for (const auto& failure : failures)
            expect(failure.empty(), "a client of the burst failed: " + failure);
        expect(loggedOn == kBurstClients, "not every client of the burst logged on");
    }
    std::printf("%d clients from one address logging on at once (least password cost), %d rounds\n",
                kBurstClients, rounds);
    printStats("until the last is in", times, "s");
}

void benchSlowRequests(int rounds) {
    WireServerOptions options;
    options.workerCount = kWorkers;
    options.passPhrase = kPassPhrase;
    WireServer server(options, [](ConnectionContext&, const Frame& request) {
        std::this_thread::sleep_for(kSlowRequest);
        return Frame::reply(request, "xong");
    });
    server.start();
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::unique_ptr<WireClient>> clients;
        for (int i = 0; i < kSlowRequests; ++i) {
            clients.push_back(std::make_unique<WireClient>());
            clients.back()->connect("127.0.0.1", server.port(), kPassPhrase, 30s);
        }
        std::atomic<int> answered{0};
        std::vector<std::thread> threads;
        const auto start = BenchClock::now();
        for (auto& client : clients)
            threads.emplace_back([&, c = client.get()] {
                if (c->call(WireOp::Query, "", 120s) == "xong")
                    ++answered;
            });
        for (auto& thread : threads)
            thread.join();
        times.push_back(secondsSince(start));
        expect(answered == kSlowRequests, "not every slow request was answered");
    }
    std::vector<double> inRounds;
    for (double t : times)
        inRounds.push_back(t / std::chrono::duration<double>(kSlowRequest).count());
    std::printf("%d requests of %lld ms on %d workers, %d rounds\n", kSlowRequests,
                static_cast<long long>(kSlowRequest.count()), kWorkers, rounds);
    printStats("until all are answered", times, "s");
    printStats("the same in rounds of one request", inRounds, "");
}

void benchAll(const std::string& superuserConninfo, const std::string& appConninfo, int rounds) {
    benchLogOnUnderAttack(superuserConninfo, appConninfo, rounds);
    benchBurst(superuserConninfo, appConninfo, rounds);
    benchSlowRequests(rounds);
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const BenchMode mode(argc, argv);
    try {
        const int rounds = BenchMode::small() ? 1 : argc > 1 ? std::max(1, std::stoi(argv[1])) : 5;
        const BenchDatabase db("zared4-wirebench-");
        benchAll(db.superuserConninfo(), db.appConninfo(), rounds);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    std::cout << "load average: " << loadAverage() << "\n";
    return 0;
}
