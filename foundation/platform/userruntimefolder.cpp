/*
 * Chooses the per-user folder for local sockets and checks that it is private. Path() and
 * ServerSocket() only build names, so Prepare() has to run on the folder before a socket is made
 * in it.
 */
#include "userruntimefolder.h"

#include "systemerrortext.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::string UserRuntimeFolder::Path() {
    std::error_code ec;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && *runtime == '/' && fs::is_directory(runtime, ec))
        return std::string(runtime) + "/zared4";
    return (fs::temp_directory_path(ec) / ("zared4-" + std::to_string(::geteuid()))).string();
}

std::string UserRuntimeFolder::ServerSocket() {
    return Path() + "/appserver-" + std::to_string(::getpid()) + ".sock";
}

void UserRuntimeFolder::Prepare(const std::string& folder) {
    // An existing folder is no failure yet; the checks below decide whether it will do.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("Không tạo được thư mục " + folder + ": " + SystemErrorText(errno));
    struct stat info {};
    // lstat() does not follow a symbolic link, so a link fails the S_ISDIR test even when it
    // points to a folder.
    if (::lstat(folder.c_str(), &info) != 0)
        throw std::runtime_error("Không đọc được thư mục " + folder + ": " + SystemErrorText(errno));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        throw std::runtime_error("Thư mục " + folder +
                                 " không thuộc riêng người dùng này (phải là thư mục 0700 của người dùng)");
}
