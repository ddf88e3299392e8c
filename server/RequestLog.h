#pragma once
// The request log: one line per request (method, path without its query, status), written whole
// under a lock so parallel requests never interleave. Bytes outside printable ASCII are written
// as \xNN, blanks too, so the line splits into its three fields: a path can carry CR/LF
// (percent-encoded on the wire) and must not start a line of its own. Queries are left out
// because they carry passwords.

#include <httplib.h>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>

namespace ir::server {

class RequestLog {
  public:
    void setStream(std::ostream* out);
    void write(const httplib::Request& req, const httplib::Response& res);

    static std::string Line(std::string_view method, std::string_view path, int status);
    static std::string Escape(std::string_view text);

  private:
    std::mutex mutex_;
    std::ostream* out_ = nullptr;
};

} // namespace ir::server
