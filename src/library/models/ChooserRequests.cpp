#include "library/models/ChooserRequests.h"

#include "web/ShareLists.h"
#include "web/WebRequests.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace ir::library {

ChooserRequests::ListsRead ChooserRequests::loadLists(const std::string& ignoreChars) {
    ListsRead read;
    read.ShareList = web::LoadShareList(web_);
    if (!ignoreChars.empty()) web::BuildShareModelKeys(web_, ignoreChars);
    read.ShareIndex = web::LoadShareIndexList(web_);
    if (!ignoreChars.empty()) web::BuildShareIndexModelKeys(web_, ignoreChars);
    web::LoadSysDownList(web_);
    return read;
}

ChooserRequests::ListsRead ChooserRequests::loadListsAfterRun(const std::string& ignoreChars, bool ownerRun) {
    ListsRead read = loadLists(ignoreChars);
    std::error_code ec;
    const auto noCache = [&](const char* cache) {
        return !std::filesystem::exists(web_.core().appFile(cache), ec);
    };
    if (ownerRun)
        read.ShareList = read.ShareList || noCache(web::kShareListCache);
    else
        read.ShareIndex = read.ShareIndex || noCache(web::kShareIndexCache);
    return read;
}

void ChooserRequests::buildKeys(const std::string& ignoreChars) {
    web::BuildShareModelKeys(web_, ignoreChars);
    web::BuildShareIndexModelKeys(web_, ignoreChars);
}

void ChooserRequests::logFactoryTake(const ChooserResult& taken) const {
    web::SendSysDownLog(web_, taken.Brand, taken.Model, taken.Device);
}

bool ChooserRequests::forgetUpload(std::int32_t index, std::int32_t id) {
    const web::SharedCodeItems& list = web_.ShareList;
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
        r.Ok = web::DownloadServerCodes(*web, path, r.Text, r.Keys, *library);
        return r;
    };
}

ChooserRequests::Work ChooserRequests::manageAddress() const {
    return [web = &web_] {
        Reply r;
        std::string address;
        r.Ok = web::UploadManagementAddress(*web, address, r.Text);
        if (r.Ok) r.Text = std::move(address);
        return r;
    };
}

ChooserRequests::Work ChooserRequests::upload(std::vector<std::uint8_t> deviceText) const {
    return [web = &web_, deviceText = std::move(deviceText)] {
        Reply r;
        r.Ok = web::UploadToServer(*web, deviceText, r.Text);
        return r;
    };
}

ChooserRequests::Work ChooserRequests::uploadInfo(std::int32_t id) const {
    return [web = &web_, id] {
        Reply r;
        std::string body;
        r.Ok = web::GetUploadInfo(*web, id, r.Text, body);
        if (r.Ok) r.Text = std::move(body);
        return r;
    };
}

ChooserRequests::Work ChooserRequests::deleteUpload(std::int32_t id) const {
    return [web = &web_, id] {
        Reply r;
        r.Ok = web::DeleteUploadInfo(*web, id, r.Text);
        return r;
    };
}

} // namespace ir::library
