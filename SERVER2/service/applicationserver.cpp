/*
 * Ties a wire server, a database connection pool and a session registry into one request path.
 * Each frame enters handle(), which turns exceptions into reply text, and goes on to dispatch(),
 * which serves the built-in operations itself and looks the others up in a map. Work on behalf of
 * a user first passes requireSession(); queries and table changes then run through
 * onFreshConnection(), which may repeat them once. Sessions live both in memory and in the
 * database, and the callback set in the constructor removes the stored copy when one ends. start()
 * and stop() may alternate, because start() reopens the pool that stop() closed.
 */
#include "applicationserver.h"

#include "dailylog.h"
#include "dataerror.h"
#include "serverlog.h"
#include "sessionlimitrule.h"
#include "useradminservice.h"
#include "usererrortext.h"
#include "wireerror.h"

// The initialisers read `options_`, not the parameter, which has been moved from by then; this
// works because `options_` is declared first. A catalogue passed by pointer is held by reference,
// so it must outlive the server.
ApplicationServer::ApplicationServer(ApplicationServerOptions options)
    : options_(std::move(options)),
      catalogue_(options_.catalogue ? *options_.catalogue : StatementCatalogue::instance()),
      pool_(options_.databaseConninfo, options_.poolSize, sessionOptions(options_)),
      sessions_({options_.sessionGrace, options_.sessionIdleTimeout}),
      sessionStore_(pool_, options_.databaseConninfo, sessionOptions(options_), options_.sessionIdleTimeout),
      sessionEnds_(sessionStore_, sessions_, options_.databaseConninfo, sessionOptions(options_)),
      throttleByAddress_(options_.logonAddressFailures, options_.logonPause),
      throttleByUser_(options_.logonUserFailures, options_.logonPause),
      logonService_(throttleByAddress_, throttleByUser_, options_.logonQueueWait), runner_(catalogue_),
      resolver_(catalogue_), streams_(options_.limits.streamsPerSession, options_.limits.streamsPerUser,
                                      [](const std::string& line) { WriteServerLog(line); }) {
    // Only stores handlers in `operations_`; none of them runs before start().
    UserAdminService::registerOperations(*this);
    // Without this a session ended in memory would keep its stored row, and a later ATTACH could
    // bring it back.
    sessions_.setEndedCallback([this](const std::string& token) { return sessionStore_.remove(token); });
}

ApplicationServer::~ApplicationServer() {
    // Worker threads call into the members through `this`, so the wire has to stop before any
    // member is destroyed.
    stop();
}

std::string ApplicationServer::sessionOptions(const ApplicationServerOptions& options) {
    // Unwanted characters are dropped rather than escaped: "Asia/Ho_Chi_Minh" passes unchanged,
    // "Asia/Ho Chi" would become "Asia/HoChi".
    std::string zone;
    // A blank or backslash in a value would need escaping in the options text; a zone name has neither.
    for (char c : options.timeZone)
        if (c != ' ' && c != '\\')
            zone += c;
    // statement_timeout is given in milliseconds, so the default of 900 seconds becomes 900000.
    // The order in search_path matters: an unqualified name is looked for in kveth, then public,
    // then expdv.
    return "-c DateStyle=ISO,YMD -c IntervalStyle=postgres -c TimeZone=" + zone +
           " -c client_encoding=UTF8 -c search_path=kveth,public,expdv -c statement_timeout=" +
           std::to_string(std::chrono::milliseconds(options.statementTimeout).count()) +
           " -c application_name=zared4-server";
}

FrameLimits ApplicationServer::requestLimits() {
    constexpr std::size_t KiB = 1024, MiB = 1024 * KiB;
    // A frame costs its bytes plus, when compressed, the payload it unpacks to: 2 × 24 MiB at most.
    FrameLimits limits(24 * MiB); // files put on the server, and whatever comes later
    // An operation named in none of these lists keeps the 24 MiB default, so a new one with small
    // requests should be added here.
    for (WireOp op :
         {WireOp::Hello, WireOp::Logon, WireOp::Logout, WireOp::Ping, WireOp::Attach, WireOp::Cancel,
          WireOp::FileList, WireOp::FileGet, WireOp::FileDelete, WireOp::FileTableExport,
          WireOp::FileTableImport, WireOp::UserSave, WireOp::UserDelete, WireOp::PasswordChange,
          WireOp::PasswordSet, WireOp::GroupSave, WireOp::GroupDelete, WireOp::PolicySave, WireOp::PolicyGet})
        limits.set(op, 64 * KiB);
    // Names and parameters of up to kMaxStatements statements; every right of a user or group; a server
    // function's arguments.
    for (WireOp op : {WireOp::Query, WireOp::MultiQuery, WireOp::RightsSave, WireOp::Call})
        limits.set(op, 1 * MiB);
    // The changed rows of one table, old and new values: a whole edited statement many times over.
    limits.set(WireOp::Resolve, 8 * MiB);
    return limits;
}

