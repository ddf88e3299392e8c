#pragma once
// One HTTP client on a libcurl easy handle: a request (headers, body, method, address), the reply
// (result code, header lines, body) and the transfer's time-out, proxy and abort. Each blocking
// operation makes its own client; a thread that owns one uses it from that thread only, while
// abort() may come from any thread.
//
// Reply bodies are left as they came: nothing is decoded on the way, callers that asked for gzip
// look at the headers and inflate themselves (with a cap). HTTPS verifies the server's
// certificate and name against the system's CA store, or the CA file of the web settings.

#include <atomic>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace ir::web {

class WebState;

class HttpClient {
  public:
    static constexpr int kDefaultTimeoutMs = 60000;
    // Longest a whole exchange may take, however steadily the bytes trickle in.
    static constexpr int kTotalTimeoutMs = 30 * 60 * 1000;
    // Larger reply bodies end the call as failed.
    static constexpr std::size_t kDefaultMaxReplyBytes = std::size_t{80} << 20;

    // (bytes received so far, total bytes announced; 0 when not announced)
    using Progress = std::function<void(std::int64_t doneBytes, std::int64_t totalBytes)>;

    // The system's CA store, no proxy settings.
    HttpClient();
    // The CA file of web's settings; useConfiguredProxy() reads web's core settings.
    explicit HttpClient(const WebState& web);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Request headers and body, reply headers, body and result code; the settings stay.
    void clear();

    // Time-out of connecting and of a stall in the transfer.
    void setTimeoutMs(int timeoutMs) { timeoutMs_ = timeoutMs; }
    void setKeepAlive(bool keepAlive) { keepAlive_ = keepAlive; }
    // host empty = no proxy at all (proxy variables of the environment are not used either).
    void setProxy(std::string host, std::string_view port);
    // config.ini [Config] proxySvr and proxtPort ("8000" when absent), read now. Only on a client
    // made with a web state.
    void useConfiguredProxy();
    void setMimeType(std::string mimeType) { mimeType_ = std::move(mimeType); }
    void setMaxReplyBytes(std::size_t maxBytes) { maxReplyBytes_ = maxBytes; }
    void setCaFile(std::string caFile) { caFile_ = std::move(caFile); }
    void setProgress(Progress progress) { progress_ = std::move(progress); }
    // A stop request ends the transfer as abort() does.
    void setStopToken(std::stop_token stop) { stop_ = std::move(stop); }

    // One request header line, "Name: value".
    void addHeader(std::string line) { headers_.push_back(std::move(line)); }

    // The request body before a call, the reply body after it.
    std::string& document() { return document_; }
    const std::string& document() const { return document_; }

    // Sends the request. True when an HTTP reply arrived whole (whatever its status); false when
    // the exchange failed, was aborted or its reply was too large.
    bool httpMethod(std::string_view method, const std::string& url);

    // HTTP status of the last reply; 0 when none arrived.
    int resultCode() const { return resultCode_; }
    // Header lines of the last reply, without line ends (the status line first).
    const std::vector<std::string>& replyHeaders() const { return replyHeaders_; }
    // True when a reply header line contains text (ASCII case ignored).
    bool replyHeadersContain(std::string_view text) const;
    // "Content-Encoding: gzip" among the reply headers.
    bool replyIsGzip() const { return replyHeadersContain("Content-Encoding: gzip"); }

    // Ends a running transfer and refuses later ones; from any thread.
    void abort() { aborted_ = true; }
    bool aborted() const { return aborted_; }

  private:
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    static int onProgress(void* self, std::int64_t dlTotal, std::int64_t dlNow, std::int64_t ulTotal,
                          std::int64_t ulNow);

    void* curl_ = nullptr;
    int timeoutMs_ = kDefaultTimeoutMs;
    bool keepAlive_ = true;
    std::string proxyHost_;
    long proxyPort_ = 0;
    std::string mimeType_ = "text/plain; charset=utf-8";
    std::size_t maxReplyBytes_ = kDefaultMaxReplyBytes;
    std::string caFile_;
    const WebState* web_ = nullptr;
    Progress progress_;
    std::stop_token stop_;
    std::vector<std::string> headers_;
    std::string document_;
    std::string replyBody_;
    std::vector<std::string> replyHeaders_;
    int resultCode_ = 0;
    bool tooLarge_ = false;
    std::atomic<bool> aborted_{false};
};

} // namespace ir::web
