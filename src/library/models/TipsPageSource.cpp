/*
 * Fetches the tips page with the web client and sorts addresses by their URL scheme. Only inline
 * data may be loaded, and only http and https links go to the browser. schemeOf returns the
 * upper-cased text before the first colon, or empty when there is no colon or that text holds a
 * character other than letters, digits, '+', '-' and '.'.
 */
#include "library/models/TipsPageSource.h"

#include "base/TextCodec.h"
#include "web/HttpClient.h"

namespace ir::library {

namespace {
std::string schemeOf(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) return {};
    const std::string_view scheme = url.substr(0, colon);
    for (const char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    return base::toUpperAscii(scheme);
}
} // namespace

TipsPage fetchTipsPage(const web::WebState& web, const std::string& url, std::stop_token stop) {
    TipsPage page;
    try {
        web::HttpClient client(web);
        client.setKeepAlive(false);
        client.useConfiguredProxy();
        client.setStopToken(std::move(stop));
        // A failed exchange and a non-200 status report the same way, with the client's result
        // code appended.
        if (!client.httpMethod("GET", url)) {
            page.error = " Socket err:" + std::to_string(client.resultCode());
            return page;
        }
        if (client.resultCode() != 200) {
            page.error = " Socket err:" + std::to_string(client.resultCode());
            return page;
        }
        page.html = client.document();
        // A 200 reply with an empty body still counts as not ok.
        page.ok = !page.html.empty();
        if (!page.ok) page.error = "The tips page is empty.";
    } catch (const std::exception& e) {
        // Anything thrown while building or running the client becomes the error text instead of
        // escaping.
        page.error = e.what();
    }
    return page;
}

bool isInlineResource(std::string_view url) {
    return schemeOf(url) == "DATA";
}

bool isWebLink(std::string_view url) {
    const std::string scheme = schemeOf(url);
    return scheme == "HTTP" || scheme == "HTTPS";
}

} // namespace ir::library
