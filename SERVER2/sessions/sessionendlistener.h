#pragma once
#include "serversession.h"
#include "sessionstore.h"

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

// Hears, on a database connection of its own, of every session whose stored row went, whichever server or
// change made it go (channel zared4_phien_het, see db/schema/0020), and ends it in the registry too. Notices
// sent while it had no connection are lost, so each time it connects it first asks after every session the
// registry holds. Now and then it also drops the rows of sessions that ended unseen (SessionStore::purge) and
// records the ends the store could not record before (SessionStore::retry). One thread between start() and
// stop(); a database that is away is asked again every second.
class SessionEndListener {
public:
    static constexpr const char* kChannel = "zared4_phien_het";
    static constexpr std::chrono::seconds kPurgeInterval{60};

    SessionEndListener(SessionStore& store, SessionRegistry& registry, std::string conninfo,
                       std::string sessionOptions);
    ~SessionEndListener();
    SessionEndListener(const SessionEndListener&) = delete;
    SessionEndListener& operator=(const SessionEndListener&) = delete;

    void start();
    void stop();

private:
    void run();
    // Serves one connection until it breaks (raises) or the listener stops.
    void listen();
    // Waits for `fd` to have something to read, or for stop(), up to `timeout`; false on stop().
    bool waitFor(int fd, std::chrono::milliseconds timeout);

    SessionStore& store_;
    SessionRegistry& registry_;
    std::string conninfo_;
    std::string sessionOptions_;
    int wake_ = -1; // an eventfd that stop() writes
    std::mutex mutex_;
    bool stopping_ = false;
    bool away_ = false; // the database went away; only the listener's thread reads and writes it
    std::thread thread_;
};
