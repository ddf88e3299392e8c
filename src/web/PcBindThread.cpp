/*
 * Builds the SpiderSetUser address from the web state at call time and runs one GET on a
 * background job. The outcome of that GET is not looked at.
 */
#include "web/PcBindThread.h"

#include "core/CoreState.h"
#include "web/HttpClient.h"
#include "web/WebState.h"
#include "web/WebText.h"

namespace ir::web {

namespace {

constexpr int kSpiderTimeoutMs = 3000;

} // namespace

std::string PcBindThread::Path(std::string_view pcIdentifier, std::int32_t userId) {
    // The identifier is URL-encoded; a userId of 42 ends the path in "&USERID=42".
    return "SpiderSetUser?PCID=" + UrlEncode(pcIdentifier) + "&USERID=" + std::to_string(userId);
}

void PcBindThread::Execute(std::stop_token stop) const {
    if (stop.stop_requested()) return;
    // A client without a web state, so the CA file is passed in explicitly.
    HttpClient client;
    client.setCaFile(caFile_);
    client.setTimeoutMs(kSpiderTimeoutMs);
    client.setKeepAlive(false);
    client.setProxy({}, {});
    client.setStopToken(std::move(stop));
    client.addHeader("Cookie: " + cookie_);
    // The result and the reply are dropped.
    client.httpMethod("GET", url_);
}

void StartSpiderUser(const WebState& web, std::int32_t userId) {
    // Address, cookie and CA file are copied now, so the job does not read web later.
    PcBindThread thread(web.WebServiceRoot + PcBindThread::Path(web.core().PcIdentifier, userId),
                        web.UserInfo.Cookie, web.CaFile);
    web.jobs().start([thread = std::move(thread)](std::stop_token stop) { thread.Execute(std::move(stop)); });
}

} // namespace ir::web
