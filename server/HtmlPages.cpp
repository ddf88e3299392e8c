/*
 * Builds whole HTML pages as strings. Each public method composes a body fragment and wraps it
 * through page(), which adds the document head, a small stylesheet, and the title again as the
 * heading. Outside text passes through Escape before it is joined in, while fixed markup and
 * numbers from std::to_string go in as they stand. Nothing is kept between calls.
 */
#include "server/HtmlPages.h"

namespace ir::server {

namespace {

// The title is escaped in both places it appears. The body is inserted verbatim, so callers must
// already have escaped any outside text in it.
std::string page(std::string_view title, std::string_view body) {
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>";
    html += HtmlPages::Escape(title);
    html += "</title>\n<style>body{font-family:sans-serif;margin:2em;max-width:50em}"
            "table{border-collapse:collapse}td,th{border:1px solid #999;padding:.2em .6em}"
            ".msg{color:#a00}</style></head>\n<body>\n<h1>";
    html += HtmlPages::Escape(title);
    html += "</h1>\n";
    html += body;
    html += "\n</body></html>\n";
    return html;
}

// An empty message adds nothing, so the form starts the page.
std::string messageLine(std::string_view message) {
    return message.empty() ? std::string() : "<p class=\"msg\">" + HtmlPages::Escape(message) + "</p>\n";
}

} // namespace

// Replaces the five characters that are special in HTML text and in quoted attributes. Every other
// byte, UTF-8 included, is copied unchanged. For example, a<b becomes a&lt;b. The reserve is only
// a lower bound, since each replacement grows the output.
std::string HtmlPages::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// The form posts LogonName, Password and guestno to "Register". Its length and digit limits are
// attributes that only the browser applies.
std::string HtmlPages::Default(std::string_view message) {
    return page("Remote code library",
                messageLine(message) +
                    "<p>Register to upload your code sets and manage them later.</p>\n"
                    "<form method=\"post\" action=\"Register\" accept-charset=\"utf-8\">\n"
                    "<p><label>User name <input name=\"LogonName\" maxlength=\"20\" required></label></p>\n"
                    "<p><label>Password <input name=\"Password\" type=\"password\" minlength=\"6\" "
                    "maxlength=\"20\" required></label></p>\n"
                    "<p><label>Customer number (optional) <input name=\"guestno\" inputmode=\"numeric\" "
                    "pattern=\"[0-9]{0,5}\"></label></p>\n"
                    "<p><button type=\"submit\">Register</button></p>\n</form>\n"
                    "<p><a href=\"Login\">Log in</a> to see your uploads.</p>");
}

std::string HtmlPages::Registered(std::string_view name) {
    return page("Registered", "<p>The account <b>" + Escape(name) +
                                  "</b> is ready. Log in from the program to upload code sets.</p>\n"
                                  "<p><a href=\"Login\">Log in</a></p>");
}

// The password field here is named PlainPassword, unlike the registration form's Password.
std::string HtmlPages::Login(std::string_view message) {
    return page("Log in",
                messageLine(message) +
                    "<form method=\"post\" action=\"Login\" accept-charset=\"utf-8\">\n"
                    "<p><label>User name <input name=\"LogonName\" maxlength=\"20\" required></label></p>\n"
                    "<p><label>Password <input name=\"PlainPassword\" type=\"password\" "
                    "required></label></p>\n"
                    "<p><button type=\"submit\">Log in</button></p>\n</form>\n"
                    "<p><a href=\"default\">Register a new account</a></p>");
}

std::string HtmlPages::MyUploads(const UserRecord& user, const std::vector<CodeListEntry>& uploads) {
    std::string body = "<p>Logged in as <b>" + Escape(user.name) + "</b>";
    // A guestno of 0 leaves the customer number out of the line.
    if (user.guestno != 0) body += ", customer number " + std::to_string(user.guestno);
    body += ".</p>\n";
    // An empty list gets a short page without a table.
    if (uploads.empty())
        return page("My uploaded codes", body + "<p>You have not uploaded any code set yet.</p>");
    body += "<table>\n<tr><th>Code</th><th>Brand</th><th>Model</th><th>Device</th><th>Downloads</th></tr>\n";
    for (const auto& u : uploads) {
        const std::string id = std::to_string(u.id);
        // Each id is a number, so it goes unescaped into both the link and its text. For example,
        // id 42 links to upinfo/data/42 and shows V42.
        body += "<tr><td><a href=\"upinfo/data/" + id + "\">V" + id + "</a></td><td>";
        body += Escape(u.brand) + "</td><td>";
        body += Escape(u.model) + "</td><td>";
        body += Escape(u.device) + "</td><td>";
        // The download count is a number and is written as std::to_string gives it.
        body += std::to_string(u.downloads) + "</td></tr>\n";
    }
    body += "</table>\n<p>Edit or delete your codes from the program's code chooser.</p>";
    return page("My uploaded codes", body);
}

// Fixed text with no outside input, so nothing in it is escaped.
std::string HtmlPages::Tips() {
    return page("Tips", "<ul>\n"
                        "<li>Upload a code set from <i>My Database</i> to share it with other users.</li>\n"
                        "<li>The owner tab lists the codes uploaded under your customer number.</li>\n"
                        "<li>Press <i>Update</i> on a tab to fetch the newest lists.</li>\n"
                        "</ul>");
}

} // namespace ir::server
