#pragma once
// Where the tips page comes from and what it may load: the page is fetched through the web
// client (never by the viewer), and the viewer loads nothing but what the page carries inline.

#include "web/WebState.h"

#include <stop_token>
#include <string>
#include <string_view>

namespace ir::library {

struct TipsPage {
    bool ok = false;
    std::string html;  // UTF-8
    std::string error; // why not, when !ok
};

// GET url through the web client (web's CA file and proxy); a status other than 200, an empty page or a
// failed exchange gives !ok with the reason. A stop request aborts it.
TipsPage fetchTipsPage(const web::WebState& web, const std::string& url, std::stop_token stop = {});

// Only resources held in the page itself ("data:" addresses) may be loaded; a network, file or
// any other address is refused.
bool isInlineResource(std::string_view url);

// An address the desktop browser may open when the user follows a link: http and https only.
bool isWebLink(std::string_view url);

} // namespace ir::library
