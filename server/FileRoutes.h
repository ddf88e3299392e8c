#pragma once
// Served folders.
//
//   GET /root/static/<name>   the factory database files (keysData.rif, remote.db) and pages;
//                             gzip-compressed for requests that accept it. tips.html falls back
//                             to a built-in page.
//   GET /update/<name>        up.txt and the files it lists: packed (see UpdateFolder.h) for
//                             requests that accept gzip, raw otherwise.

#include "server/RouteContext.h"

#include <httplib.h>

namespace ir::server {

class FileRoutes {
  public:
    explicit FileRoutes(RouteContext& ctx) : ctx_(ctx) {}
    void attach(httplib::Server& server);

  private:
    void staticFile(const httplib::Request& req, httplib::Response& res);
    void updateFile(const httplib::Request& req, httplib::Response& res);

    RouteContext& ctx_;
};

} // namespace ir::server
