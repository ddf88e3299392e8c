/*
 * Maps two URL patterns onto the static and update folders in the route context. The one path
 * segment after each prefix is the file name, looked up with the folder's read(), which gives
 * nothing for a missing file. Static files go out either as HTML or through ReplyFile. Update
 * files are packed with UpdateFolder::Pack when the request accepts gzip.
 */
#include "server/FileRoutes.h"

#include "base/TextCodec.h"
#include "server/HtmlPages.h"
#include "server/Replies.h"

namespace ir::server {

namespace {

// The size check comes first so substr never gets a start past the end of the text.
bool endsWithIgnoringCase(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() &&
           ir::base::equalsIgnoreAsciiCase(text.substr(text.size() - tail.size()), tail);
}

} // namespace

void FileRoutes::attach(httplib::Server& server) {
    // [^/]+ keeps the name to a single path segment with no slashes.
    server.Get(std::string(kRootPath) + "static/([^/]+)",
               [this](const auto& req, auto& res) { staticFile(req, res); });
    server.Get(std::string(kUpdatePath) + "([^/]+)",
               [this](const auto& req, auto& res) { updateFile(req, res); });
}

void FileRoutes::staticFile(const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1].str();
    const bool html = endsWithIgnoringCase(name, ".html") || endsWithIgnoringCase(name, ".htm");
    auto bytes = ctx_.staticFiles.read(name);
    if (!bytes) {
        // The built-in tips page is used only when the folder has no tips.html; the name is
        // matched ignoring case.
        if (ir::base::equalsIgnoreAsciiCase(name, "tips.html")) return ReplyHtml(res, 200, HtmlPages::Tips());
        return ReplyText(res, 404, "No such file.");
    }
    if (html) return ReplyHtml(res, 200, *bytes);
    ReplyFile(req, res, std::move(*bytes), "application/octet-stream");
}

void FileRoutes::updateFile(const httplib::Request& req, httplib::Response& res) {
    auto bytes = ctx_.updateFiles.read(req.matches[1].str());
    if (!bytes) return ReplyText(res, 404, "No such file.");
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    // Clients look for "gzip" in the reply headers to know the body is packed; the type says so
    // without claiming an HTTP content encoding the body does not have.
    if (AcceptsGzip(req))
        res.set_content(UpdateFolder::Pack(*bytes), "application/x-gzip");
    else
        res.set_content(*bytes, "application/octet-stream");
}

} // namespace ir::server
