#pragma once
// Uploading, reading, editing and deleting one's own code sets, and the background copies of a
// PC's user database. Only the login cookie decides who the caller is; USERID and vip in the
// query are ignored, and a code set is read, edited or deleted only by the user who uploaded it.
//
//   POST   ClientUpload?USERID=           body: device text          reply: text for the user
//   GET    upinfo/data/<id>               the device text
//   DELETE Upinfo/<id>                    "OK"
//   POST   ClientEditUpload?rmtid=<id>&vip=1   body: device text     "OK", or the reason
//   POST   SpiderUpload?PCID=&DIR=my&USERID=   body: gzip of a device text (cookie optional)

#include "server/RouteContext.h"

#include <httplib.h>
#include <optional>
#include <string>

namespace ir::server {

class UploadRoutes {
  public:
    // Device texts longer than this are refused.
    static constexpr std::size_t kMaxTextBytes = std::size_t{512} << 10;
    // A background upload is one record of the user database as a device text: at most 255 keys
    // (the record's capacity), each a line of about 110 bytes at most (key number, a 12-byte name
    // as UTF-8, protocol id, 8 parameters in hex), under 30 KiB with the header. Twice that is
    // room enough; anything larger is not such a record.
    static constexpr std::size_t kMaxPcRecordBytes = std::size_t{64} << 10;
    // Lines of a device text, as the program reads them.
    static constexpr std::size_t kMaxPcRecordLines = 1000;

    explicit UploadRoutes(RouteContext& ctx) : ctx_(ctx) {}
    void attach(httplib::Server& server);

  private:
    void upload(const httplib::Request& req, httplib::Response& res);
    void read(const httplib::Request& req, httplib::Response& res);
    void remove(const httplib::Request& req, httplib::Response& res);
    void edit(const httplib::Request& req, httplib::Response& res);
    void pcUpload(const httplib::Request& req, httplib::Response& res);

    // The caller's own upload; otherwise the error reply is written and nothing is returned.
    std::optional<UploadRecord> ownUpload(const httplib::Request& req, httplib::Response& res,
                                          std::string_view idText);

    RouteContext& ctx_;
};

struct CheckedText {
    std::string text;
    DeviceTextHeader header;
};

// The body as a UTF-8 device text; otherwise the error reply is written and nothing is returned.
std::optional<CheckedText> CheckDeviceText(std::string_view body, httplib::Response& res);

} // namespace ir::server
