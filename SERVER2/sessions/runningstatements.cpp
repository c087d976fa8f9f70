/*
 * Maps a session token to the cancel handles of its running requests; a Registration adds its
 * handle on construction and removes it on destruction, and a null handle registers nothing.
 */
#include "runningstatements.h"

#include <algorithm>

RunningStatements::Registration::Registration(RunningStatements& owner, std::string token, PGcancel* cancel)
    : owner_(owner), token_(std::move(token)), cancel_(cancel) {
    if (!cancel_)
        return;
    std::lock_guard lock(owner_.mutex_);
    owner_.running_[token_].push_back(cancel_);
}

RunningStatements::Registration::~Registration() {
    if (!cancel_)
        return;
    {
        std::lock_guard lock(owner_.mutex_);
        auto it = owner_.running_.find(token_);
        if (it != owner_.running_.end()) {
            std::erase(it->second, cancel_);
            if (it->second.empty())
                owner_.running_.erase(it);
        }
    }
}

int RunningStatements::cancel(const std::string& token) {
    // Held through the PQcancel calls: a finishing request waits in its destructor, so its handle
    // stays valid until the loop is done.
    std::lock_guard lock(mutex_);
    auto it = running_.find(token);
    if (it == running_.end())
        return 0;
    char error[256];
    for (PGcancel* c : it->second)
        PQcancel(c, error, sizeof error);
    return static_cast<int>(it->second.size());
}
