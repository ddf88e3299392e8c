/*
 * Runs one HTTP exchange at a time on a libcurl easy handle that the constructor makes and the
 * destructor frees. httpMethod resets the handle and sets every option from the client's fields.
 * libcurl then calls the three static callbacks with this object: onHeader and onBody fill
 * replyHeaders_ and replyBody_, and onProgress reports progress and checks aborted_ and the stop
 * token. After the transfer the body moves into document_, which held the request body, so a
 * caller fills document() before the call and reads it after. libcurl's global set-up runs once
 * per process, before the first handle is made.
 */
#include "web/HttpClient.h"

#include "base/IniFile.h"
#include "base/TextCodec.h"
#include "core/ConfigFile.h"
#include "web/WebState.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <curl/curl.h>
#include <mutex>

namespace ir::web {

namespace {

CURL* handleOf(void* curl) {
    return static_cast<CURL*>(curl);
}

// call_once keeps the global set-up to a single run even when clients are made on several threads
// at once.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The whole text must be a decimal port in 1..65535, else the result is 0: "8080" gives 8080,
// while "80x", "" and "70000" give 0. httpMethod turns 0 into port 8000.
long portOf(std::string_view text) {
    long port = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) return 0;
    return port;
}

// Owns a libcurl header list and frees it on every way out of httpMethod, after the handle has
// been reset.
class HeaderList {
  public:
    ~HeaderList() { curl_slist_free_all(list_); }
    void add(const std::string& line) {
        // curl_slist_append returns null on failure and leaves the old list whole, so a failed
        // line is dropped without losing the list.
        if (curl_slist* grown = curl_slist_append(list_, line.c_str())) list_ = grown;
    }
    curl_slist* get() const { return list_; }

  private:
    curl_slist* list_ = nullptr;
};

} // namespace

HttpClient::HttpClient() {
    initCurlOnce();
    // The handle may be null; httpMethod then fails at once.
    curl_ = curl_easy_init();
}

HttpClient::HttpClient(const WebState& web) : HttpClient() {
    caFile_ = web.CaFile;
    web_ = &web;
}

HttpClient::~HttpClient() {
    if (curl_) curl_easy_cleanup(handleOf(curl_));
}

// tooLarge_ and aborted_ are left as they are, so an aborted client stays aborted.
void HttpClient::clear() {
    headers_.clear();
    document_.clear();
    replyHeaders_.clear();
    resultCode_ = 0;
}

void HttpClient::setProxy(std::string host, std::string_view port) {
    proxyHost_ = std::move(host);
    proxyPort_ = portOf(port);
}

void HttpClient::useConfiguredProxy() {
    assert(web_ != nullptr);
    const ir::base::IniFile config = ir::core::LoadConfigIni(web_->core());
    setProxy(config.readString(ir::core::kConfigSection, "proxySvr"),
             config.readString(ir::core::kConfigSection, "proxtPort", ir::core::kDefaultProxyPort));
}

bool HttpClient::replyHeadersContain(std::string_view text) const {
    const std::string wanted = ir::base::toLowerAscii(text);
    // A substring search on lower-cased copies, so spacing still counts: "content-encoding: GZIP"
    // matches "Content-Encoding: gzip", but "Content-Encoding:gzip" does not.
    return std::any_of(replyHeaders_.begin(), replyHeaders_.end(), [&](const std::string& line) {
        return ir::base::toLowerAscii(line).find(wanted) != std::string::npos;
    });
}

std::size_t HttpClient::onBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto& client = *static_cast<HttpClient*>(self);
    const std::size_t bytes = size * count;
    // The room left is the maximum minus what is held, floored at 0 so it cannot wrap. With a
    // maximum of 100 and 90 bytes held, a 20-byte chunk exceeds the 10 left and fails the call.
    if (bytes > client.maxReplyBytes_ - std::min(client.maxReplyBytes_, client.replyBody_.size())) {
        client.tooLarge_ = true;
        return 0; // ends the transfer as failed
    }
    client.replyBody_.append(data, bytes);
    return bytes;
}

