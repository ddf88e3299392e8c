/*
 * Writes HTTP replies for the handlers. Text and HTML are set directly. JSON, lists and files go
 * through ReplyFile, which marks them no-store and gzips them when the request asks for gzip.
 * Prepared replies instead stream one of two shared, ready-made bodies through a content provider.
 * SessionToken and ParamText read the login cookie and parameters from the request.
 */
#include "server/Replies.h"

#include "server/Accounts.h"
#include "server/WireText.h"

#include <algorithm>

namespace ir::server {

namespace {

constexpr std::string_view kEmptyListMarker = "rowCount";

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The next search starts after the inserted text, so the loop never rescans what it has just
    // written.
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

} // namespace

bool AcceptsGzip(const httplib::Request& req) {
    // Every Accept-Encoding header is scanned, and any value containing the substring gzip counts.
    for (std::size_t i = 0, n = req.get_header_value_count("Accept-Encoding"); i < n; ++i)
        if (req.get_header_value("Accept-Encoding", i).find("gzip") != std::string::npos) return true;
    return false;
}

void ReplyText(httplib::Response& res, int status, std::string_view text) {
    res.status = status;
    res.set_content(std::string(text), "text/plain; charset=utf-8");
}

void ReplyHtml(httplib::Response& res, int status, std::string_view html) {
    res.status = status;
    res.set_content(std::string(html), "text/html; charset=utf-8");
}

std::string DumpJson(const Json& value) {
    // An indent of -1 gives compact output and ensure_ascii false keeps UTF-8 as it is; the
    // replace handler substitutes invalid bytes instead of throwing.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void ReplyFile(const httplib::Request& req, httplib::Response& res, std::string bytes,
               std::string_view contentType) {
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    if (AcceptsGzip(req)) {
        res.set_header("Content-Encoding", "gzip");
        bytes = GzipBytes(bytes);
    }
    // The HTTP library compresses text types on its own; these types are left to us.
    res.set_content(bytes, std::string(contentType));
}

void ReplyJson(const httplib::Request& req, httplib::Response& res, const Json& value) {
    ReplyFile(req, res, DumpJson(value), "application/json; charset=utf-8");
}

std::string JsonListText(const Json& array) {
    // An empty array becomes {"rowCount":0}, which skips the marker replacement below.
    if (array.empty()) return DumpJson(Json{{kEmptyListMarker, 0}});
    std::string text = DumpJson(array);
    // Clients take any reply holding the marker for an empty list; inside JSON strings the
    // escaped letter reads back the same. Keys never hold the word, so every hit is in a string.
    replaceAll(text, kEmptyListMarker, "\\u0072owCount");
    return text;
}

void ReplyJsonList(const httplib::Request& req, httplib::Response& res, const Json& array) {
    ReplyFile(req, res, JsonListText(array), "application/json; charset=utf-8");
}

void ReplyPreparedJson(const httplib::Request& req, httplib::Response& res,
                       std::shared_ptr<const std::string> plain, std::shared_ptr<const std::string> gzip) {
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    // The request picks one of the two bodies and the other is released when this returns; the
    // lambda's copy of the pointer keeps the chosen body alive while the reply is sent.
    std::shared_ptr<const std::string> bytes = std::move(plain);
    if (AcceptsGzip(req)) {
        res.set_header("Content-Encoding", "gzip");
        bytes = std::move(gzip);
    }
    // With its length known the library sends it as it stands (no compression of its own).
    const std::size_t size = bytes->size();
    res.set_content_provider(size, "application/json; charset=utf-8",
                             [bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 return sink.write(bytes->data() + offset,
                                                   std::min(length, bytes->size() - offset));
                             });
}

std::string SessionToken(const httplib::Request& req) {
    // Every Cookie header is split at ';' into name=value pairs with blanks trimmed. The first
    // pair whose name equals Accounts::kCookieName wins, and a pair without '=' is skipped.
    for (std::size_t i = 0, n = req.get_header_value_count("Cookie"); i < n; ++i) {
        const std::string header = req.get_header_value("Cookie", i);
        std::string_view rest = header;
        while (!rest.empty()) {
            const std::size_t semi = rest.find(';');
            const std::string_view pair = TrimBlanks(rest.substr(0, semi));
            // With no ';' left, the rest is emptied, which ends the loop after this pair.
            rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
            const std::size_t eq = pair.find('=');
            if (eq != std::string_view::npos && TrimBlanks(pair.substr(0, eq)) == Accounts::kCookieName)
                return std::string(TrimBlanks(pair.substr(eq + 1)));
        }
    }
    return {};
}

std::string ParamText(const httplib::Request& req, const char* name) {
    return req.has_param(name) ? ToUtf8Text(req.get_param_value(name)) : std::string();
}

} // namespace ir::server