void ApplicationServer::addOperation(WireOp op, Operation operation) {
    // Registering the same operation twice keeps the later handler. One that dispatch() answers in
    // its own switch never reaches this map. The map is read by the workers without a lock, hence
    // registration before start().
    operations_[op] = std::move(operation);
}

void ApplicationServer::start() {
    if (isRunning())
        return;
    // The pool and the listener come up before the wire, so the first request already finds them
    // working.
    pool_.reopen();
    sessionEnds_.start();
    WireServerOptions wire;
    wire.bindAddress = options_.bindAddress;
    wire.port = options_.port;
    wire.passPhrase = options_.passPhrase;
    wire.workerCount = options_.workers;
    wire.sessionFrameLimits = requestLimits();
    wire.replyStallTimeout = options_.limits.replyStall;
    wire.sessionlessTimeout = options_.limits.sessionless;
    wire.maxConnectionsPerAddress = options_.limits.connectionsPerAddress;
    wire.spoolFolder = options_.limits.spoolFolder;
    // The handler captures `this`. `wire_` is the last member declared and so the first destroyed,
    // while what the handler uses still exists.
    wire_ = std::make_unique<WireServer>(
        wire, WireServer::StreamHandler([this](ConnectionContext& c, const Frame& f, ReplyStream& reply) {
            handle(c, f, reply);
        }));
    wire_->setLogCallback([](const std::string& line) { WriteServerLog(line); });
    // A closed connection only detaches its session, which then waits `sessionGrace` (60 seconds
    // by default) for an ATTACH. The pointer is null when the connection had no session.
    wire_->setCloseCallback([this](ConnectionContext& c) { sessions_.detach(sessionOf(c)); });
    wire_->start();
    WriteServerLog("Máy chủ ứng dụng chạy trên " + options_.bindAddress + ":" +
                   std::to_string(wire_->port()));
}

void ApplicationServer::stop() {
    // The wire goes first, so that no request is still using the store or the pool when they
    // close. The log line is written only if there was a wire server, so the destructor adds none
    // after an explicit stop().
    if (wire_) {
        wire_->stop();
        wire_.reset();
        WriteServerLog("Stop Server..");
    }
    sessionEnds_.stop();
    sessionStore_.close();
    pool_.close();
}

bool ApplicationServer::isRunning() const {
    return wire_ && wire_->isRunning();
}

std::uint16_t ApplicationServer::port() const {
    // Zero before start() and after stop(), which resets `wire_`.
    return wire_ ? wire_->port() : 0;
}

void ApplicationServer::settleSessions(PgConnection& conn, const std::string& unit) {
    // The purge must precede the lookup: gone() compares the unit's sessions held in memory with
    // the stored rows, and rows not yet purged would make ended sessions look alive.
    sessionStore_.purge(conn);
    sessions_.forget(SessionStore::gone(conn, sessions_.hashes(unit)));
}

std::shared_ptr<ServerSession> ApplicationServer::sessionOf(const ConnectionContext& context) {
    // The cast is unchecked and relies on this class alone putting a ServerSession into
    // `context.session`. A null pointer stays null.
    return std::static_pointer_cast<ServerSession>(context.session);
}

const ServerSession& ApplicationServer::requireSession(ConnectionContext& context, WireOp op) {
    if (!context.session)
        throw std::runtime_error("Chưa đăng nhập hệ thống");
    // The reference outlives the temporary pointer because `context.session` still owns the
    // session. It is valid only until that is reset, which is why end() below comes before
    // reset().
    const auto& session = *sessionOf(context);
    if (session.hasExpired()) {
        sessions_.end(session);
        context.session.reset();
        throw std::runtime_error("Phiên làm việc đã hết thời gian cho phép, hãy đăng nhập lại");
    }
    // False means the registry no longer holds the session, for instance because settleSessions()
    // dropped it while this connection stayed open.
    if (!sessions_.touch(session)) {
        context.session.reset();
        throw std::runtime_error("Phiên làm việc đã kết thúc, hãy đăng nhập lại");
    }
    sessionStore_.touch(session);
    // Checked after both touches, so a request refused here still counts as activity. PolicyGet is
    // let through so that the client can show the rules for the new password.
    if (session.passwordChangeDue && op != WireOp::PasswordChange && op != WireOp::PolicyGet)
        throw std::runtime_error("Mật khẩu đã hết hạn, hãy đổi mật khẩu trước khi làm việc tiếp");
    return session;
}

