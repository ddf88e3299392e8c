/*
 * Makes the program's blocking requests to the web service: news counters, login, upload, edit and
 * delete of shared codes, code downloads, and the addresses a browser opens. Most functions build
 * their own HttpClient from web and give it the blocking timeout, no keep-alive and the configured
 * proxy. They add the login cookie where the service needs the user and turn exceptions into error
 * text. The login fills web.UserInfo with the id, type and cookie, and later requests send that
 * cookie and user id back.
 */
#include "web/WebRequests.h"

#include "base/TextCodec.h"
#include "base/TextTrim.h"
#include "core/CoreState.h"
#include "core/DeviceTextReader.h"
#include "core/FileVersion.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "web/DownloadReportThread.h"
#include "web/JsonFields.h"
#include "web/WebState.h"
#include "web/WebText.h"

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>

namespace ir::web {

namespace {

std::string addressOf(const WebState& web, std::string_view path) {
    return web.WebServiceRoot + std::string(path);
}

// A client as the blocking requests use it.
void prepareBlocking(HttpClient& client) {
    client.setTimeoutMs(HttpClient::kDefaultTimeoutMs);
    client.setKeepAlive(false);
    client.useConfiguredProxy();
}

void addCookie(const WebState& web, HttpClient& client) {
    client.addHeader("Cookie: " + web.UserInfo.Cookie);
}

// The value of the first "Set-Cookie:" line without its first 12 characters, up to its ";".
bool cookieOf(const std::vector<std::string>& headers, std::string& cookie) {
    constexpr std::string_view kName = "SET-COOKIE:";
    for (const std::string& line : headers) {
        if (line.size() < kName.size() ||
            !ir::base::equalsIgnoreAsciiCase(line.substr(0, kName.size()), kName))
            continue;
        // The 12 skipped characters are "Set-Cookie:" and the blank after it. The rest up to the
        // first ";" is kept, so "Set-Cookie: sid=ab12; Path=/" gives "sid=ab12".
        std::string_view value = std::string_view(line).substr(std::min<std::size_t>(12, line.size()));
        value = value.substr(0, value.find(';'));
        cookie = std::string(base::TrimControl(value));
        return true;
    }
    return false;
}

} // namespace

bool CheckServerNewInfo(const WebState& web, HttpClient& client, NewsCounters& counters, bool withVersion,
                        std::optional<NewsAnswerFlags>& flags) {
    // flags is reset first, so it stays empty on any failure before the reply is parsed as an
    // object.
    flags.reset();
    try {
        client.clear();
        client.setTimeoutMs(HttpClient::kDefaultTimeoutMs);
        client.setKeepAlive(false);
        client.addHeader("Accept-Encoding: gzip");
        std::string path = "ClientNewInfo?data=1&guestid=" + std::to_string(web.CustomerNumber);
        if (withVersion) path += "&SOFTV=" + ir::core::ProgramVersionStr();
        if (!client.httpMethod("GET", addressOf(web, path)) || client.resultCode() != 200) return false;
        std::string body = std::move(client.document());
        if (client.replyIsGzip()) {
            // A gzip reply is inflated with a size cap, and an empty result counts as failure.
            body = GunzipReply(body, kMaxInflatedReplyBytes);
            if (body.empty()) return false;
        }
        const nlohmann::json reply = nlohmann::json::parse(body);
        if (!reply.is_object()) return false;
        bool result = false;
        // The counters change only when all three keys are present. A reply with UpCount and
        // RawCount but no sys leaves them unchanged and returns false, yet its tips and ShowAll
        // still set flags.
        if (HasJsonValue(reply, "UpCount") && HasJsonValue(reply, "RawCount") && HasJsonValue(reply, "sys")) {
            NewsCounters read;
            ReadJsonInt32(reply, "UpCount", read.UpCount);
            ReadJsonInt32(reply, "sys", read.sys);
            ReadJsonInt32(reply, "RawCount", read.RawCount);
            counters = read;
            result = true;
        }
        NewsAnswerFlags read;
        std::int32_t tips = 0;
        // A missing key reads as false. tips must be positive, while ShowAll may be any nonzero
        // value.
        read.ShowTipsPage = ReadJsonInt32(reply, "tips", tips) && tips > 0;
        std::int32_t showAll = 0;
        read.ShowAllShares = ReadJsonInt32(reply, "ShowAll", showAll) && showAll != 0;
        flags = read;
        return result;
    } catch (const std::exception&) {
        return false;
    }
}

void ApplyNewsFlags(WebState& web, const NewsAnswerFlags& flags) {
    web.ShowTipsPage = flags.ShowTipsPage;
    web.core().ShowAllShares = flags.ShowAllShares;
}

void ClientLoginRequest(WebState& web, std::string_view query, std::string& errorText) {
    errorText.clear();
    std::string url;
    try {
        HttpClient client(web);
        prepareBlocking(client);
        url = addressOf(web, "ClientLogin?") + std::string(query) + "&SOFTV=" + ir::core::ProgramVersionStr();
        const bool done = client.httpMethod("GET", url);
        // The address holds the password: not left lying in memory.
        OPENSSL_cleanse(url.data(), url.size());
        // A failed call or a non-200 status returns with errorText empty, so Login shows its own
        // failure text.
        if (!done || client.resultCode() != 200) return;
        // An empty 200 reply gives the socket error text for status 200.
        if (client.document().empty()) {
            errorText = SocketErrorText(client.resultCode());
            return;
        }
        const nlohmann::json reply = nlohmann::json::parse(client.document());
        std::int32_t id = 0;
        if (!ReadJsonInt32(reply, "id", id)) return;
        WebUser& user = web.UserInfo;
        // The id is stored even when it is 0 or negative. Only an id of 1 or more marks the user
        // as logged in and takes the type, guestno and cookie.
        user.ID = id;
        if (id >= 1) {
            std::int32_t type = 0;
            ReadJsonInt32(reply, "type", type);
            std::int32_t guestno = 0;
            ReadJsonInt32(reply, "guestno", guestno);
            user.type = type;
            user.guestno = guestno;
            user.Logged = true;
            cookieOf(client.replyHeaders(), user.Cookie);
        }
        errorText.clear();
    } catch (const std::exception& e) {
        OPENSSL_cleanse(url.data(), url.size());
        errorText = e.what();
    }
}

bool UploadToServer(const WebState& web, std::span<const std::uint8_t> stream, std::string& text) {
    try {
        HttpClient client(web);
        prepareBlocking(client);
        addCookie(web, client);
        // The caller's bytes are converted from the GB encoding to UTF-8 before they are posted.
        client.document() =
            ir::base::gbToUtf8(std::string_view(reinterpret_cast<const char*>(stream.data()), stream.size()));
        const std::string path = "ClientUpload?USERID=" + std::to_string(web.UserInfo.ID);
        // Any completed call counts as success, whatever its status. The caller gets the reply
        // text, or the language's empty-reply message.
        if (!client.httpMethod("POST", addressOf(web, path))) {
            text = SocketErrorText(client.resultCode());
            return false;
        }
        text = client.document().empty() ? ir::core::GetLangMessage(web.core(), core::msg::kEmptyServerReply)
                                         : client.document();
        return true;
    } catch (const std::exception& e) {
        text = e.what();
        return false;
    }
}

bool GetUploadInfo(const WebState& web, std::int64_t id, std::string& errorText, std::string& text) {
    try {
        HttpClient client(web);
        prepareBlocking(client);
        addCookie(web, client);
        // A call that fails outright returns false and leaves errorText untouched. An empty 200
        // body also counts as failure.
        if (!client.httpMethod("GET", addressOf(web, "upinfo/data/" + std::to_string(id)))) return false;
        if (client.resultCode() != 200) {
            errorText = SocketErrorText(client.resultCode());
            return false;
        }
        text = client.document();
        return !text.empty();
    } catch (const std::exception& e) {
        errorText = e.what();
        return false;
    }
}

bool DeleteUploadInfo(const WebState& web, std::int64_t id, std::string& errorText) {
    try {
        HttpClient client(web);
        prepareBlocking(client);
        addCookie(web, client);
        // Success needs status 200. A failed call or any other status returns false with no error
        // text.
        return client.httpMethod("DELETE", addressOf(web, "Upinfo/" + std::to_string(id))) &&
               client.resultCode() == 200;
    } catch (const std::exception& e) {
        errorText = e.what();
        return false;
    }
}

bool EditUploadInfo(const WebState& web, std::int64_t id, std::string& text) {
    try {
        HttpClient client(web);
        prepareBlocking(client);
        addCookie(web, client);
        // text is both the body sent and, on failure, the error handed back.
        client.document() = text;
        const std::string path = "ClientEditUpload?rmtid=" + std::to_string(id) + "&vip=1";
        if (!client.httpMethod("POST", addressOf(web, path))) {
            text = SocketErrorText(client.resultCode());
            return false;
        }
        // Any status other than 200 is a failure, and the reply body, or the status when the body
        // is empty, becomes text.
        if (client.resultCode() == 200) return true;
        // Without the leading blank of the other error texts.
        text = client.document().empty() ? "Socket err:" + std::to_string(client.resultCode())
                                         : client.document();
        return false;
    } catch (const std::exception& e) {
        text = e.what();
        return false;
    }
}

std::string OwnerCodePath(std::int32_t id) {
    return "ulcodelist?id=" + std::to_string(id) + "&NOJSON=1";
}

std::string PublicCodePath(std::int32_t id) {
    return "rawcodelist?id=" + std::to_string(id) + "&NOJSON=1";
}

bool DownloadServerCodes(const WebState& web, std::string_view path, std::string& errorText,
                         core::CodeKeys& keys, const engine::ProtocolList& library) {
    try {
        HttpClient client(web);
        prepareBlocking(client);
        // path already holds its "?" query (see OwnerCodePath and PublicCodePath), so the PC
        // identifier and version are appended with "&".
        const std::string url = addressOf(web, path) + "&vid=" + web.core().PcIdentifier +
                                "&SOFTV=" + ir::core::ProgramVersionStr();
        if (!client.httpMethod("GET", url)) return false;
        if (client.resultCode() != 200) {
            errorText = SocketErrorText(client.resultCode());
            return false;
        }
        // The service sends UTF-8, the program's own text form: no detour through GB18030.
        const ir::core::DeviceTextLines lines = ir::core::SplitDeviceTextLines(client.document());
        // Any parse result other than Ok is reported as codes not found.
        if (ir::core::ParseDeviceTextLines(lines, keys, library) != ir::core::DeviceTextResult::Ok) {
            errorText = kCodesNotFoundText;
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        errorText = e.what();
        return false;
    }
}

std::string SysDownLogPath(std::string_view brand, std::string_view model, std::string_view device) {
    // Each value is URL-encoded, because brand, model and device names can hold blanks, "&" or
    // non-ASCII text.
    return "ClientDownSysLog?pp=" + UrlEncode(brand) + "&xh=" + UrlEncode(model) +
           "&dev=" + UrlEncode(device);
}

void SendSysDownLog(const WebState& web, std::string_view brand, std::string_view model,
                    std::string_view device) {
    DownloadReportThread::Start(web, SysDownLogPath(brand, model, device));
}

std::string RegisterAddress(const WebState& web) {
    return addressOf(web, "default");
}

std::string TipsPageAddress(const WebState& web) {
    return addressOf(web, "static/tips.html");
}

bool UploadManagementAddress(const WebState& web, std::string& address, std::string& errorText) {
    // Without a login, the browser gets the registration page instead of a token link.
    if (!web.UserInfo.Logged) {
        address = RegisterAddress(web);
        return true;
    }
    try {
        HttpClient client(web);
        prepareBlocking(client);
        addCookie(web, client);
        // The cookie buys a one-time token, so the address given to the browser holds no password.
        // A failed call, a non-200 status or a blank token all fail.
        if (!client.httpMethod("POST", addressOf(web, "ClientLoginToken")) || client.resultCode() != 200 ||
            base::TrimControl(client.document()).empty()) {
            errorText = SocketErrorText(client.resultCode());
            return false;
        }
        address = addressOf(web, "TokenLogin?token=") + UrlEncode(base::TrimControl(client.document()));
        return true;
    } catch (const std::exception& e) {
        errorText = e.what();
        return false;
    }
}

} // namespace ir::web
