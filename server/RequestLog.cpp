/*
 * Line builds one log line per request, escaping each field with Escape. write emits that line
 * whole under mutex_ to the stream set by setStream. With no stream set, lines are built and then
 * dropped.
 */
#include "server/RequestLog.h"

#include <ostream>

namespace ir::server {

std::string RequestLog::Escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        // Example: the path "/a b\r" becomes "/a\x20b\x0d". A backslash is escaped too, so every
        // \x in the line starts an escape.
        if (b > 0x20 && b < 0x7F && b != '\\') {
            out += ch;
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

std::string RequestLog::Line(std::string_view method, std::string_view path, int status) {
    return Escape(method) + ' ' + Escape(path) + ' ' + std::to_string(status) + '\n';
}

void RequestLog::setStream(std::ostream* out) {
    const std::lock_guard lock(mutex_);
    out_ = out;
}

void RequestLog::write(const httplib::Request& req, const httplib::Response& res) {
    const std::string line = Line(req.method, req.path, res.status);
    const std::lock_guard lock(mutex_);
    if (!out_) return;
    out_->write(line.data(), static_cast<std::streamsize>(line.size()));
    out_->flush();
}

} // namespace ir::server