void ApplicationServer::onFreshConnection(WireOp op, const ServerSession& session,
                                          std::chrono::milliseconds wait, ReplyStream& reply,
                                          const std::function<void(PgConnectionPool::Lease&)>& work) {
    // `wait` applies to this acquisition only; a retry reconnects within the same lease and does
    // not queue again.
    auto conn = pool_.acquire(wait);
    // Two attempts at most. If the first loses its connection before commit, the loop reconnects
    // and runs `work` again; a second loss, or a first one after output has left, becomes a
    // PgError. `work` must therefore give the same result when repeated and must not consume what
    // it captured.
    for (int attempt = 1;; ++attempt) {
        try {
            // Registered anew in each attempt, since the canceller belongs to one particular
            // connection. The session's token is the key by which CANCEL finds it.
            RunningStatements::Registration running(running_, session.info.token, conn->canceller());
            work(conn);
            return;
        } catch (const LostBeforeCommit& lost) {
            // A database restart left this connection dead; nothing was kept, so once more on a new one,
            // unless part of the reply has gone already.
            if (attempt == 2 || reply.started())
                throw PgError(lost.what(), "08006");
            WriteServerLog(wireOpName(op) + ": " + lost.what() + "; thử lại trên kết nối mới");
            // Drops what the failed attempt had buffered; otherwise its rows would stand in the
            // reply twice.
            reply.discard();
            conn.Reconnect();
        }
    }
}

void ApplicationServer::handle(ConnectionContext& context, const Frame& request, ReplyStream& reply) {
    try {
        dispatch(context, request, reply);
    } catch (const WireError&) {
        throw; // the reply could not be sent: the connection is lost
    } catch (const StreamQuota::Refused& e) {
        reply.fail(e.what()); // the quota logs its refusals, a line a minute at most
    } catch (const PgError& e) {
        // The log gets the database's own message, the client only the text userErrorText() makes
        // of it.
        WriteServerLog(std::string(wireOpName(request.op)) + " từ " + context.peerAddress + ": " + e.what());
        reply.fail(userErrorText(e));
    } catch (const std::exception& e) {
        WriteServerLog(std::string(wireOpName(request.op)) + " từ " + context.peerAddress + ": " + e.what());
        // This message reaches the user as it is, so exceptions thrown while serving a request
        // need wording fit for the user.
        reply.fail(e.what());
    }
}

