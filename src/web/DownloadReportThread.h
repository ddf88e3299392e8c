#pragma once
// A GET the program does not wait for (the download log of a factory code): its own client,
// 60 s time-out, keep-alive off, no proxy; the reply and any failure are ignored.

#include <stop_token>
#include <string>

namespace ir::web {

class DownloadReportThread {
  public:
    // url: the whole address.
    explicit DownloadReportThread(std::string url) : url_(std::move(url)) {}
    void Execute(std::stop_token stop) const;

    // Runs one for WebServiceRoot + path among the background jobs.
    static void Start(const std::string& path);

  private:
    std::string url_;
};

} // namespace ir::web
