/*
 * Sends requests over a shared pool of wire connections and turns the replies into table contents.
 * call() gathers what stream() delivers; stream() borrows a connection through take() and returns
 * it through giveBack(), on failure too. mutex_ guards the pool, its counters and the session
 * token, and is released while connecting or waiting for a reply. The generation number tells
 * connections of an earlier server or session from current ones. connect() must succeed before a
 * request can be sent, and logon() stores the token with which later connections join the session.
 */
#include "appserverconnection.h"

#include "dataerror.h"
#include "datasetcodec.h"
#include "remoteerror.h"
#include "resultstream.h"
#include "wireerror.h"

using namespace ServerMessages;

AppServerConnection::~AppServerConnection() {
    disconnect();
    // Destroying a std::thread that is still joinable ends the program, so the last cancel is
    // waited for here.
    std::lock_guard lock(cancelMutex_);
    if (canceller_.joinable())
        canceller_.join();
}

// Copies the token and endpoint under the lock but connects without it, so other threads can use
// the pool meanwhile. If Attach throws, the new connection is dropped and the caller gets none.
std::unique_ptr<WireClient> AppServerConnection::newClient(int retries) {
    std::string token;
    ServerEndpoint endpoint;
    {
        std::lock_guard lock(mutex_);
        token = token_;
        endpoint = endpoint_;
    }
    auto client = std::make_unique<WireClient>();
    // A logged-on client whose server went away waits for it to come back (a restart of the service), then
    // joins its session again: the server keeps sessions across restarts.
    client->connect(endpoint.host, endpoint.port, endpoint.passPhrase, timeouts_.connect, retries,
                    !token.empty());
    if (!token.empty())
        client->call(WireOp::Attach, token, timeouts_.request);
    return client;
}

void AppServerConnection::connect(const ServerEndpoint& endpoint, int retries) {
    disconnect();
    {
        std::lock_guard lock(mutex_);
        endpoint_ = endpoint;
    }
    // Made before the pool is marked connected: if this throws, connected_ stays false and take()
    // refuses requests. disconnect() has cleared the token, so no session is joined here.
    auto first = newClient(retries);
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(first));
    open_ = 1;
    connected_ = true;
}

// Connections on loan are not in idle_, so only the raised number marks them as outdated. They no
// longer count, hence open_ restarts at 0, and all waiters wake to look at the pool again.
void AppServerConnection::startNewGenerationLocked() {
    ++generation_;
    idle_.clear();
    open_ = 0;
    available_.notify_all();
}

void AppServerConnection::disconnect() {
    std::lock_guard lock(mutex_);
    startNewGenerationLocked();
    // Changed under the same lock as the wake-up above, so woken threads see it and throw instead
    // of connecting.
    connected_ = false;
    token_.clear();
}

bool AppServerConnection::isConnected() const {
    std::lock_guard lock(mutex_);
    return connected_;
}

bool AppServerConnection::isLoggedOn() const {
    std::lock_guard lock(mutex_);
    return !token_.empty();
}

AppServerConnection::Lease AppServerConnection::take() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!connected_)
            throw WireError(WireError::Kind::Disconnected, "No connection could be obtained.");
        if (!idle_.empty()) {
            auto client = std::move(idle_.back());
            idle_.pop_back();
            // A connection the server closed meanwhile (a restart) is replaced before anything is sent on it.
            if (client->isAlive())
                return {std::move(client), generation_};
            // A dead connection gives up its slot before the loop goes on. With five open and two
            // idle but dead, open_ falls to 4, then 3, and a new connection makes it 4.
            --open_;
            continue;
        }
        if (open_ < kMaxConnections) {
            // The slot is reserved before the lock is released; otherwise several threads
            // connecting at once could exceed the limit.
            ++open_;
            const std::uint64_t generation = generation_;
            lock.unlock();
            try {
                return {newClient(0), generation};
            } catch (...) {
                lock.lock();
                // After a change of generation open_ was reset without this slot, and taking it
                // off again would make the count too low.
                if (generation == generation_)
                    --open_;
                available_.notify_one();
                throw;
            }
        }
        available_.wait(lock);
    }
}

void AppServerConnection::giveBack(Lease lease) {
    std::lock_guard lock(mutex_);
    // open_ stays untouched, since the reset already dropped this connection from the count.
    if (lease.generation != generation_) {
        return; // joined to an earlier server or session: closed here
    }
    if (connected_ && lease.client->isConnected()) {
        idle_.push_back(std::move(lease.client));
    } else {
        // The slot of a broken connection becomes free, and the waiter woken below can open a new
        // one in it.
        --open_;
    }
    available_.notify_one();
}

std::string AppServerConnection::call(WireOp op, const std::string& payload,
                                      std::chrono::milliseconds timeout) {
    std::string reply;
    stream(op, payload, timeout, [&](std::string_view part) { reply.append(part); });
    return reply;
}

