#pragma once
#include "bkrmfolder.h"

#include <cstdint>
#include <string>

// What one unit may keep under "BKRM". A write reserves its bytes before it starts, under a lock of the
// unit's part, so that writes running at once cannot together pass the quota. Reservations are this
// process's (one server serves a "BKRM"). Thread-safe; copies share the reservations.
class UnitQuota {
public:
    explicit UnitQuota(std::uint64_t bytes) : bytes_(bytes) {}

    // Bytes held for a write under way, given back when it goes: by then the written file counts itself.
    class Reservation {
    public:
        Reservation(Reservation&& other) noexcept;
        Reservation& operator=(Reservation&&) = delete;
        ~Reservation();

    private:
        friend class UnitQuota;
        Reservation(std::string key, std::uint64_t bytes) : key_(std::move(key)), bytes_(bytes) {}
        std::string key_;
        std::uint64_t bytes_;
    };

    // Holds `adding` bytes in the unit's part `folder`; throws std::runtime_error with the quota message when
    // they do not fit beside what is there and what other writes hold.
    Reservation reserve(const BkrmFolder& folder, std::uint64_t adding) const;

private:
    std::uint64_t bytes_;
};
