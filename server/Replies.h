#pragma once
// How replies are written. A request that accepts gzip gets JSON and file bodies gzip-compressed
// with "Content-Encoding: gzip" (text and HTML bodies are compressed the same way by the HTTP
// library itself); clients that did not ask get them plain.

#include <httplib.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace ir::server {

// Replies keep their keys in the order written, as the clients' records list them.
using Json = nlohmann::ordered_json;

bool AcceptsGzip(const httplib::Request& req);

// text/plain in UTF-8.
void ReplyText(httplib::Response& res, int status, std::string_view text);
void ReplyHtml(httplib::Response& res, int status, std::string_view html);
void ReplyJson(const httplib::Request& req, httplib::Response& res, const Json& value);
// A list reply: the JSON array, or {"rowCount":0} for an empty list, which is how clients
// recognise "no entries". The literal word never appears inside the entries' texts.
void ReplyJsonList(const httplib::Request& req, httplib::Response& res, const Json& array);
// The text ReplyJsonList sends for the array.
std::string JsonListText(const Json& array);
// A JSON reply made before: the gzip when the request accepts it, else the plain text. The body
// is sent from the shared copy, not copied per request.
void ReplyPreparedJson(const httplib::Request& req, httplib::Response& res,
                       std::shared_ptr<const std::string> plain, std::shared_ptr<const std::string> gzip);
void ReplyFile(const httplib::Request& req, httplib::Response& res, std::string bytes,
               std::string_view contentType);

// The JSON text with invalid UTF-8 replaced, so dumping never throws.
std::string DumpJson(const Json& value);

// The value of the login cookie in the request's Cookie headers; empty when there is none.
std::string SessionToken(const httplib::Request& req);

// A query or form parameter as UTF-8 text (see ToUtf8Text); empty when absent.
std::string ParamText(const httplib::Request& req, const char* name);

} // namespace ir::server