void AppServerConnection::stream(WireOp op, const std::string& payload, std::chrono::milliseconds timeout,
                                 const WireClient::FrameSink& onFrame) {
    auto lease = take();
    try {
        lease.client->stream(op, payload, timeout, onFrame);
        giveBack(std::move(lease));
    } catch (const WireError& error) {
        giveBack(std::move(lease));
        // The server would go on with a request nobody waits for any more.
        if (error.kind() == WireError::Kind::Timeout && op != WireOp::Cancel)
            requestCancel();
        throw;
    } catch (...) {
        // Also reached when onFrame throws. Without the return the slot would stay counted, and
        // after five such losses take() would wait for good.
        giveBack(std::move(lease));
        throw;
    }
}

void AppServerConnection::requestCancel() {
    ServerEndpoint endpoint;
    std::string token;
    Timeouts timeouts;
    {
        std::lock_guard lock(mutex_);
        if (token_.empty())
            return;
        endpoint = endpoint_;
        token = token_;
        timeouts = timeouts_;
    }
    std::lock_guard lock(cancelMutex_);
    // Assigning to a joinable std::thread ends the program, so the previous cancel is joined
    // first. The new thread works on copies and needs neither mutex_ nor this object's fields.
    if (canceller_.joinable())
        canceller_.join();
    // A connection of its own: the pooled ones may all be busy with the request being stopped.
    canceller_ = std::thread([endpoint, token, timeouts] {
        try {
            WireClient client;
            client.connect(endpoint.host, endpoint.port, endpoint.passPhrase, timeouts.connect, 0);
            client.call(WireOp::Attach, token, timeouts.request);
            client.call(WireOp::Cancel, {}, timeouts.request);
        } catch (const std::exception&) {
            // Best effort: the request then ends by itself or by the database's statement time-out.
        }
    });
}

Hello AppServerConnection::hello() {
    return decodeHello(call(WireOp::Hello, {}, timeouts_.request));
}

SessionInfo AppServerConnection::logon(const std::string& unit, const std::string& userName,
                                       const std::string& password) {
    {
        // A new log-on starts from fresh connections: none may stay joined to an earlier session.
        std::lock_guard lock(mutex_);
        // Cleared first so that newClient() does not attach the log-on's connection to the old
        // session. If the log-on fails, the token stays empty.
        token_.clear();
        startNewGenerationLocked();
    }
    auto info = decodeSessionInfo(
        call(WireOp::Logon, toString(encode(LogonRequest{unit, userName, password})), timeouts_.request));
    std::lock_guard lock(mutex_);
    token_ = info.token;
    return info;
}

void AppServerConnection::logout() {
    if (!isLoggedOn())
        return;
    // If this throws, token and pool stay as they are and the client still counts as logged on.
    call(WireOp::Logout, {}, timeouts_.request);
    std::lock_guard lock(mutex_);
    token_.clear();
    startNewGenerationLocked();
}

Statement AppServerConnection::statementOf(const TWzKbmMemTable& table) {
    if (table.Statement().empty())
        throw DataError("Câu lệnh chưa có tên trong danh mục câu lệnh: " + table.SQL());
    Statement s;
    s.name = table.Statement();
    if (!table.Params().empty())
        s.params = table.Params();
    s.flag = table.Tag();
    return s;
}

void AppServerConnection::runTogether(const std::vector<TWzKbmMemTable*>& tables) {
    std::vector<Statement> statements;
    statements.reserve(tables.size());
    for (auto* t : tables)
        statements.push_back(statementOf(*t));
    // One table with Tag 0 goes as Query with the short time limit; several tables, or one with
    // another Tag, go as MultiQuery with the long one.
    const bool single = tables.size() == 1 && tables[0]->Tag() == 0;
    ResultStreamReader reader;
    stream(single ? WireOp::Query : WireOp::MultiQuery, toString(encode(statements)),
           single ? timeouts_.request : timeouts_.longWork, [&](std::string_view part) { reader.feed(part); });
    auto results = reader.finish();
    if (results.size() != tables.size())
        throw RemoteError("Expected return of an array.");
    for (std::size_t i = 0; i < tables.size(); ++i) {
        auto* table = tables[i];
        table->Close();
        if (results[i])
            std::move(*results[i]).loadInto(*table);
    }
}

void AppServerConnection::open(TWzKbmMemTable& table) {
    int tag = table.Tag();
    // The Tag becomes the statement's flag, so a table with Tag 5 is sent with 0 to get its rows,
    // and gets its 5 back on success and on failure.
    table.SetTag(0);
    try {
        runTogether({&table});
    } catch (...) {
        table.SetTag(tag);
        throw;
    }
    table.SetTag(tag);
}

void AppServerConnection::execute(TWzKbmMemTable& table) {
    Statement s = statementOf(table);
    // Set on the copy only: the table keeps its Tag, and the reply is not loaded into it.
    s.flag = 1;
    call(WireOp::MultiQuery, toString(encode(std::vector<Statement>{s})), timeouts_.longWork);
}

void AppServerConnection::resolve(TWzKbmMemTable& table) {
    auto delta = table.GetDelta();
    if (delta.empty())
        return;
    delta.tableName = table.TableName();
    delta.keyFields = table.KeyFields();
    auto stored = decodeStoredInserts(call(WireOp::Resolve, toString(encode(delta)), timeouts_.request));
    // Reached only once the reply is decoded, so an earlier exception leaves the changes pending.
    table.CommitUpdates(stored);
}
