#pragma once
// The requests of the web service that callers wait for, and the fire-and-forget download log.
// Every address is the web state's WebServiceRoot followed by the path below; each call makes its own
// client (60 s time-out, keep-alive off, the proxy of config.ini) unless it says otherwise.
//
//   GET    ClientNewInfo?data=1&guestid=N[&SOFTV=v]     news counters (gzip)
//   GET    ClientLogin?LOGONNAME=&PASSWORD=&SOFTV=v      login record and cookie
//   POST   ClientUpload?USERID=id                        device text, cookie
//   GET    upinfo/data/id                                cookie
//   DELETE Upinfo/id                                     cookie
//   POST   ClientEditUpload?rmtid=id&vip=1               device text, cookie
//   GET    <path>&vid=PCID&SOFTV=v                       a listed code's device text
//   GET    ClientDownSysLog?pp=&xh=&dev=                 background, no proxy, reply ignored
//   POST   ClientLoginToken                              cookie; a one-time browser login
//
// No call raises. Failures end in false and an error text: " Socket err:" and the HTTP result
// code (0 when no reply came) for a failed call, the exception's message otherwise; each
// function says when it writes which. Nothing is logged, and no address holding the password is
// kept or shown.

#include "core/CodeKey.h"
#include "engine/ProtocolLibrary.h"
#include "web/HttpClient.h"
#include "web/WebState.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ir::web {

struct NewsCounters {
    std::int32_t UpCount = 0;  // codes uploaded under the customer number
    std::int32_t sys = 0;      // version of the web service's factory database
    std::int32_t RawCount = 0; // public shared codes
};

// What a news answer says besides the counters; the GUI thread applies it (ApplyNewsFlags).
struct NewsAnswerFlags {
    bool ShowTipsPage = false;
    bool ShowAllShares = false;
};

// The caller's client is cleared and set up (60 s, keep-alive off, gzip accepted; its proxy stays
// as the caller set it). True when the reply holds "UpCount", "RawCount" and "sys" (written to
// counters); flags are set from "tips" and "ShowAll" whatever else the reply holds, as long as it
// is a JSON object, and left empty otherwise. A failed call, another status or an unreadable
// reply gives false.
bool CheckServerNewInfo(const WebState& web, HttpClient& client, NewsCounters& counters, bool withVersion,
                        std::optional<NewsAnswerFlags>& flags);
// web.ShowTipsPage and the core state's ShowAllShares = flags.
void ApplyNewsFlags(WebState& web, const NewsAnswerFlags& flags);

// query "LOGONNAME=...&PASSWORD=..." (URL-encoded). Fills web.UserInfo from the answer:
// ID always, the rest and Logged only for an id of 1 or more, the cookie from the first
// Set-Cookie line up to its ";". errorText: empty after a failed call, another status and any
// answer read; " Socket err:200" for an empty body; the message of an exception.
void ClientLoginRequest(WebState& web, std::string_view query, std::string& errorText);

// stream: a device text in GB18030, sent as UTF-8. True with the reply body (language text 24 for
// an empty one) whenever a reply came, whatever its status.
bool UploadToServer(const WebState& web, std::span<const std::uint8_t> stream, std::string& text);
// Status 200: text = body, true when it is not empty. Another status: errorText, false. A failed
// call: false, errorText untouched.
bool GetUploadInfo(const WebState& web, std::int64_t id, std::string& errorText, std::string& text);
// True exactly for status 200; errorText written only by an exception.
bool DeleteUploadInfo(const WebState& web, std::int64_t id, std::string& errorText);
// text (UTF-8) is the body. Status 200: true, text unchanged. Another status: text = the reply
// body, or "Socket err:" + status for an empty one. A failed call: " Socket err:" + status.
bool EditUploadInfo(const WebState& web, std::int64_t id, std::string& text);

// "ulcodelist?id=N&NOJSON=1" and "rawcodelist?id=N&NOJSON=1".
std::string OwnerCodePath(std::int32_t id);
std::string PublicCodePath(std::int32_t id);
// Status 200: the device text parsed into keys with the protocol library; false with
// "The codes cannt be founded in ther server!" when it holds none. Another status: " Socket
// err:" + status. A failed call: false, errorText untouched.
bool DownloadServerCodes(const WebState& web, std::string_view path, std::string& errorText,
                         core::CodeKeys& keys, const engine::ProtocolList& library);

inline constexpr std::string_view kCodesNotFoundText = "The codes cannt be founded in ther server!";

// Counts a factory code download on the web service, on web's background jobs; returns at once.
void SendSysDownLog(const WebState& web, std::string_view brand, std::string_view model,
                    std::string_view device);
// "ClientDownSysLog?pp=...&xh=...&dev=..." with the three values URL-encoded.
std::string SysDownLogPath(std::string_view brand, std::string_view model, std::string_view device);

// Addresses opened in the web browser.
std::string RegisterAddress(const WebState& web); // "default"
std::string TipsPageAddress(const WebState& web); // "static/tips.html"
// The upload management page: "default" when nobody is logged in; otherwise a one-time login
// link ("TokenLogin?token=...") asked for with the login cookie, so the browser is logged in
// without the password ever reaching an address. False with the error text when no link came.
bool UploadManagementAddress(const WebState& web, std::string& address, std::string& errorText);

} // namespace ir::web
