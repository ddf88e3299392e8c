#include "web/DownloadReportThread.h"

#include "web/BackgroundJobs.h"
#include "web/HttpClient.h"
#include "web/WebState.h"

namespace ir::web {

void DownloadReportThread::Execute(std::stop_token stop) const {
    HttpClient client;
    client.setTimeoutMs(HttpClient::kDefaultTimeoutMs);
    client.setKeepAlive(false);
    client.setProxy({}, {});
    client.setStopToken(std::move(stop));
    client.httpMethod("GET", url_);
}

void DownloadReportThread::Start(const std::string& path) {
    backgroundJobs().start([thread = DownloadReportThread(webState().WebServiceRoot + path)](
                               std::stop_token stop) { thread.Execute(std::move(stop)); });
}

} // namespace ir::web
