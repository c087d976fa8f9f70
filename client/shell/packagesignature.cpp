/*
 * Decodes a public key once, at construction, and then checks detached signatures over package
 * bytes with it. Key and signature text go through the same decoder, which accepts hex and two
 * base64 alphabets and reports failure as an empty string. The check on a file loads it whole and
 * passes the bytes to the in-memory check, so both give the same verdict.
 */
#include "packagesignature.h"

#include "asciitext.h"

#include <sodium.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

bool isHex(const std::string& text) {
    return text.size() % 2 == 0 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// A negative variant selects hex. The null end pointer makes libsodium fail unless the whole text
// was consumed, so a valid beginning followed by other characters gives an empty result.
std::string decodeWith(const std::string& text, int base64Variant) {
    // Decoded bytes never outnumber the characters of either encoding, so the text's length is
    // room enough; the real length is cut to afterwards.
    std::string bytes(text.size(), '\0');
    size_t length = 0;
    const int rc =
        base64Variant < 0
            ? sodium_hex2bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                             text.size(), nullptr, &length, nullptr)
            : sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                                text.size(), nullptr, &length, nullptr, base64Variant);
    if (rc != 0)
        return {};
    bytes.resize(length);
    return bytes;
}

} // namespace

std::string PackageSignature::decodeText(const std::string& text) {
    const std::string clean = trimBlanks(text);
    if (clean.empty())
        return {};
    // Hex must be tried first, because its digits are also base64 characters: a key of 64 hex
    // digits would otherwise decode to 48 bytes instead of 32.
    if (isHex(clean))
        return decodeWith(clean, -1);
    std::string bytes = decodeWith(clean, sodium_base64_VARIANT_ORIGINAL);
    return bytes.empty() ? decodeWith(clean, sodium_base64_VARIANT_URLSAFE) : bytes;
}

PackageSignature::PackageSignature(const std::string& publicKeySetting) {
    // A repeated call returns 1, which is no failure, so each object may do this.
    if (sodium_init() < 0)
        throw std::runtime_error("Không khởi tạo được thư viện mã hóa (libsodium)");
    const std::string key = decodeText(publicKeySetting);
    // The decoder returns empty both for a blank setting and for unreadable text; testing the
    // setting itself gives the blank one its own message.
    if (trimBlanks(publicKeySetting).empty())
        throw std::invalid_argument(
            "Chưa cài đặt khóa công khai để kiểm tra gói cập nhật (update.publickey)");
    if (key.size() != kKeyBytes)
        throw std::invalid_argument("Khóa công khai kiểm tra gói cập nhật (update.publickey) không hợp lệ");
    std::copy(key.begin(), key.end(), key_.begin());
}

bool PackageSignature::verifies(const std::string& package, const std::string& signatureFile) const {
    // The length tells the forms apart: 64 raw bytes take 88 characters in padded base64 and 128
    // in hex. Raw bytes skip the decoder, whose trimming could remove some of them.
    const std::string signature =
        signatureFile.size() == kSignatureBytes ? signatureFile : decodeText(signatureFile);
    if (signature.size() != kSignatureBytes)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(package.data()), package.size(),
                                       key_.data()) == 0;
}

bool PackageSignature::verifiesFile(const std::filesystem::path& package, const std::string& signatureFile,
                                    std::uint64_t maxBytes) const {
    std::error_code error;
    const auto size = std::filesystem::file_size(package, error);
    // Checked before the buffer is allocated, so a file over the limit is never loaded.
    if (error || size > maxBytes)
        return false;
    std::ifstream in(package, std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    // Exactly the measured size must be read and the end must follow; a file that shrank or grew
    // in between does not verify.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) || in.peek() != EOF)
        return false;
    return verifies(bytes, signatureFile);
}
