#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

// Checks that an update package is the one the program's maker signed: an Ed25519 signature (libsodium)
// over the package's bytes, detached in "<package>.sig" (64 raw bytes, or their base64 or hex text), with
// the maker's public key from the installation settings (base64 or hex of its 32 bytes). Sign a package so:
//   openssl pkeyutl -sign -rawin -inkey maker.pem -in KVETH12A.ZIP -out KVETH12A.ZIP.sig
class PackageSignature {
public:
    static constexpr std::size_t kKeyBytes = 32;
    static constexpr std::size_t kSignatureBytes = 64;

    // Throws std::invalid_argument (Vietnamese text) when the setting is empty or not a 32-byte key.
    explicit PackageSignature(const std::string& publicKeySetting);

    // True only when `signatureFile` decodes to a signature and it matches the package with this key.
    bool verifies(const std::string& package, const std::string& signatureFile) const;
    // The same for a package on disk; a file that cannot be read, or one over maxBytes, does not verify.
    bool verifiesFile(const std::filesystem::path& package, const std::string& signatureFile,
                      std::uint64_t maxBytes) const;

    // The raw bytes of base64 or hex text, trimmed; empty when the text is neither.
    static std::string decodeText(const std::string& text);

private:
    std::array<unsigned char, kKeyBytes> key_{};
};
