/*
 * Runs blocking libcurl transfers. newHandle prepares an easy handle with the shared restrictions,
 * fetch adds the callbacks and the size cap, performs the transfer and turns curl's code and the
 * HTTP status into a Result. During the transfer onData hands chunks to the caller's sink and
 * onProgress asks whether to go on, both working on one Transfer that lives on fetch's stack.
 * fetchToString and fetchToFile differ in the sink they supply, while isReachable runs a transfer
 * of its own and looks at the status code alone.
 */
#include "httpfetcher.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace {

// curl_global_init has to come before the first easy handle and may not run twice at once in every
// libcurl build; call_once makes simultaneous first callers wait for a single initialisation.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The result is empty when curl cannot create a handle, so callers test it before setting further
// options.
CurlHandle newHandle(const std::string& url) {
    initialiseCurlOnce();
    CurlHandle handle(curl_easy_init());
    if (!handle)
        return handle;
    CURL* h = handle.get();
    // curl copies string options, so url need not outlive this call.
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Only web addresses: a setting or a redirect must not lead to file:// or other schemes.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 3L);
    // Keeps curl from using signals for its time-outs, which would disturb a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, HttpFetcher::kConnectSeconds);
    // These two options work as a pair: a speed below 1 byte per second for kStallSeconds ends the
    // transfer as timed out. No total time is set here, so a slow download that keeps moving may
    // finish.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, HttpFetcher::kStallSeconds);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "ZARED4-update");
    return handle;
}

std::string reasonOf(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "không tìm thấy máy chủ";
    case CURLE_COULDNT_CONNECT:
        return "không kết nối được máy chủ";
    case CURLE_OPERATION_TIMEDOUT:
        return "quá thời gian chờ máy chủ trả lời";
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return "tệp tải về bị cắt ngang, không đủ dữ liệu";
    case CURLE_FILESIZE_EXCEEDED:
        return "tệp lớn hơn mức cho phép";
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return "địa chỉ không hợp lệ (chỉ nhận http hoặc https)";
    case CURLE_WRITE_ERROR:
        return "không ghi được tệp tải về";
    case CURLE_TOO_MANY_REDIRECTS:
        return "máy chủ chuyển hướng quá nhiều lần";
    default:
        return std::string("lỗi mạng (") + curl_easy_strerror(code) + ")";
    }
}

// Both pointers are borrowed: what they point to must stay alive until curl_easy_perform returns.
struct Transfer {
    const std::function<bool(const char*, std::size_t)>* sink;
    const HttpFetcher::ProgressHandler* progress;
    std::uint64_t maxBytes;
    std::uint64_t received = 0;
    bool overLimit = false;
    bool sinkFailed = false;
};

// curl passes an element size of 1 first, so the second size is the byte count. Returning anything
// else than that count makes curl stop with CURLE_WRITE_ERROR.
size_t onData(char* data, size_t, size_t size, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    // A server that announces no length is held to the limit here.
    if (transfer->received + size > transfer->maxBytes) {
        // Tells fetch that the write error curl will report is really the size limit. With
        // maxBytes 1000 and 900 received, a chunk of 100 passes and one of 101 stops here.
        transfer->overLimit = true;
        return 0;
    }
    if (!(*transfer->sink)(data, size)) {
        transfer->sinkFailed = true;
        return 0;
    }
    transfer->received += size;
    return size;
}

int onProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    if (!*transfer->progress)
        return 0;
    HttpFetcher::Progress progress;
    progress.received = static_cast<std::uint64_t>(now);
    progress.total = static_cast<std::uint64_t>(total);
    // A non-zero return makes curl end with CURLE_ABORTED_BY_CALLBACK, which fetch reports as
    // Terminated.
    return (*transfer->progress)(progress) ? 0 : 1;
}

} // namespace

