/*
 * Sends one GET that nobody waits for, as a background job. Start copies the address and CA file
 * into a value the job owns, and Execute builds a fresh client for it.
 */
#include "web/DownloadReportThread.h"

#include "web/HttpClient.h"
#include "web/WebState.h"

namespace ir::web {

void DownloadReportThread::Execute(std::stop_token stop) const {
    HttpClient client;
    client.setCaFile(caFile_);
    client.setTimeoutMs(HttpClient::kDefaultTimeoutMs);
    client.setKeepAlive(false);
    client.setProxy({}, {});
    // The job's stop token reaches the client, so stopAll can end the transfer.
    client.setStopToken(std::move(stop));
    client.httpMethod("GET", url_);
}

void DownloadReportThread::Start(const WebState& web, const std::string& path) {
    web.jobs().start([thread = DownloadReportThread(web.WebServiceRoot + path, web.CaFile)](
                         std::stop_token stop) { thread.Execute(std::move(stop)); });
}

} // namespace ir::web
