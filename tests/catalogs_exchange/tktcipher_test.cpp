/*
 * Checks the cipher and the Base64 code against themselves and against the OpenSSL command-line
 * tool, in both directions. The tool is the independent reference: key derivation, encryption and
 * decryption must each agree with it for the same pass phrase. Other tests cover refusal of
 * malformed text, the choice between setting and environment for the pass phrase, and the Base64
 * edge cases. The tests need openssl on the path and share the phrase and the Vietnamese sample
 * text.
 */
#include "installationsettings.h"
#include "tktbase64.h"
#include "tktcipher.h"
#include "tkterror.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

const std::string kPhrase = "Thu-nghiem: 40 ky tu ASCII in duoc 0123!";
const std::string kVietnamese = "{\"tenDonVi\":\"Sở Tài chính – Kế hoạch\",\"n0\":\"1.234,5\"}\n";
const char* kFormatMessage = "Dữ liệu không đúng định dạng mã hóa TKT (thiếu Salted__)";

// Runs the OpenSSL command-line tool with an argument list (no shell); the pass phrase goes by environment.
std::string runOpenssl(const QStringList& arguments, const std::string& input) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The name must match the env: argument in kEnc. Passing the phrase this way also avoids any
    // quoting of its spaces and punctuation.
    environment.insert("TKT_TEST_PASS", QString::fromStdString(kPhrase));
    process.setProcessEnvironment(environment);
    process.start("openssl", arguments);
    EXPECT_TRUE(process.waitForStarted()) << "openssl is not installed";
    process.write(input.data(), static_cast<qint64>(input.size()));
    // Closing the channel signals the end of input; without it openssl would go on waiting for
    // more data and never exit.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished());
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

// The digest is named because the tool's default is not MD5 in every release, and another digest
// would derive another key. Callers append their own switches to a copy of this list.
const QStringList kEnc{"enc", "-aes-256-cbc", "-md", "md5", "-pass", "env:TKT_TEST_PASS"};

// Upper-case digits, as openssl prints them with -P. Byte 0xAB gives 0xAB >> 4 = 10, 'A', and 0xAB
// & 15 = 11, 'B'.
std::string hex(const unsigned char* bytes, size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Sets or removes an environment variable for one test.
class ScopedEnvironment {
public:
    // The old value is copied into a string because the pointer from getenv may not survive the
    // setenv below. Only the pointer to name is kept, so the name must outlive the object.
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        // A null value means the variable is removed for the lifetime of the object.
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnvironment() { old_.empty() ? unsetenv(name_) : setenv(name_, old_.c_str(), 1); }

private:
    const char* name_;
    std::string old_;
};

} // namespace

