#pragma once
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>

// The "key=value" settings files of an installation ('#' starts a comment line; a later line of a key
// replaces an earlier one), the rules on who may read them, and their atomic replacement.
namespace SettingsFile {

using Values = std::map<std::string, std::string>;

enum class Readers {
    Owner,         // it holds secrets of one account: nobody else may read or change it
    OwnerAndGroup, // secrets shared with a group: others may not read it, nobody but its owner change it
    Everyone,      // no secret in it: anyone may read it, nobody but its owner change it
};

// The file's values; nullopt when it does not exist. Throws std::runtime_error (Vietnamese, naming the
// file and the command that mends it) for a file that cannot be read or whose mode breaks the rule.
std::optional<Values> read(const std::string& path, Readers readers);

// The "key=value" text of `values` under a comment line.
std::string text(const std::string& comment, const Values& values);

struct Owner {
    uid_t uid;
    gid_t gid;
};
// The account that owns the nearest existing folder of `path` (itself or above).
Owner folderOwner(const std::string& path);

// Writes `content` as `path` in one step (a partial file never takes its place), with `mode`, and when
// `owner` is given (root only) belonging to it, as do the folders made for it.
void replace(const std::string& path, const std::string& content, mode_t mode,
             const std::optional<Owner>& owner = std::nullopt);

// A setting that must be a whole number above zero; `fallback` when it is empty. Throws
// std::runtime_error naming the setting for anything else.
long long positiveNumber(const std::string& key, const std::string& text, long long fallback);
// A number of days: nullopt when empty, else positiveNumber (at most a century).
std::optional<int> days(const std::string& key, const std::string& text);

} // namespace SettingsFile
