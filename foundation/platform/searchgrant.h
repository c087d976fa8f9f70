#pragma once
#include <string>
#include <sys/types.h>

// Lets the account `uid` pass through every folder above `folder` (and `folder` itself) that it could not
// pass before, by a POSIX ACL entry granting it search only: nothing is made readable or writable. Used
// when root keeps the private cluster in its own home, which the `postgres` account must reach. Throws
// std::runtime_error with a Vietnamese text when the file system refuses the entry.
void GrantSearchOnPath(const std::string& folder, uid_t uid);
