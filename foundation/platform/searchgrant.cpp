/*
 * Walks a path from the top and, at each folder the account cannot pass judging by owner and mode
 * bits, rewrites the access ACL with a search entry for it. The list is read from the extended
 * attribute or built from the mode, changed in memory, sorted and written back whole. Repeating
 * the call adds no second entry, because an existing one for the account is found and reused.
 */
#include "searchgrant.h"

#include "systemerrortext.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

namespace {

// The kernel's layout of system.posix_acl_access: a version word, then entries sorted by tag and id.
constexpr std::uint32_t kAclVersion = 2;
constexpr std::uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08, kMask = 0x10,
                        kOther = 0x20;
// Fills the id of entries that name no particular user or group.
constexpr std::uint32_t kUndefinedId = 0xFFFFFFFF;
constexpr std::uint16_t kSearch = 1;
constexpr const char* kAclName = "system.posix_acl_access";

struct AclEntry {
    std::uint16_t tag;
    std::uint16_t perm;
    std::uint32_t id;
};

std::vector<AclEntry> currentAcl(const std::string& path, mode_t mode) {
    std::vector<char> bytes(1024);
    const ssize_t size = ::getxattr(path.c_str(), kAclName, bytes.data(), bytes.size());
    std::vector<AclEntry> entries;
    // Four bytes hold the version alone; each entry after it takes eight: tag, permissions, id.
    if (size > 4) {
        for (std::size_t at = 4; at + 8 <= static_cast<std::size_t>(size); at += 8) {
            AclEntry e{};
            std::memcpy(&e.tag, &bytes[at], 2);
            std::memcpy(&e.perm, &bytes[at + 2], 2);
            std::memcpy(&e.id, &bytes[at + 4], 4);
            entries.push_back(e);
        }
        return entries;
    }
    // No extended entries yet: the mode bits are the whole ACL.
    return {{kUserObj, static_cast<std::uint16_t>((mode >> 6) & 7), kUndefinedId},
            {kGroupObj, static_cast<std::uint16_t>((mode >> 3) & 7), kUndefinedId},
            {kOther, static_cast<std::uint16_t>(mode & 7), kUndefinedId}};
}

// Group membership is not looked at: an account that passes through its group alone gets an entry
// of its own as well.
bool canSearch(const struct stat& info, uid_t uid) {
    if (info.st_uid == uid)
        return (info.st_mode & S_IXUSR) != 0;
    return (info.st_mode & S_IXOTH) != 0;
}

void grantSearch(const std::string& path, const struct stat& info, uid_t uid) {
    std::vector<AclEntry> entries = currentAcl(path, info.st_mode);
    auto user = std::find_if(entries.begin(), entries.end(),
                             [uid](const AclEntry& e) { return e.tag == kUser && e.id == uid; });
    if (user == entries.end())
        entries.push_back({kUser, kSearch, static_cast<std::uint32_t>(uid)});
    else
        user->perm |= kSearch;
    auto mask =
        std::find_if(entries.begin(), entries.end(), [](const AclEntry& e) { return e.tag == kMask; });
    // A named user's rights are cut down to the mask, so the mask must hold search too. A new mask
    // is the union of the group-side rights, so that none of them shrinks: mode 0700 has group 0
    // and the new entry 1, which makes the mask 1.
    if (mask == entries.end()) {
        std::uint16_t groupBits = 0;
        for (const AclEntry& e : entries)
            if (e.tag == kGroupObj || e.tag == kGroup || e.tag == kUser)
                groupBits |= e.perm;
        entries.push_back({kMask, groupBits, kUndefinedId});
    } else {
        mask->perm |= kSearch;
    }
    // The kernel rejects a list whose entries are out of order, and the new ones were appended at
    // the end.
    std::sort(entries.begin(), entries.end(), [](const AclEntry& a, const AclEntry& b) {
        return a.tag != b.tag ? a.tag < b.tag : a.id < b.id;
    });
    // Mode 0700 ends with five entries (owner, the account, group, mask, others), so 4 + 8 * 5 =
    // 44 bytes.
    std::vector<char> bytes(4 + 8 * entries.size());
    std::memcpy(bytes.data(), &kAclVersion, 4);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::memcpy(&bytes[4 + 8 * i], &entries[i].tag, 2);
        std::memcpy(&bytes[6 + 8 * i], &entries[i].perm, 2);
        std::memcpy(&bytes[8 + 8 * i], &entries[i].id, 4);
    }
    if (::setxattr(path.c_str(), kAclName, bytes.data(), bytes.size(), 0) != 0)
        throw std::runtime_error("Không cho phép được tài khoản cơ sở dữ liệu đi qua thư mục " + path + ": " +
                                 SystemErrorText(errno));
}

} // namespace

void GrantSearchOnPath(const std::string& folder, uid_t uid) {
    // The root folder itself is not tested: for /root/data the walk visits /root, then /root/data.
    // Folders already granted keep their entry when a later one throws.
    std::filesystem::path walked = "/";
    for (const auto& part : std::filesystem::path(folder).relative_path()) {
        walked /= part;
        struct stat info {};
        if (::stat(walked.c_str(), &info) != 0)
            return; // the rest is still to be made, by its future owner
        if (!canSearch(info, uid))
            grantSearch(walked.string(), info, uid);
    }
}
