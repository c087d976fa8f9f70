/*
 * Keeps two maps in step: the queue of connections per host, and the host of each connection,
 * whose size is the number of slots in use. Admission looks at the queues only when that number
 * has reached the budget. It then frees a slot through the same release() that the caller uses.
 */
#include "handshakebudget.h"

#include <algorithm>

HandshakeBudget::Admission HandshakeBudget::admit(std::uint64_t connection, const std::string& host) {
    Admission admission;
    if (hostOf_.size() >= slots_) {
        const std::size_t held = byHost_.count(host) ? byHost_[host].size() : 0;
        // Among the addresses holding most, the one whose oldest handshake is oldest gives way.
        auto heaviest = byHost_.end();
        for (auto it = byHost_.begin(); it != byHost_.end(); ++it)
            if (heaviest == byHost_.end() || it->second.size() > heaviest->second.size() ||
                (it->second.size() == heaviest->second.size() &&
                 it->second.front() < heaviest->second.front()))
                heaviest = it;
        // With queues of 3 and 1, the second host's newcomer evicts (1 < 3) and the first's is
        // refused (3 >= 3). A budget of zero finds no queue and refuses.
        if (heaviest == byHost_.end() || held >= heaviest->second.size())
            return admission;
        admission.evicted = heaviest->second.front();
        release(*admission.evicted);
    }
    byHost_[host].push_back(connection);
    hostOf_[connection] = host;
    admission.admitted = true;
    return admission;
}

void HandshakeBudget::release(std::uint64_t connection) {
    const auto it = hostOf_.find(connection);
    if (it == hostOf_.end())
        return;
    auto& queue = byHost_[it->second];
    queue.erase(std::find(queue.begin(), queue.end(), connection));
    if (queue.empty())
        byHost_.erase(it->second);
    hostOf_.erase(it);
}
