/*
 * Downloads the version text, the release notes and the package through one shared retry path.
 * fetchWithFallback tries the current base and, after a failure, one more pick; current_ is kept
 * between calls, so a switch made for one file also decides where the next one is asked first. The
 * public methods add their own checks and turn bad content into Refused. For the package the order
 * is key, download, signature, check, and its file is removed when one of these fails.
 */
#include "updatechecker.h"

#include "asciitext.h"
#include "connectionplan.h"
#include "dailylog.h"
#include "packagesignature.h"
#include "wzversion.h"

#include <QString>

#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// One to four whole numbers joined by dots: what a release's version looks like.
bool isDottedVersion(const std::string& text) {
    int parts = 0;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, '.')) {
        // Nine digits at most, so that a part (up to 999999999) fits a 32-bit int.
        if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        ++parts;
    }
    // For "12.3." getline yields just "12" and "3", so the final dot needs its own test. Empty
    // text gives parts = 0, which ends the expression before back() is evaluated.
    return parts >= 1 && parts <= 4 && text.back() != '.';
}

} // namespace

UpdateChecker::UpdateChecker(std::vector<std::string> bases, const Draw& draw, LineHandler lines)
    : bases_(std::move(bases)), draw_(draw), lines_(std::move(lines)) {
    current_ = ConnectionPlan::PickEntry(bases_, true, {}, draw_);
}

void UpdateChecker::switchBase() {
    // The other base; with one base, or with equal entries, one of them again rather than a search.
    current_ = ConnectionPlan::PickEntry(bases_, false, current_, draw_);
}

void UpdateChecker::report(const std::string& line) const {
    WriteLog(line);
    if (lines_)
        lines_(line);
}

UpdateChecker::Result UpdateChecker::fetchWithFallback(const std::string& fileName, const Attempt& attempt) {
    if (bases_.empty()) {
        const std::string message = "Chưa cài đặt địa chỉ máy chủ cập nhật (update.base)";
        report(message);
        return {Status::Failed, message};
    }
    Result outcome;
    for (int round = 0; round < 2; ++round) {
        if (round == 1)
            switchBase();
        // Plain concatenation: a base has to end with its own separator.
        const std::string url = current_ + fileName;
        const HttpFetcher::Result fetched = attempt(url);
        if (fetched.ok())
            return {Status::Ok, {}};
        switch (fetched.status) {
        // A stop through the progress handler ends the whole fetch; the second base is not tried.
        case HttpFetcher::Status::Terminated:
            report("Dowwnload file: " + url + " bị dừng");
            return {Status::Terminated, fetched.error};
        case HttpFetcher::Status::ServerError:
            // The detailed server error goes to the log alone; the line handler gets the shorter
            // line below.
            WriteLog(fetched.error);
            report("Dowwnload file: " + url + " bị lỗi");
            break;
        default:
            report(fetched.error);
            break;
        }
        outcome = {Status::Failed, fetched.error};
    }
    return outcome;
}

UpdateChecker::Result UpdateChecker::fetchToString(const std::string& fileName, std::string& body,
                                                   std::uint64_t maxBytes) {
    return fetchWithFallback(
        fileName, [&](const std::string& url) { return fetcher_.fetchToString(url, body, maxBytes); });
}

UpdateChecker::Result UpdateChecker::fetchPublishedVersion(std::string& version) {
    // Cleared first, so the caller holds an empty version whenever the result is not Ok.
    version.clear();
    std::string text;
    Result result = fetchToString(kVersionFile, text, kMaxVersionBytes);
    if (!result.ok())
        return result;
    std::string firstLine = text.substr(0, text.find('\n'));
    // A version file saved by a Windows editor may start with a byte-order mark.
    if (firstLine.rfind("\xEF\xBB\xBF", 0) == 0)
        firstLine.erase(0, 3);
    firstLine = trimBlanks(firstLine);
    if (!isDottedVersion(firstLine)) {
        const std::string message =
            std::string("Tệp phiên bản ") + kVersionFile + " trên máy chủ không hợp lệ";
        report(message);
        return {Status::Refused, message};
    }
    version = firstLine;
    return result;
}

bool UpdateChecker::isNewer(const std::string& published, const std::string& running) {
    return CompareVersions(QString::fromStdString(published), QString::fromStdString(running)) == 1;
}

UpdateChecker::Result UpdateChecker::fetchReleaseNotes(std::string& notes) {
    return fetchToString(kNotesFile, notes, kMaxNotesBytes);
}

UpdateChecker::Result UpdateChecker::fetchVerifiedPackage(const std::string& publicKeySetting,
                                                          const fs::path& file) {
    // The error_code overload keeps a failed removal from throwing and hiding the reason for the
    // refusal.
    auto refuse = [&](const std::string& message) {
        std::error_code ignored;
        fs::remove(file, ignored);
        report(message);
        return Result{Status::Refused, message};
    };
    // Held in an optional because the constructor throws on a bad key, while the object must
    // outlive the try block for the check at the end.
    std::optional<PackageSignature> signature;
    try {
        signature.emplace(publicKeySetting);
    } catch (const std::exception& error) {
        return refuse(error.what());
    }

    Result result = fetchWithFallback(kPackageFile, [&](const std::string& url) {
        return fetcher_.fetchToFile(url, file, kMaxPackageBytes);
    });
    std::string signatureFile;
    // If the package came from the second base, current_ now names that base, so its signature is
    // asked there first.
    if (result.ok())
        result =
            fetchToString(std::string(kPackageFile) + kSignatureSuffix, signatureFile, kMaxSignatureBytes);
    // The status is passed on as it is, so Terminated stays distinct from Failed; the attempts
    // have already reported their lines.
    if (!result.ok()) {
        std::error_code ignored;
        fs::remove(file, ignored);
        return result;
    }
    if (!signature->verifiesFile(file, signatureFile, kMaxPackageBytes))
        return refuse(
            std::string("Gói cập nhật ") + kPackageFile +
            " không đúng chữ ký số của nhà sản xuất (bị sửa đổi hoặc tải về không đủ), đã bị từ chối");
    return result;
}
