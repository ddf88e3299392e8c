#pragma once
// A GET the program does not wait for (the download log of a factory code): its own client,
// 60 s time-out, keep-alive off, no proxy; the reply and any failure are ignored.

#include "web/WebState.h"

#include <stop_token>
#include <string>

namespace ir::web {

class DownloadReportThread {
  public:
    // url: the whole address; caFile: the web settings' CA file.
    DownloadReportThread(std::string url, std::string caFile)
        : url_(std::move(url)), caFile_(std::move(caFile)) {}
    void Execute(std::stop_token stop) const;

    // Runs one for web's WebServiceRoot + path among web's background jobs.
    static void Start(const WebState& web, const std::string& path);

  private:
    std::string url_;
    std::string caFile_;
};

} // namespace ir::web