TEST(TktCipher, EncryptsToOneSaltedLineThatDecryptsBackEachTimeDifferently) {
    TktCipher cipher(kPhrase);
    std::string first = cipher.TktEncrypt(kVietnamese);
    std::string second = cipher.TktEncrypt(kVietnamese);
    // Each call draws a new salt, so equal plain text must not give equal output.
    EXPECT_NE(first, second);
    // Only ten characters are fixed. The 8 prefix bytes are 64 bits, ten Base64 characters carry
    // 60 of them, and the eleventh mixes the last 4 with 2 bits of the salt.
    EXPECT_TRUE(first.starts_with("U2FsdGVkX1")); // "Salted__"
    EXPECT_EQ(first.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(cipher.TktDecrypt(first), kVietnamese);
    EXPECT_EQ(cipher.TktDecrypt(second), kVietnamese);
    EXPECT_EQ(cipher.TktDecrypt(cipher.TktEncrypt("")), "");
}

TEST(TktCipher, KeyAndIvMatchOpensslEncP) {
    // A fixed salt makes the derivation repeatable, so both programs can be compared byte by byte.
    TktCipher::Salt salt{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    TktCipher::KeyIv ours = TktCipher::deriveKeyIv(kPhrase, salt);
    QStringList arguments = kEnc;
    // With -P the tool prints salt, key and IV and stops without encrypting, so empty input is
    // enough.
    arguments << "-P"
              << "-S" << QString::fromStdString(hex(salt.data(), salt.size()));
    std::string printed = runOpenssl(arguments, "");
    EXPECT_NE(printed.find("key=" + hex(ours.key.data(), ours.key.size()) + "\n"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("iv =" + hex(ours.iv.data(), ours.iv.size()) + "\n"), std::string::npos)
        << printed;
}

TEST(TktCipher, OpensslDecryptsOurFiles) {
    std::string ours = TktCipher(kPhrase).TktEncrypt(kVietnamese);
    QStringList arguments = kEnc;
    // -a reads Base64, and -A tells the tool that it all stands on one line, which is how
    // TktEncrypt writes it.
    arguments << "-d"
              << "-a"
              << "-A";
    EXPECT_EQ(runOpenssl(arguments, ours), kVietnamese);
}

TEST(TktCipher, DecryptsOpensslFilesOnOneLineOrWrapped) {
    TktCipher cipher(kPhrase);
    QStringList oneLine = kEnc;
    oneLine << "-a"
            << "-A";
    EXPECT_EQ(cipher.TktDecrypt(runOpenssl(oneLine, kVietnamese)), kVietnamese);
    QStringList wrapped = kEnc;
    // Without -A the tool breaks its Base64 into lines of 64 characters.
    wrapped << "-a";
    std::string text = runOpenssl(wrapped, kVietnamese + kVietnamese);
    // Makes sure the sample really wrapped: the first line break must not be the final one. The
    // text is doubled above to make it long enough.
    ASSERT_NE(text.find('\n'), text.size() - 1);
    EXPECT_EQ(cipher.TktDecrypt(text), kVietnamese + kVietnamese);
}

TEST(TktCipher, RefusesTextNotInTheSaltedForm) {
    TktCipher cipher(kPhrase);
    std::string valid = cipher.TktEncrypt("x");
    // Encrypting "x" gives 32 bytes: 8 of prefix, 8 of salt and one padded 16-byte block. The
    // cases below are cut or altered from these.
    std::string bytes = *TktBase64::decode(valid);
    std::string lowerCase = bytes;
    lowerCase.replace(0, 8, "salted__");
    // Covers a prefix in the wrong case, 15 bytes with one salt byte short, the prefix alone,
    // empty text, and two strings that are not Base64. All must end in the same message, whichever
    // check refuses them.
    const std::vector<std::string> cases{
        TktBase64::encode(lowerCase),
        TktBase64::encode(bytes.substr(0, 15)), // prefix and less than a salt
        TktBase64::encode("Salted__"),
        "",
        "not*base64!",
        valid.substr(0, valid.size() - 1) + "%",
    };
    for (const std::string& text : cases) {
        try {
            cipher.TktDecrypt(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const TktError& error) {
            EXPECT_STREQ(error.what(), kFormatMessage) << text;
        }
    }
}

TEST(TktCipher, PassPhraseComesFromTheSettingElseTheEnvironmentAndMustExist) {
    // The process id keeps test programs running side by side from sharing the settings file.
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("zared4-tkt-settings-" + std::to_string(getpid()) + ".conf");
    std::filesystem::remove(file);
    InstallationSettings settings(file.string());
    std::string plain = "dữ liệu";
    {
        // The variable must be absent here, or a phrase set on the developer's machine would make
        // fromSettings succeed. It is put back at the end of the block.
        ScopedEnvironment none(TktCipher::kEnvironment, nullptr);
        EXPECT_THROW(TktCipher::fromSettings(), TktError);
        EXPECT_THROW(TktCipher::fromSettings(&settings), TktError);
        EXPECT_THROW(TktCipher(""), TktError);
    }
    ScopedEnvironment fromEnvironment(TktCipher::kEnvironment, kPhrase.c_str());
    // The settings exist but hold no phrase yet, so the environment supplies it.
    EXPECT_EQ(TktCipher(kPhrase).TktDecrypt(TktCipher::fromSettings(&settings).TktEncrypt(plain)), plain);
    // Now both sources hold a phrase, and decrypting with the setting's one proves that it wins.
    settings.setValue(TktCipher::kSettingKey, "cụm khác");
    EXPECT_EQ(TktCipher("cụm khác").TktDecrypt(TktCipher::fromSettings(&settings).TktEncrypt(plain)), plain);
    std::filesystem::remove(file);
}

TEST(TktBase64, RoundTripsEveryTailLength) {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    // Covers every remainder modulo 3, which decides the padding: 255 needs none, 256 leaves one
    // byte and needs two signs. The longer parts also carry a zero byte and bytes above 127.
    for (size_t length : {0, 1, 2, 3, 4, 5, 255, 256}) {
        std::string part = bytes.substr(0, length);
        std::string text = TktBase64::encode(part);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(TktBase64::decode(text), part);
    }
    EXPECT_EQ(TktBase64::encode("Salted__"), "U2FsdGVkX18=");
    // Missing padding is accepted, but a padding sign in the middle is not, nor is a single
    // character, whose 6 bits cannot make up a byte.
    EXPECT_EQ(TktBase64::decode("U2FsdGVkX18"), "Salted__");
    EXPECT_FALSE(TktBase64::decode("U2Fs=dGVk"));
    EXPECT_FALSE(TktBase64::decode("U"));
}
