/*
 * Reads the shared lists from their cache files, builds their search keys, and wraps each web
 * request as a closure for a worker thread. loadListsAfterRun builds on loadLists. forgetUpload
 * edits the owner list only after checking that the entry still names the upload. The closures
 * hold the web state and protocol library by address, copy or move in their arguments, and report
 * in a Reply.
 */
#include "library/models/ChooserRequests.h"

#include "web/ShareLists.h"
#include "web/WebRequests.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace ir::library {

// Each list's keys are built right after it is loaded, and only when there are characters to
// ignore. The download-count list is loaded, but its result is not reported.
ChooserRequests::ListsRead ChooserRequests::loadLists(const std::string& ignoreChars) {
    ListsRead read;
    read.shareList = web::LoadShareList(web_);
    if (!ignoreChars.empty()) web::BuildShareModelKeys(web_, ignoreChars);
    read.shareIndex = web::LoadShareIndexList(web_);
    if (!ignoreChars.empty()) web::BuildShareIndexModelKeys(web_, ignoreChars);
    web::LoadSysDownList(web_);
    return read;
}

ChooserRequests::ListsRead ChooserRequests::loadListsAfterRun(const std::string& ignoreChars, bool ownerRun) {
    ListsRead read = loadLists(ignoreChars);
    std::error_code ec;
    // exists() with an error code returns false on failure, so a cache that cannot be checked
    // counts as missing.
    const auto noCache = [&](const char* cache) {
        return !std::filesystem::exists(web_.core().appFile(cache), ec);
    };
    // Only the list of the run that ended is adjusted. For example, on an owner run with
    // LoadShareList false and no cache file, shareList becomes true.
    if (ownerRun)
        read.shareList = read.shareList || noCache(web::kShareListCache);
    else
        read.shareIndex = read.shareIndex || noCache(web::kShareIndexCache);
    return read;
}

void ChooserRequests::buildKeys(const std::string& ignoreChars) {
    web::BuildShareModelKeys(web_, ignoreChars);
    web::BuildShareIndexModelKeys(web_, ignoreChars);
}

void ChooserRequests::logFactoryTake(const ChooserResult& taken) const {
    web::SendSysDownLog(web_, taken.brand, taken.model, taken.device);
}

bool ChooserRequests::forgetUpload(std::int32_t index, std::int32_t id) {
    const web::SharedCodeItems& list = web_.ShareList;
    // Both the range and the ID must match; an index that now holds another upload leaves the list
    // alone and gives false.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size() ||
        list[static_cast<std::size_t>(index)].ID != id)
        return false;
    web::DeleteShareItem(web_, index);
    return true;
}

// The work captures the web state and the library by address, never this object: a cancelled
// request runs on after the chooser (and its requests) are gone.
ChooserRequests::Work ChooserRequests::download(std::string path) const {
    return [web = &web_, library = &library_, path = std::move(path)] {
        Reply r;
        r.ok = web::DownloadServerCodes(*web, path, r.text, r.keys, *library);
        return r;
    };
}

ChooserRequests::Work ChooserRequests::manageAddress() const {
    return [web = &web_] {
        Reply r;
        std::string address;
        r.ok = web::UploadManagementAddress(*web, address, r.text);
        // On success the error text is replaced by the address; on failure it keeps the error.
        if (r.ok) r.text = std::move(address);
        return r;
    };
}

ChooserRequests::Work ChooserRequests::upload(std::vector<std::uint8_t> deviceText) const {
    // The closure owns the device text, so the caller's buffer need not outlive the request.
    return [web = &web_, deviceText = std::move(deviceText)] {
        Reply r;
        r.ok = web::UploadToServer(*web, deviceText, r.text);
        return r;
    };
}

ChooserRequests::Work ChooserRequests::uploadInfo(std::int32_t id) const {
    return [web = &web_, id] {
        Reply r;
        std::string body;
        r.ok = web::GetUploadInfo(*web, id, r.text, body);
        // The upload's body replaces the text only when the request succeeded.
        if (r.ok) r.text = std::move(body);
        return r;
    };
}

ChooserRequests::Work ChooserRequests::deleteUpload(std::int32_t id) const {
    return [web = &web_, id] {
        Reply r;
        r.ok = web::DeleteUploadInfo(*web, id, r.text);
        return r;
    };
}

} // namespace ir::library
