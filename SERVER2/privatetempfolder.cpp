#include "privatetempfolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

PrivateTempFolder::PrivateTempFolder(const std::string& parent, const std::string& prefix) {
    fs::path base = parent.empty() ? fs::temp_directory_path() : fs::path(parent);
    std::string pattern = (base / (prefix + "XXXXXX")).string();
    // mkdtemp makes the folder 0700.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("Không tạo được thư mục tạm trong " + base.string() + ": " +
                                 std::strerror(errno));
    path_ = pattern;
}

PrivateTempFolder::~PrivateTempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}
