#pragma once
// The code chooser's traffic with the web service and its cached lists, without widgets: the
// lists read from their cache files, their search keys, and the requests of the chooser's actions.
// A request comes as work for a worker thread, which reads only the web state and the protocol
// library (both outlive the chooser), and whose reply the chooser applies on the GUI thread.

#include "core/CodeKey.h"
#include "engine/ProtocolLibrary.h"
#include "library/models/ChooserResult.h"
#include "web/WebState.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ir::library {

class ChooserRequests {
  public:
    ChooserRequests(web::WebState& web, const engine::ProtocolList& library) : web_(web), library_(library) {}

    // Which shared lists could be read from their cache files.
    struct ListsRead {
        bool shareList = false;
        bool shareIndex = false;
    };
    // The shared lists, the shared index and the download counts read again; with ignored
    // characters, the lists' search keys built for them.
    ListsRead loadLists(const std::string& ignoreChars);
    // The same after a download run that ended well (ownerRun: the owner list's run, else the
    // public list's): the service's empty answer leaves no cache file, and that list is read.
    ListsRead loadListsAfterRun(const std::string& ignoreChars, bool ownerRun);
    // The shared lists' search keys built again (the ignored characters changed).
    void buildKeys(const std::string& ignoreChars);
    // A factory code set was taken: the service counts it (in the background).
    void logFactoryTake(const ChooserResult& taken) const;
    // After the service deleted upload `id`: the owner list drops entry `index` when it is still
    // that upload (the list may have changed while the request ran). True when it was dropped.
    bool forgetUpload(std::int32_t index, std::int32_t id);

    // What a request came back with: its text is the error on failure, else the reply
    // (the address, the service's answer, the upload's text).
    struct Reply {
        bool ok = false;
        std::string text;
        core::CodeKeys keys;
    };
    using Work = std::function<Reply()>;
    // The keys of a shared code set (its path from ChooserModel::take).
    Work download(std::string path) const;
    // The one-time address that logs the browser in to manage the user's uploads.
    Work manageAddress() const;
    Work upload(std::vector<std::uint8_t> deviceText) const;
    Work uploadInfo(std::int32_t id) const;
    Work deleteUpload(std::int32_t id) const;

  private:
    web::WebState& web_;
    const engine::ProtocolList& library_;
};

} // namespace ir::library