void ApplicationServer::dispatch(ConnectionContext& context, const Frame& request, ReplyStream& reply) {
    const auto answer = [&](const std::string& payload) { reply.out().writeRaw(payload.data(), payload.size()); };
    using namespace ServerMessages;
    switch (request.op) {
    case WireOp::Hello:
        return answer(toString(encode(Hello{})));
    case WireOp::Ping:
        // The reply stays empty, and the session is not touched, so pings alone do not put off its
        // idle end.
        return;
    case WireOp::Logon: {
        auto logon = decodeLogonRequest(request.payload);
        // The default time point stands for no limit and remains when `minutes` is 0.
        auto expiresAt = ServerSession::Clock::time_point{};
        SessionInfo accepted;
        try {
            // The callback stores the session on the log-on's own connection, before logon()
            // returns. The token is made there because the stored row needs it.
            accepted = logonService_.logon(
                pool_, logon, context.peerAddress, [&](PgConnection& conn, SessionInfo& info, int minutes) {
                    info.token = SessionRegistry::newToken();
                    if (minutes > 0)
                        expiresAt = ServerSession::Clock::now() + SessionLimitRule::ServerLifetime(minutes);
                    SessionStore::save(conn, info, expiresAt);
                });
        } catch (const LogonService::LogonError& e) {
            // The lock ended the user's sessions in the table: here too, before the answer.
            if (e.locked()) {
                auto conn = pool_.acquire(kQueryPoolWait);
                settleSessions(*conn, logon.unit);
            }
            throw;
        }
        // A new log-on on this connection ends the session it had.
        if (auto previous = sessionOf(context)) {
            // Reached only after a successful log-on, so a wrong password leaves the connection's
            // earlier session in place.
            context.session.reset();
            sessions_.end(*previous);
        }
        auto session = sessions_.create(std::move(accepted));
        if (!session)
            throw std::runtime_error("Phiên làm việc đã kết thúc, hãy đăng nhập lại");
        // Set before the answer gives out the token, so no request can meet the session without
        // its limit.
        session->expiresAt = expiresAt;
        context.session = session;
        return answer(toString(encode(session->info)));
    }
    case WireOp::Attach: {
        // The old session is let go first: a failed ATTACH leaves the connection with none.
        sessions_.detach(sessionOf(context));
        context.session.reset();
        auto session = sessions_.attach(request.payload);
        // A session of an earlier run of this server (a restart) is taken back from the database, unless this
        // server ended it.
        if (!session)
            if (auto stored = sessionStore_.resume(request.payload))
                session = sessions_.adopt(std::move(stored->info), stored->expiresAt, stored->lastRequest,
                                          stored->passwordChangeDue);
        // Reached with null when memory and database both lack the token, or when adopt() declines
        // the stored session.
        if (!session)
            throw std::runtime_error("Phiên làm việc đã hết, hãy đăng nhập lại");
        context.session = session;
        return answer(toString(encode(session->info)));
    }
    case WireOp::Logout: {
        // Logging out without a session is no error. The local pointer keeps the session alive for
        // end() after the reset.
        auto session = sessionOf(context);
        context.session.reset();
        // The answer waits for the end to be recorded: a stored row left behind must not bring it back.
        if (session && !sessions_.end(*session))
            throw std::runtime_error("Chưa ghi được việc kết thúc phiên làm việc vào cơ sở dữ liệu; máy chủ "
                                     "sẽ ghi lại khi cơ sở dữ liệu trở lại");
        return;
    }
    case WireOp::Query:
    case WireOp::MultiQuery: {
        const auto& session = requireSession(context, request.op);
        // The place in the quota is taken before decoding, so a refused request costs no parsing,
        // and is held until the client has taken the reply.
        reply.holdUntilTaken(streams_.enter(session));
        auto statements = decodeStatements(request.payload);
        if (statements.empty())
            throw DataError("Yêu cầu không có câu lệnh nào");
        // A single query waits up to 3 seconds for a connection, a batch up to 10. `statements` is
        // captured by reference and used again on a retry. MarkClean() is called only when
        // runAll() reports plain reads.
        return onFreshConnection(request.op, session,
                                 request.op == WireOp::Query ? kQueryPoolWait : kMultiQueryPoolWait, reply,
                                 [&](PgConnectionPool::Lease& conn) {
                                     if (runner_.runAll(*conn, session, statements, reply).plainReads)
                                         conn.MarkClean();
                                 });
    }
    case WireOp::Resolve: {
        const auto& session = requireSession(context, request.op);
        reply.holdUntilTaken(streams_.enter(session));
        auto delta = decodeResolveRequest(request.payload);
        // The answer is written inside the work, so a retry replaces it together with the database
        // result.
        return onFreshConnection(request.op, session, kQueryPoolWait, reply, [&](PgConnectionPool::Lease& conn) {
            answer(toString(encodeStoredInserts(resolver_.resolve(*conn, session, delta))));
        });
    }
    case WireOp::Cancel: {
        // No quota place is taken here, so a session whose streams are all in use can still cancel
        // them.
        const auto& session = requireSession(context, request.op);
        WriteServerLog("CANCEL từ " + context.peerAddress + ": " +
                       std::to_string(running_.cancel(session.info.token)) + " câu lệnh");
        return;
    }
    default:
        break;
    }
    auto it = operations_.find(request.op);
    if (it == operations_.end())
        throw std::runtime_error("Máy chủ không hỗ trợ thao tác " + wireOpName(request.op));
    const auto& session = requireSession(context, request.op);
    reply.holdUntilTaken(streams_.enter(session));
    // Registered handlers run outside onFreshConnection(): they are neither retried nor reachable
    // by CANCEL.
    answer(it->second(session, request.payload));
    // exchange() reads and clears the flag in one step, so of two simultaneous changes only one
    // updates the store. The store is touched as well because an ATTACH after a restart takes the
    // flag from there.
    if (request.op == WireOp::PasswordChange && session.passwordChangeDue.exchange(false))
        sessionStore_.touch(session, true);
}
