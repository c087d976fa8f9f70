/*
 * Counts the bytes promised to writes under way in a process-wide table keyed by folder path, so
 * copies of UnitQuota agree; reserve adds to an entry and the Reservation's destructor takes the
 * same amount off.
 */
#include "unitquota.h"

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace {

struct UnitSpace {
    std::mutex mutex;
    std::uint64_t held = 0;
};

UnitSpace& spaceOf(const std::string& key) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<UnitSpace>> spaces;
    // Guards the map only. Entries are never erased, so the returned reference stays valid after
    // unlocking.
    std::lock_guard lock(mutex);
    auto& space = spaces[key];
    if (!space)
        space = std::make_unique<UnitSpace>();
    return *space;
}

// Rounds up, so 1 byte reads as 1 MB.
std::string megabytes(std::uint64_t bytes) {
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

} // namespace

// Zeroing the source keeps the bytes from being given back twice.
UnitQuota::Reservation::Reservation(Reservation&& other) noexcept
    : key_(std::move(other.key_)), bytes_(std::exchange(other.bytes_, 0)) {}

UnitQuota::Reservation::~Reservation() {
    if (bytes_ == 0)
        return;
    UnitSpace& space = spaceOf(key_);
    std::lock_guard lock(space.mutex);
    space.held -= bytes_;
}

UnitQuota::Reservation UnitQuota::reserve(const BkrmFolder& folder, std::uint64_t adding) const {
    const std::string key = folder.root().string();
    UnitSpace& space = spaceOf(key);
    std::lock_guard lock(space.mutex);
    // With a quota of 100 MB, 70 on disk and 20 held, adding 10 passes and 11 throws.
    if (folder.usage() + space.held + adding > bytes_)
        throw std::runtime_error("Thư mục BKRM của đơn vị đã dùng hết dung lượng cho phép (" +
                                 megabytes(bytes_) + "); hãy xóa bớt tệp cũ");
    space.held += adding;
    return Reservation(key, adding);
}
