/*
 * Counts failed handshakes by kind and by host and turns the counts into one summary line when one
 * is due. record() and flush() both end in lineIfDue, which clears the counts once the line is
 * made, so an event is told in one line only.
 */
#include "handshakelog.h"

std::optional<std::string> HandshakeLog::record(Event event, const std::string& host, Clock::time_point now) {
    ++(event == Event::Refused ? refused_ : timedOut_);
    ++byHost_[host];
    return lineIfDue(now);
}

std::optional<std::string> HandshakeLog::flush(Clock::time_point now) {
    return lineIfDue(now);
}

std::optional<std::string> HandshakeLog::lineIfDue(Clock::time_point now) {
    // A count above zero also means byHost_ has an entry, which the search for the largest one
    // relies on.
    if (refused_ + timedOut_ == 0 || (lastLine_ && now - *lastLine_ < interval_))
        return std::nullopt;
    std::string line = "Bắt tay TLS:";
    if (refused_)
        line += " từ chối " + std::to_string(refused_) + " kết nối vì hết chỗ chờ bắt tay" +
                (timedOut_ ? "," : ";");
    if (timedOut_)
        line += " đóng " + std::to_string(timedOut_) + " kết nối hết thời gian chờ;";
    auto most = byHost_.begin();
    // On a tie the host that comes first in the map's order stays.
    for (auto it = byHost_.begin(); it != byHost_.end(); ++it)
        if (it->second > most->second)
            most = it;
    line += " nhiều nhất từ " + most->first + " (" + std::to_string(most->second) + ")";
    // The first line has no earlier one to measure from. Seconds are cut, not rounded: 10.9 reads
    // as 10.
    if (lastLine_)
        line += " trong " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now - *lastLine_).count()) +
                " giây qua";
    lastLine_ = now;
    refused_ = timedOut_ = 0;
    byHost_.clear();
    return line + ".";
}
