/*
 * Counts events by kind and by peer until a line may be written, then builds the line and starts
 * both counts afresh. record() counts first and then asks flush(), so an event held back by the
 * interval is told by a later call of either. Time is measured from the last line written.
 */
#include "tallylog.h"

#include <algorithm>

TallyLog::TallyLog(std::string heading, std::vector<std::string> kinds, std::chrono::milliseconds interval)
    : heading_(std::move(heading)), kinds_(std::move(kinds)), interval_(interval), counts_(kinds_.size()) {}

std::optional<std::string> TallyLog::record(std::size_t kind, const std::string& peer,
                                            Clock::time_point now) {
    // at() throws for a kind without a text, before anything is counted.
    ++counts_.at(kind);
    if (!peer.empty())
        ++byPeer_[peer];
    return flush(now);
}

std::optional<std::string> TallyLog::flush(Clock::time_point now) {
    const bool none =
        std::all_of(counts_.begin(), counts_.end(), [](std::size_t count) { return count == 0; });
    if (none || (lastLine_ && now - *lastLine_ < interval_))
        return std::nullopt;
    std::string line = heading_;
    const char* separator = " ";
    for (std::size_t kind = 0; kind < kinds_.size(); ++kind) {
        if (counts_[kind] == 0)
            continue;
        std::string told = kinds_[kind];
        const auto slot = told.find("{}");
        if (slot != std::string::npos)
            told.replace(slot, 2, std::to_string(counts_[kind]));
        line += separator + told;
        separator = ", ";
    }
    line += ";";
    // On a tie the address that sorts first is named, as max_element() keeps the first of equals.
    const auto most = std::max_element(byPeer_.begin(), byPeer_.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most != byPeer_.end())
        line += " nhiều nhất từ " + most->first + " (" + std::to_string(most->second) + ")";
    if (lastLine_)
        line += " trong " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now - *lastLine_).count()) +
                " giây qua";
    // With no peer named and no earlier line, the semicolon has nothing after it and goes.
    if (line.back() == ';')
        line.pop_back();
    lastLine_ = now;
    std::fill(counts_.begin(), counts_.end(), 0);
    byPeer_.clear();
    return line + ".";
}
