/*
 * Counts the requests in progress by session token and by user, and refuses a new one when either
 * count has reached its cap. enter() checks and raises both counts under one lock, then returns a
 * shared pointer to a Holder. The Holder's destructor calls leave(), so the place comes back
 * however the request ends.
 */
#include "streamquota.h"

#include <algorithm>

// Keeps its own copies of both keys, so the place can be given back after the session object is
// gone.
struct StreamQuota::Holder {
    StreamQuota& quota;
    std::string token;
    std::string user;
    ~Holder() { quota.leave(token, user); }
};

// A cap of 0 would refuse every request, so 1 is the least.
StreamQuota::StreamQuota(std::size_t perSession, std::size_t perUser, LogCallback log,
                         std::chrono::milliseconds logInterval)
    : perSession_(std::max<std::size_t>(perSession, 1)), perUser_(std::max<std::size_t>(perUser, 1)),
      log_(std::move(log)),
      refusals_(
          "Giới hạn yêu cầu:",
          {"từ chối {} yêu cầu vì phiên làm việc đã có " + std::to_string(perSession_) + " yêu cầu chưa xong",
           "từ chối {} yêu cầu vì người dùng đã có " + std::to_string(perUser_) + " yêu cầu chưa xong"},
          logInterval) {}

StreamQuota::Place StreamQuota::enter(const ServerSession& session) {
    const std::string& token = session.info.token;
    // User names are unique within a unit only.
    const std::string user = session.info.unit + "/" + session.info.userName;
    const auto held = [](const std::map<std::string, std::size_t>& counts, const std::string& key) {
        const auto it = counts.find(key);
        return it == counts.end() ? std::size_t{0} : it->second;
    };
    std::lock_guard lock(mutex_);
    // The session's cap is looked at first and decides the message and the tally when both are
    // full.
    const bool sessionFull = held(bySession_, token) >= perSession_;
    if (sessionFull || held(byUser_, user) >= perUser_) {
        log(refusals_.record(sessionFull ? 0 : 1, user));
        const std::string whose = sessionFull ? "Phiên làm việc" : "Người dùng " + session.info.userName;
        throw Refused(whose + " đã có đủ " + std::to_string(sessionFull ? perSession_ : perUser_) +
                      " yêu cầu đang chạy hoặc chưa nhận xong kết quả" +
                      (sessionFull ? "" : " trên các máy") + "; hãy chờ các yêu cầu đó xong rồi thử lại.");
    }
    // Accepted requests flush too, so refusals tallied earlier can reach the log without another
    // refusal.
    log(refusals_.flush());
    ++bySession_[token];
    ++byUser_[user];
    return std::shared_ptr<Holder>(new Holder{*this, token, user});
}

void StreamQuota::leave(const std::string& token, const std::string& user) {
    std::lock_guard lock(mutex_);
    for (auto [counts, key] : {std::pair{&bySession_, &token}, std::pair{&byUser_, &user}}) {
        const auto it = counts->find(*key);
        // A count that falls to zero is erased, or the maps would keep a key for each token they
        // ever saw.
        if (it != counts->end() && --it->second == 0)
            counts->erase(it);
    }
}

// enter() calls this with mutex_ held, so log_ must not enter this quota or release one of its
// places: that would lock the mutex twice.
void StreamQuota::log(std::optional<std::string> line) {
    if (line && log_)
        log_(*line);
}
