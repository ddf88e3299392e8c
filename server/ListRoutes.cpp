/*
 * Registers six GET handlers under kRootPath and answers them from RouteContext. The owner, public
 * and factory-download lists go through replyList, which asks cache_ for a body no older than the
 * data's version and builds the JSON only when the cache needs it. The counters, the download log
 * and the code texts are read or written through ctx_ on each request.
 */
#include "server/ListRoutes.h"

#include "server/Replies.h"
#include "server/WireText.h"

#include <fstream>
#include <zlib.h>

namespace ir::server {

namespace {

// Brand, model and device names longer than this are not names.
constexpr std::size_t kMaxNameBytes = 256;

Json entryJson(const CodeListEntry& e) {
    return {{"ID", e.id},      {"pp", e.brand},     {"xh", e.model},
            {"dev", e.device}, {"ct", e.downloads}, {"n", e.provider}};
}

Json listJson(const std::vector<CodeListEntry>& entries) {
    Json array = Json::array();
    for (const auto& e : entries)
        array.push_back(entryJson(e));
    return array;
}

} // namespace

// A missing guestid gives nullopt; a present one is left to ParseDecimal with the range 0 to
// 65535.
std::optional<std::int64_t> ParseCustomerNumber(const httplib::Request& req) {
    if (!req.has_param("guestid")) return std::nullopt;
    return ParseDecimal(req.get_param_value("guestid"), 0, 65535);
}

void ListRoutes::attach(httplib::Server& server) {
    const std::string root = kRootPath;
    server.Get(root + "ClientNewInfo", [this](const auto& req, auto& res) { newInfo(req, res); });
    server.Get(root + "search_list", [this](const auto& req, auto& res) { searchList(req, res); });
    server.Get(root + "ClientSysDownInfo", [this](const auto& req, auto& res) { sysDownInfo(req, res); });
    server.Get(root + "ClientDownSysLog", [this](const auto& req, auto& res) { sysDownLog(req, res); });
    server.Get(root + "ulcodelist", [this](const auto& req, auto& res) { codeText(req, res, false); });
    server.Get(root + "rawcodelist", [this](const auto& req, auto& res) { codeText(req, res, true); });
}

std::int32_t ListRoutes::FactoryDbVersion(const ServedFolder& staticFiles) {
    // Read afresh on each call, with nothing kept between calls; a missing file gives 0.
    const auto path = staticFiles.find("remote.db");
    if (!path) return 0;
    // The version is the first word of the inflated file; the head of the file is enough.
    std::ifstream in(*path, std::ios::binary);
    // At most 4096 bytes are read. A short or empty file just gives a shorter head, which the
    // checks below turn into 0.
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));

    unsigned char word[4] = {};
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return 0;
    z.next_in = reinterpret_cast<Bytef*>(head.data());
    z.avail_in = static_cast<uInt>(head.size());
    z.next_out = word;
    z.avail_out = sizeof word;
    const int rc = inflate(&z, Z_SYNC_FLUSH);
    // Accepted only when all four output bytes were filled. An empty head leaves avail_out at 4
    // and a corrupt one ends in an error code, so both give 0.
    const bool ok = (rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR) && z.avail_out == 0;
    inflateEnd(&z);
    if (!ok) return 0;
    // Little-endian: the bytes 01 02 00 00 give 513, and a top byte of 0x80 or more gives a
    // negative number after the cast.
    const std::uint32_t version = word[0] | (word[1] << 8) | (word[2] << 16) | (std::uint32_t{word[3]} << 24);
    return static_cast<std::int32_t>(version);
}

void ListRoutes::newInfo(const httplib::Request& req, httplib::Response& res) {
    const auto guestno = ParseCustomerNumber(req);
    if (!guestno) return ReplyText(res, 400, "guestid must be a customer number.");
    ReplyJson(req, res,
              {{"UpCount", ctx_.uploads.countForCustomer(*guestno)},
               {"RawCount", ctx_.lists.sharedCount()},
               {"sys", FactoryDbVersion(ctx_.staticFiles)},
               {"tips", ctx_.lists.setting(CodeLists::kTips, 0)},
               {"ShowAll", ctx_.lists.setting(CodeLists::kShowAll, 0)}});
}