HttpFetcher::Result HttpFetcher::fetch(const std::string& url, const Sink& sink,
                                       std::uint64_t maxBytes) const {
    Result result;
    CurlHandle handle = newHandle(url);
    if (!handle) {
        result.error = "Không tải được " + url + ": không khởi tạo được thư viện mạng";
        return result;
    }
    CURL* h = handle.get();
    Transfer transfer{&sink, &progress_, maxBytes};
    // Declared outside the block below because transfer.progress points at it until the transfer
    // ends.
    ProgressHandler timed;
    if (progress_) {
        // The handler sees the time and speed of the transfer as well as the byte counts.
        timed = [this, h](const Progress& raw) {
            Progress progress = raw;
            curl_off_t micros = 0;
            curl_off_t speed = 0;
            curl_easy_getinfo(h, CURLINFO_TOTAL_TIME_T, &micros);
            curl_easy_getinfo(h, CURLINFO_SPEED_DOWNLOAD_T, &speed);
            // curl counts in microseconds: 2500000 becomes 2.5 seconds.
            progress.seconds = static_cast<double>(micros) / 1e6;
            progress.bytesPerSecond = static_cast<double>(speed);
            return progress_(progress);
        };
        transfer.progress = &timed;
        // curl leaves progress calls switched off by default, so without this line onProgress
        // would not run.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    }
    // A status of 400 or above then ends in CURLE_HTTP_RETURNED_ERROR, and the server's error page
    // does not reach the sink as if it were the file.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);

    const CURLcode code = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.httpCode);
    result.bytes = transfer.received;
    // Finishing without a curl error is not enough: a 204 also gives CURLE_OK but falls through to
    // ServerError.
    if (code == CURLE_OK && result.httpCode == 200) {
        result.status = Status::Ok;
        return result;
    }
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        result.status = Status::Terminated;
        result.error = "Đã dừng tải " + url;
    } else if (code == CURLE_HTTP_RETURNED_ERROR || (code == CURLE_OK && result.httpCode != 200)) {
        result.status = Status::ServerError;
        result.error = "Máy chủ trả lời lỗi " + std::to_string(result.httpCode) + " khi tải " + url;
    } else {
        result.status = Status::Failed;
        const CURLcode reason = transfer.overLimit ? CURLE_FILESIZE_EXCEEDED : code;
        result.error = "Không tải được " + url + ": " + reasonOf(reason);
    }
    return result;
}

HttpFetcher::Result HttpFetcher::fetchToString(const std::string& url, std::string& body,
                                               std::uint64_t maxBytes) const {
    body.clear();
    return fetch(
        url,
        [&body](const char* data, std::size_t size) {
            body.append(data, size);
            return true;
        },
        maxBytes);
}

HttpFetcher::Result HttpFetcher::fetchToFile(const std::string& url, const std::filesystem::path& file,
                                             std::uint64_t maxBytes) const {
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
    if (!out) {
        Result result;
        result.error = "Không ghi được tệp tạm " + file.string();
        return result;
    }
    Result result = fetch(
        url,
        [&out](const char* data, std::size_t size) { return std::fwrite(data, 1, size, out.get()) == size; },
        maxBytes);
    // Buffered bytes may fail to reach the disk only at closing, and FileCloser would drop that
    // result, so the file is released and closed by hand. An error from the transfer itself keeps
    // its own text.
    if (std::fclose(out.release()) != 0 && result.ok()) {
        result.status = Status::Failed;
        result.error = "Không ghi được tệp tạm " + file.string();
    }
    return result;
}

bool HttpFetcher::isReachable(const std::string& url) {
    CurlHandle handle = newHandle(url);
    if (!handle)
        return false;
    CURL* h = handle.get();
    // Any status line is an answer; the body is not needed, so the first chunk ends the transfer.
    curl_easy_setopt(h, CURLOPT_TIMEOUT, kConnectSeconds + 5);
    // The plus sign turns the lambda into a plain function pointer, which the variadic
    // curl_easy_setopt needs.
    curl_easy_setopt(
        h, CURLOPT_WRITEFUNCTION, +[](char*, size_t, size_t, void*) -> size_t { return 0; });
    // The code is ignored because refusing the first chunk counts as a write error even though the
    // server answered; the status stays 0 only when no answer came.
    curl_easy_perform(h);
    long httpCode = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &httpCode);
    return httpCode > 0;
}
