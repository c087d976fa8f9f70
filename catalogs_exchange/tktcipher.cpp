/*
 * Encrypts and decrypts text with a key and IV derived from the held pass phrase and a salt.
 * Encryption puts the marker and salt before the ciphertext and encodes the whole; decryption
 * takes the salt back out of the message and derives the same key from it. Both directions share
 * one OpenSSL helper, and the derived key lives only as long as the call that needs it.
 */
#include "tktcipher.h"

#include "installationsettings.h"
#include "tktbase64.h"
#include "tkterror.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

constexpr std::string_view kMagic = "Salted__";
constexpr const char* kFormatError = "Dữ liệu không đúng định dạng mã hóa TKT (thiếu Salted__)";

// Wipes derived key material when it goes out of scope.
struct ScopedKeyIv {
    TktCipher::KeyIv value;
    // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is about
    // to go away.
    ~ScopedKeyIv() { OPENSSL_cleanse(&value, sizeof value); }
};

// Runs the whole input through one update and one final call. OpenSSL pads by default, so the
// final call writes the last padded block when encrypting and, when decrypting, fails if the
// padding does not fit, as it usually does with a wrong pass phrase.
std::string aes256Cbc(bool encrypt, const TktCipher::KeyIv& keyIv, std::string_view input) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, keyIv.key.data(), keyIv.iv.data(),
                                  encrypt ? 1 : 0) != 1)
        throw TktError("Khởi tạo AES-256-CBC lỗi");
    const char* step = encrypt ? "Mã hóa AES-256-CBC lỗi" : "Giải mã AES-256-CBC lỗi";
    // Padding makes the output longer than the input: 16 bytes encrypt to 32, so the buffer needs
    // room for at least one block more.
    std::string output(input.size() + EVP_MAX_BLOCK_LENGTH, '\0');
    int written = 0;
    int finalWritten = 0;
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    if (EVP_CipherUpdate(ctx.get(), out, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out + written, &finalWritten) != 1)
        throw TktError(step);
    output.resize(static_cast<size_t>(written + finalWritten));
    return output;
}

} // namespace

TktCipher::TktCipher(std::string passPhrase) : passPhrase_(std::move(passPhrase)) {
    if (passPhrase_.empty())
        throw TktError(std::string("Chưa thiết lập cụm mật khẩu của tệp TKT Offline (thiết lập ") +
                       kSettingKey + " hoặc biến môi trường " + kEnvironment + ")");
}

// Copies of the object hold their own pass phrase, and each wipes its own here.
TktCipher::~TktCipher() {
    OPENSSL_cleanse(passPhrase_.data(), passPhrase_.size());
}

// An empty setting counts as unset and leads on to the environment variable; if that gives nothing
// either, the constructor throws.
TktCipher TktCipher::fromSettings(const InstallationSettings* settings) {
    std::string phrase = settings ? settings->value(kSettingKey) : std::string();
    if (phrase.empty())
        if (const char* fromEnvironment = std::getenv(kEnvironment))
            phrase = fromEnvironment;
    return TktCipher(std::move(phrase));
}

// The derivation chains 16-byte MD5 digests: the first three make the 32-byte key, the fourth the
// IV. Another digest or round count would give a different key and leave existing files
// unreadable.
TktCipher::KeyIv TktCipher::deriveKeyIv(std::string_view passPhrase, const Salt& salt) {
    KeyIv keyIv{};
    if (EVP_BytesToKey(EVP_aes_256_cbc(), EVP_md5(), salt.data(),
                       reinterpret_cast<const unsigned char*>(passPhrase.data()),
                       static_cast<int>(passPhrase.size()), 1, keyIv.key.data(), keyIv.iv.data()) == 0)
        throw TktError("Tạo khóa AES từ cụm mật khẩu lỗi");
    return keyIv;
}

std::string TktCipher::TktEncrypt(std::string_view plainUtf8) const {
    Salt salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        throw TktError("Sinh salt ngẫu nhiên lỗi");
    return TktEncrypt(plainUtf8, salt);
}

std::string TktCipher::TktEncrypt(std::string_view plainUtf8, const Salt& salt) const {
    ScopedKeyIv keyIv{deriveKeyIv(passPhrase_, salt)};
    std::string bytes(kMagic);
    bytes.append(reinterpret_cast<const char*>(salt.data()), salt.size());
    bytes += aes256Cbc(true, keyIv.value, plainUtf8);
    return TktBase64::encode(bytes);
}

std::string TktCipher::TktDecrypt(std::string_view encrypted) const {
    std::optional<std::string> bytes = TktBase64::decode(encrypted);
    // The size test comes first so that the salt can be copied without running past the end: 8
    // marker bytes and 8 salt bytes make 16 at least.
    if (!bytes || bytes->size() < kMagic.size() + kSaltSize || !bytes->starts_with(kMagic))
        throw TktError(kFormatError);
    Salt salt{};
    std::copy_n(bytes->begin() + kMagic.size(), kSaltSize, salt.begin());
    ScopedKeyIv keyIv{deriveKeyIv(passPhrase_, salt)};
    return aes256Cbc(false, keyIv.value, std::string_view(*bytes).substr(kMagic.size() + kSaltSize));
}
