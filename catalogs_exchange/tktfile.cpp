/*
 * Reads and writes whole files in binary mode, so line ends pass unchanged on every platform.
 */
#include "tktfile.h"

#include "tkterror.h"

#include <fstream>
#include <iterator>

std::string TktFile::readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw TktError("Không mở được tệp " + file.string());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw TktError("Không đọc được tệp " + file.string());
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    return text;
}

void TktFile::writeText(const std::filesystem::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes what is still buffered, so the test after it covers a failed open, a failed
    // write and a failed flush alike.
    out.close();
    if (!out)
        throw TktError("Không ghi được tệp " + file.string());
}