std::size_t HttpClient::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto& client = *static_cast<HttpClient*>(self);
    const std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    // libcurl hands over each header line with its CRLF. The blank line that ends the headers
    // becomes empty and is not kept.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    // A new status line (after "100 Continue" or a proxy's CONNECT answer) starts a new reply.
    if (line.starts_with("HTTP/")) client.replyHeaders_.clear();
    // Lines beyond 1000 are dropped, yet all bytes are reported as taken, so the transfer goes on.
    if (!line.empty() && client.replyHeaders_.size() < 1000) client.replyHeaders_.emplace_back(line);
    return bytes;
}

int HttpClient::onProgress(void* self, std::int64_t dlTotal, std::int64_t dlNow, std::int64_t, std::int64_t) {
    auto& client = *static_cast<HttpClient*>(self);
    // A non-zero return makes libcurl stop the transfer with an error, so abort() from another
    // thread ends a blocking call at the next progress tick.
    if (client.aborted_ || client.stop_.stop_requested()) return 1;
    // dlTotal is 0 while the size is unknown.
    if (client.progress_ && dlNow > 0) client.progress_(dlNow, dlTotal);
    return 0;
}

bool HttpClient::httpMethod(std::string_view method, const std::string& url) {
    // Reply state is cleared first, so a refused or failed call never shows an earlier reply.
    replyHeaders_.clear();
    replyBody_.clear();
    resultCode_ = 0;
    tooLarge_ = false;
    if (!curl_ || aborted_ || stop_.stop_requested()) {
        // A refused call leaves no request body where the reply is expected.
        document_.clear();
        return false;
    }
    CURL* curl = handleOf(curl_);
    // Drops every option of the last call, so nothing carries over.
    curl_easy_reset(curl);

    HeaderList headers;
    for (const std::string& line : headers_)
        headers.add(line);
    // No "Expect: 100-continue" round trip before a body.
    headers.add("Expect:");
    // With keep-alive off, the server is asked to close and the connection is not reused
    // (FORBID_REUSE below).
    if (!keepAlive_) headers.add("Connection: close");

    const bool post = ir::base::equalsIgnoreAsciiCase(method, "POST");
    const bool hasBody = post || ir::base::equalsIgnoreAsciiCase(method, "PUT");
    if (hasBody) headers.add("Content-Type: " + mimeType_);

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // No signals, since handles run on worker threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Redirects are not followed; a 3xx status comes back as the reply.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile_.c_str());
    // Empty = no proxy, not even one named by the environment.
    curl_easy_setopt(curl, CURLOPT_PROXY, proxyHost_.c_str());
    if (!proxyHost_.empty()) curl_easy_setopt(curl, CURLOPT_PROXYPORT, proxyPort_ > 0 ? proxyPort_ : 8000L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, keepAlive_ ? 0L : 1L);

    // Clamped to at least 1 ms, since 0 would hand the limit to libcurl's own default.
    const long timeoutMs = std::max(timeoutMs_, 1);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // A transfer that moves nothing for the time-out has stalled.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // The stall time is in whole seconds, rounded up: 60000 ms gives 60 s, 1500 ms gives 2 s, and
    // 1 ms gives 1 s.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, (timeoutMs + 999) / 1000));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(kTotalTimeoutMs));

    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpClient::onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HttpClient::onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &HttpClient::onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);

    if (ir::base::equalsIgnoreAsciiCase(method, "GET")) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        if (hasBody) {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            // libcurl reads the body from document_ without copying it, so document_ must stay
            // unchanged until the transfer ends. The explicit size lets the body hold zero bytes.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, document_.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(document_.size()));
        }
        // libcurl copies the text.
        if (!post) curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, std::string(method).c_str());
    }

    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    // Stays 0 when no status line arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    resultCode_ = static_cast<int>(status);
    // The handle keeps pointers into this call's header list and body until it is reset.
    curl_easy_reset(curl);
    // document_ now holds the reply. replyBody_ is cleared because a moved-from string has no set
    // content.
    document_ = std::move(replyBody_);
    replyBody_.clear();
    // A complete transfer counts as success whatever its HTTP status.
    return rc == CURLE_OK && !tooLarge_ && !aborted_;
}

} // namespace ir::web
