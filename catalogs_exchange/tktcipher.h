#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

class InstallationSettings;

// The TKT offline tool's cipher: the salted form of "openssl enc -aes-256-cbc -md md5 -a -A", i.e. Base64 on
// one line of "Salted__" + 8-byte salt + AES-256-CBC (PKCS#7) of the UTF-8 text, key and IV from the pass
// phrase and salt by EVP_BytesToKey (MD5, one round). The pass phrase is fixed by the tool and must equal
// its own; it is an installation setting and is never logged or shown. Errors raise TktError.
class TktCipher {
public:
    static constexpr const char* kSettingKey = "tkt.passphrase";
    static constexpr const char* kEnvironment = "ZARED4_TKT_PASSPHRASE";
    static constexpr size_t kSaltSize = 8;
    using Salt = std::array<unsigned char, kSaltSize>;
    struct KeyIv {
        std::array<unsigned char, 32> key;
        std::array<unsigned char, 16> iv;
    };

    explicit TktCipher(std::string passPhrase);
    ~TktCipher();
    TktCipher(const TktCipher&) = default;
    TktCipher& operator=(const TktCipher&) = default;

    // The installation's pass phrase: the setting "tkt.passphrase" when `settings` holds one, else
    // $ZARED4_TKT_PASSPHRASE; raises TktError when neither is set.
    static TktCipher fromSettings(const InstallationSettings* settings = nullptr);

    // A fresh random salt each call, so the same text encrypts differently every time.
    std::string TktEncrypt(std::string_view plainUtf8) const;
    std::string TktEncrypt(std::string_view plainUtf8, const Salt& salt) const;
    // Raises "Dữ liệu không đúng định dạng mã hóa TKT (thiếu Salted__)" for text not in the form above.
    std::string TktDecrypt(std::string_view encrypted) const;

    static KeyIv deriveKeyIv(std::string_view passPhrase, const Salt& salt);

private:
    std::string passPhrase_;
};