void ListRoutes::searchList(const httplib::Request& req, httplib::Response& res) {
    const std::string data = req.get_param_value("data");
    if (data == "1") {
        const auto guestno = ParseCustomerNumber(req);
        if (!guestno) return ReplyText(res, 400, "guestid must be a customer number.");
        const std::int64_t customer = *guestno;
        // All owner lists share uploads.listsVersion(), so any change to it makes every owner:N
        // key rebuild on its next request. The lambda captures by reference because cache_.get
        // calls it before returning.
        return replyList(req, res, "owner:" + std::to_string(customer), ctx_.uploads.listsVersion(),
                         [&] { return JsonListText(listJson(ctx_.uploads.listForCustomer(customer))); });
    }
    if (data == "2")
        return replyList(req, res, "shared", ctx_.lists.sharedVersion(),
                         [&] { return JsonListText(listJson(ctx_.lists.sharedList())); });
    ReplyText(res, 400, "data must be 1 or 2.");
}

void ListRoutes::sysDownInfo(const httplib::Request& req, httplib::Response& res) {
    replyList(req, res, "sysdown", ctx_.lists.sysDownVersion(), [&] {
        Json array = Json::array();
        for (const auto& e : ctx_.lists.sysDownList())
            array.push_back(
                {{"pp", e.brand}, {"xh", e.model}, {"dev", e.device}, {"code", e.code}, {"ct", e.downloads}});
        return JsonListText(array);
    });
}

void ListRoutes::replyList(const httplib::Request& req, httplib::Response& res, const std::string& key,
                           std::uint64_t version, const ListBodyCache::Build& build) {
    // The version is read before the list, so what is built is at least that recent.
    const auto body = cache_.get(key, version, build);
    // The aliasing pointers share ownership of the cached Body, so plain and gzip stay alive for
    // the reply even if the cache later replaces or evicts that entry.
    ReplyPreparedJson(req, res, std::shared_ptr<const std::string>(body, &body->plain),
                      std::shared_ptr<const std::string>(body, &body->gzip));
}

void ListRoutes::sysDownLog(const httplib::Request& req, httplib::Response& res) {
    const std::string brand(TrimBlanks(ParamText(req, "pp")));
    const std::string model(TrimBlanks(ParamText(req, "xh")));
    const std::string device(TrimBlanks(ParamText(req, "dev")));
    // Blanks are trimmed before these checks, so a pp or xh of only blanks is refused. dev may be
    // empty, and the length limit counts bytes after trimming.
    if (brand.empty() || model.empty()) return ReplyText(res, 400, "pp and xh are needed.");
    if (brand.size() > kMaxNameBytes || model.size() > kMaxNameBytes || device.size() > kMaxNameBytes)
        return ReplyText(res, 400, "A name is too long.");
    ctx_.lists.countSysDownload(brand, model, device);
    ReplyText(res, 200, "OK");
}

void ListRoutes::codeText(const httplib::Request& req, httplib::Response& res, bool publicList) {
    const auto id = ParseCodeId(req.get_param_value("id"));
    if (!id) return ReplyText(res, 400, "id must be a code number.");
    // publicList picks the shared codes (rawcodelist) or the uploads (ulcodelist); an empty result
    // for the id is answered with 404.
    const auto body = publicList ? ctx_.lists.downloadShared(*id) : ctx_.uploads.download(*id);
    if (!body) return ReplyText(res, 404, "No such code.");
    // NOJSON=1 sends the text as it is; any other value wraps it with its id in JSON.
    if (req.get_param_value("NOJSON") == "1") return ReplyText(res, 200, *body);
    ReplyJson(req, res, {{"ID", *id}, {"text", *body}});
}

} // namespace ir::server
