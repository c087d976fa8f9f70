#pragma once
#include "filemessages.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The file service's work folder "BKRM" (in the data folder it is given) and the files in it: every path a
// request names is taken relative to it and must stay inside it, also after following symbolic links.
// Failures raise std::runtime_error with a Vietnamese text. Copyable; thread-safe (holds no state but the
// folder's path).
class BkrmFolder {
public:
    static constexpr const char* kName = "BKRM";
    static constexpr std::size_t kWorkFolderNameLength = 10;
    // How the name of a file being written begins, until it takes its own.
    static constexpr const char* kWritingPrefix = ".zared4-";

    // Creates "BKRM" (and missing parents) when it does not exist; throws std::runtime_error.
    explicit BkrmFolder(const std::string& programFolder);

    const std::filesystem::path& root() const { return root_; }

    // The unit's own part of the work folder (made 0700 when missing), which a session of that unit sees as
    // "BKRM": its paths, work folders and messages stay inside it.
    BkrmFolder forUnit(const std::string& unit) const;
    // The folder name of a unit's part: letters, digits, "-" and "_" as they are, other bytes as %XX.
    static std::string unitFolderName(const std::string& unit);
    // Bytes of all files under the folder but those being written (whose writers hold their room already).
    std::uint64_t usage() const;
    // Removes the work folders (kWorkFolderNameLength capital letters) last written longer than `age` ago: in
    // this unit's part, or, from the top "BKRM", in every unit's part. The top holds only the units' parts,
    // so no unit's code can be taken for a work folder.
    void removeWorkFoldersOlderThan(std::chrono::seconds age) const;
    // Whether a name is that of a work folder of the server's functions.
    static bool isWorkFolderName(const std::string& name);
    // Whether a resolved path is a work folder of this unit's part or lies in one: where the server's
    // functions leave their outputs.
    bool inWorkFolder(const std::filesystem::path& path) const;

    // The file or folder that `relative` names ("/" or "\" between folders; a leading "BKRM" folder, as in
    // the paths the server hands back, is the work folder itself). Refuses absolute paths, "..", control
    // characters, broken UTF-8 and anything whose real location lies outside the work folder, with a
    // Vietnamese std::runtime_error.
    std::filesystem::path resolve(const std::string& relative) const;
    // Like resolve(), but an empty result in place of the refusal.
    std::filesystem::path resolveOrEmpty(const std::string& relative) const noexcept;

    // A new folder (0700) with a name of kWorkFolderNameLength random capital letters, unguessable, in a
    // unit's part.
    std::filesystem::path createWorkFolder() const;

    // The files and folders in `folder` (a resolved path), by name.
    std::vector<FileMessages::Entry> list(const std::filesystem::path& folder) const;
    // A whole file; one larger than `maxSize` is refused.
    std::string readFile(const std::filesystem::path& file, std::size_t maxSize) const;
    // Writes a whole file (0600) into an existing folder under a temporary name, then gives it its name, so
    // a reader never sees half a file.
    void writeFile(const std::filesystem::path& file, const std::string& content) const;
    // A file, or a folder with everything in it; never the work folder itself.
    void remove(const std::filesystem::path& path) const;

    // How a path inside the work folder travels back to the client: "BKRM\<folder>\<file>".
    std::string clientPath(const std::filesystem::path& inside) const;

    // `text` with the folder's real path replaced by the way the client names it.
    std::string hideServerPath(std::string text) const;

private:
    struct AtRoot {};
    BkrmFolder(AtRoot, std::filesystem::path root) : root_(std::move(root)), top_(false) {}

    std::filesystem::path root_;
    bool top_ = true; // the whole "BKRM", not one unit's part
};
