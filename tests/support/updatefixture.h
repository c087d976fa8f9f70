/*
 * Builds signed update packages in memory and serves them over HTTP on loopback. makeZip turns
 * ZipItems into archive bytes, KeyPair::sign signs such bytes, and PublishedRelease::publish puts
 * package and signature on its server. Both travel as std::string holding raw binary, zero bytes
 * included, so their length comes from size() and not from a terminator. TempFolder can supply the
 * scratch folder that makeZip writes in.
 */
#pragma once
#include "loopbackhttpserver.h"

#include <sodium.h>
#include <sys/stat.h>
#include <zip.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// Pieces the self-update tests share: a signing key pair made for the test, ZIP packages with chosen entry
// types and modes, a throwaway folder, and a snapshot of a folder's files to show that nothing changed.
namespace updatefixture {

namespace fs = std::filesystem;

struct KeyPair {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};

    KeyPair() {
        // sodium_init() returns 1 when the library is already set up, so only a negative result is
        // a failure and a test may make several key pairs.
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium");
        crypto_sign_keypair(publicKey.data(), secretKey.data());
    }

    std::string publicKeyBase64() const {
        // The length macro counts the padding and the closing zero: a 32-byte key gives 44
        // characters, so 45 in all.
        char text[sodium_base64_ENCODED_LEN(crypto_sign_PUBLICKEYBYTES, sodium_base64_VARIANT_ORIGINAL)];
        sodium_bin2base64(text, sizeof text, publicKey.data(), publicKey.size(),
                          sodium_base64_VARIANT_ORIGINAL);
        return text;
    }

    std::string publicKeyHex() const {
        char text[crypto_sign_PUBLICKEYBYTES * 2 + 1];
        sodium_bin2hex(text, sizeof text, publicKey.data(), publicKey.size());
        return text;
    }

    // The raw 64-byte detached signature.
    std::string sign(const std::string& data) const {
        // Sized before the call because libsodium writes straight into it; the length output is
        // nullptr since a detached signature has a fixed size.
        std::string signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                             secretKey.data());
        return signature;
    }
};

struct ZipItem {
    std::string name;
    std::string data;
    unsigned mode = S_IFREG | 0644; // Unix type and permissions stored with the entry
};

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const fs::path& path, const std::string& data) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

// The bytes of a ZIP archive holding the items, written through libzip.
inline std::string makeZip(const fs::path& scratch, const std::vector<ZipItem>& items) {
    const fs::path file = scratch / "package.zip";
    fs::remove(file);
    int code = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        throw std::runtime_error("zip_open");
    for (const ZipItem& item : items) {
        // The last argument 0 leaves the buffer with the caller, and libzip reads it only in
        // zip_close(), so the items must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, item.data.data(), item.data.size(), 0);
        const zip_int64_t index = S_ISDIR(item.mode)
                                      ? zip_dir_add(archive, item.name.c_str(), ZIP_FL_ENC_UTF_8)
                                      : zip_file_add(archive, item.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        // zip_file_add() takes the source over on success, but zip_dir_add() is never given it, so
        // a folder's source is freed here.
        if (S_ISDIR(item.mode))
            zip_source_free(source);
        // The Unix mode goes into the upper 16 bits of the external attributes: S_IFREG | 0644 is
        // 0x81A4, stored as 0x81A40000.
        if (index < 0 || zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                                          ZIP_OPSYS_UNIX, zip_uint32_t(item.mode) << 16) != 0)
            throw std::runtime_error("zip entry " + item.name);
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error("zip_close");
    return readFile(file);
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "zared4-update-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        // Gives the owner back the access that emptying the folder needs, in case a test took it
        // away; the error code keeps the destructor from throwing.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Every entry under folder (relative path → content; folders and links marked), to compare before and after.
inline std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(entry.path(), folder).string();
        // is_directory() follows links, so a link to a folder would be recorded as a plain folder
        // if this test did not come first.
        if (entry.is_symlink())
            files[relative] = "<link " + fs::read_symlink(entry.path()).string() + ">";
        else if (entry.is_directory())
            files[relative] = "<folder>";
        else
            files[relative] = readFile(entry.path());
    }
    return files;
}

// An update server on loopback publishing a version, release notes, a package and its signature.
struct PublishedRelease {
    LoopbackHttpServer server;

    // The signature is served as given and not checked against the package, so a test can also
    // publish a pair that does not match.
    void publish(const std::string& version, const std::string& package, const std::string& signature,
                 const std::string& notes = "{\\rtf1 Phiên bản mới\\par}") {
        server.serve("/UPDATE/KVETH12.TXT", version + "\r\n");
        server.serve("/UPDATE/KVETHNEW12.RTF", notes);
        server.serve("/UPDATE/KVETH12A.ZIP", package);
        server.serve("/UPDATE/KVETH12A.ZIP.sig", signature);
    }
};

} // namespace updatefixture
