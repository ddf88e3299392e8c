/*
 * Registers the upload routes on the HTTP server: account uploads, reading, deleting and editing
 * one's own codes, and anonymous PC uploads. Each handler answers through ReplyText and stops at
 * the first failed check. ownUpload is shared by read, remove and edit, and enforces login, then a
 * known id, then ownership. CheckDeviceText is shared by upload and edit, and the store applies
 * quotas through ctx_.limits.
 */
#include "server/UploadRoutes.h"

#include "server/ClientAddress.h"
#include "server/GzipBody.h"
#include "server/Replies.h"
#include "server/WireText.h"

#include <algorithm>

namespace ir::server {

namespace {

// Byte limits for the PCID and DIR parameters of a PC upload.
constexpr std::size_t kMaxPcIdBytes = 256;
constexpr std::size_t kMaxDirBytes = 32;

constexpr std::string_view kLogInFirst = "Please log in first.";

// Any quota other than DayUsed gets the stored-codes message; both answer 429.
void ReplyQuotaUsed(httplib::Response& res, UserQuota quota) {
    ReplyText(res, 429,
              quota == UserQuota::DayUsed
                  ? "You have uploaded as much as one day allows. Please try again tomorrow."
                  : "You have stored as many codes as an account may hold. "
                    "Please delete some first.");
}

} // namespace

// Checks run cheapest first on the raw body: empty gives 400, too large gives 413, a NUL byte
// gives 400. Only then is the text converted and its header parsed, and the size limit applies to
// the body before conversion.
std::optional<CheckedText> CheckDeviceText(std::string_view body, httplib::Response& res) {
    if (body.empty()) {
        ReplyText(res, 400, "The code set is empty.");
        return std::nullopt;
    }
    if (body.size() > UploadRoutes::kMaxTextBytes) {
        ReplyText(res, 413, "The code set is too large.");
        return std::nullopt;
    }
    if (body.find('\0') != std::string_view::npos) {
        ReplyText(res, 400, "This is not a device text.");
        return std::nullopt;
    }
    // The converted text is what gets stored, and the header is read from it rather than from the
    // raw body.
    CheckedText checked{ToUtf8Text(body), {}};
    const auto header = ReadDeviceTextHeader(checked.text);
    if (!header) {
        ReplyText(res, 400, "This is not a device text.");
        return std::nullopt;
    }
    checked.header = *header;
    return checked;
}

void UploadRoutes::attach(httplib::Server& server) {
    const std::string root = kRootPath;
    // In the paths, [Uu] accepts either case of the first letter, and the ([^/]+) group becomes
    // req.matches[1], the code id.
    server.Post(root + "ClientUpload", [this](const httplib::Request& req, auto& res) { upload(req, res); });
    server.Get(root + R"([Uu]pinfo/data/([^/]+))", [this](const auto& req, auto& res) { read(req, res); });
    server.Delete(root + R"([Uu]pinfo/([^/]+))", [this](const auto& req, auto& res) { remove(req, res); });
    server.Post(root + "ClientEditUpload",
                [this](const httplib::Request& req, auto& res) { edit(req, res); });
    server.Post(root + "SpiderUpload",
                [this](const httplib::Request& req, auto& res) { pcUpload(req, res); });
}

void UploadRoutes::upload(const httplib::Request& req, httplib::Response& res) {
    const auto user = ctx_.currentUser(req);
    if (!user) return ReplyText(res, 401, kLogInFirst);
    const auto checked = CheckDeviceText(req.body, res);
    if (!checked) return;
    UserQuota quota = UserQuota::Fits;
    // The quota is reported through the out-parameter; the id is used only when the quota stays
    // Fits. Example reply: "Upload succeeded: code V42."
    const std::int64_t id =
        ctx_.uploads.addWithinQuota(*user, checked->header, checked->text, ctx_.limits, quota);
    if (quota != UserQuota::Fits) return ReplyQuotaUsed(res, quota);
    ReplyText(res, 200, "Upload succeeded: code V" + std::to_string(id) + ".");
}

std::optional<UploadRecord> UploadRoutes::ownUpload(const httplib::Request& req, httplib::Response& res,
                                                    std::string_view idText) {
    const auto user = ctx_.currentUser(req);
    if (!user) {
        ReplyText(res, 401, kLogInFirst);
        return std::nullopt;
    }
    // An id that does not parse and an id with no record both give 404; 403 is given only for a
    // code that exists but belongs to someone else.
    const auto id = ParseCodeId(idText);
    auto record = id ? ctx_.uploads.find(*id) : std::nullopt;
    if (!record) {
        ReplyText(res, 404, "No such code.");
        return std::nullopt;
    }
    if (record->userId != user->id) {
        ReplyText(res, 403, "This code belongs to another user.");
        return std::nullopt;
    }
    return record;
}

void UploadRoutes::read(const httplib::Request& req, httplib::Response& res) {
    const auto record = ownUpload(req, res, req.matches[1].str());
    if (!record) return;
    // no-store keeps a user's own code text out of shared caches.
    res.set_header("Cache-Control", "no-store");
    ReplyText(res, 200, record->body);
}

void UploadRoutes::remove(const httplib::Request& req, httplib::Response& res) {
    const auto record = ownUpload(req, res, req.matches[1].str());
    if (!record) return;
    // The record may have gone between the lookup and the delete, which gives 404.
    if (!ctx_.uploads.remove(record->entry.id)) return ReplyText(res, 404, "No such code.");
    ReplyText(res, 200, "OK");
}

void UploadRoutes::edit(const httplib::Request& req, httplib::Response& res) {
    // The id comes from the rmtid parameter, and ownership is checked before the body, so a caller
    // who is not the owner gets 401, 404 or 403 before any body error.
    const auto record = ownUpload(req, res, req.get_param_value("rmtid"));
    if (!record) return;
    const auto checked = CheckDeviceText(req.body, res);
    if (!checked) return;
    UserQuota quota = UserQuota::Fits;
    if (!ctx_.uploads.replaceWithinQuota(record->entry.id, checked->header, checked->text, ctx_.limits,
                                         quota))
        return quota != UserQuota::Fits ? ReplyQuotaUsed(res, quota) : ReplyText(res, 404, "No such code.");
    ReplyText(res, 200, "OK");
}

void UploadRoutes::pcUpload(const httplib::Request& req, httplib::Response& res) {
    // No login is needed here; a logged-in user is only attached to the record.
    const std::string pcid(TrimBlanks(ParamText(req, "PCID")));
    if (pcid.empty() || pcid.size() > kMaxPcIdBytes) return ReplyText(res, 400, "PCID is needed.");
    // DIR defaults to "my" when absent, but an empty DIR that is given is refused.
    const std::string dir = req.has_param("DIR") ? ParamText(req, "DIR") : std::string("my");
    if (dir.empty() || dir.size() > kMaxDirBytes || !ServedFolder::IsServableName(dir))
        return ReplyText(res, 400, "DIR is not a folder name.");
    // Packed, a record is hardly ever larger than unpacked; the header and trailer add 18 bytes.
    if (req.body.size() > kMaxPcRecordBytes + 1024) return ReplyText(res, 400, "The code set is too large.");
    const InflatedBody inflated = InflateGzipBody(req.body, kMaxPcRecordBytes);
    // A body that inflates past kMaxPcRecordBytes gets the size message; every other inflate
    // failure gets the format message.
    if (inflated.error == GzipBodyError::TooLarge) return ReplyText(res, 400, "The code set is too large.");
    if (!inflated.ok() || inflated.bytes.empty())
        return ReplyText(res, 400, "The body is not a gzip-compressed code set.");
    // Counts '\n' only, so "a\nb\nc" counts as 2 lines.
    if (static_cast<std::size_t>(std::count(inflated.bytes.begin(), inflated.bytes.end(), '\n')) >
        kMaxPcRecordLines)
        return ReplyText(res, 400, "The code set has too many lines.");
    std::optional<std::int64_t> userId;
    if (const auto user = ctx_.currentUser(req)) userId = user->id;
    // Limits are kept per PCID and per client address, and each outcome maps to 200 or to one of
    // two 429 messages.
    switch (ctx_.uploads.addPcUpload(pcid, dir, userId, AddressKey(req.remote_addr), inflated.bytes,
                                     ctx_.limits)) {
    case PcUploadResult::Stored:
        return ReplyText(res, 200, "OK");
    case PcUploadResult::PcQuotaUsed:
        return ReplyText(res, 429, "This PC has sent its uploads for today.");
    case PcUploadResult::AddressQuotaUsed:
        return ReplyText(res, 429, "This address has sent its uploads for today.");
    }
}

} // namespace ir::server
