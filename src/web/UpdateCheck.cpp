/*
 * Reads the signed update list and sorts what it offers into three results by comparing its
 * entries with the program folder's file dates. FetchText turns every failure into empty text.
 * CheckUpdateList ignores the list unless its .sig verifies; it then checks the list's generation
 * first and the individual files after that. CheckForUpdate builds a one-off client for this.
 */
#include "web/UpdateCheck.h"

#include "base/TextCodec.h"
#include "core/CoreState.h"
#include "core/FileDates.h"
#include "web/UpdatePaths.h"
#include "web/WebState.h"

#include <span>

namespace ir::web {

namespace {

constexpr int kCheckTimeoutMs = 6000;

} // namespace

std::string FetchText(const std::string& address, HttpClient& client) {
    try {
        if (!client.httpMethod("GET", address) || client.resultCode() != 200) return {};
        return std::move(client.document());
    } catch (const std::exception&) {
        return {};
    }
}

std::uint8_t CheckUpdateList(const ir::core::CoreState& core, HttpClient& client, UpdateList& list,
                             std::string_view updateBaseUrl, std::string_view publicKeyPem) {
    list.Clear();
    // The limit is set before both fetches, so it covers the list and its signature.
    client.setMaxReplyBytes(kMaxUpdateListBytes);
    const std::string listUrl = std::string(updateBaseUrl) + std::string(kUpdateListName);
    const std::string text = FetchText(listUrl, client);
    // A failed fetch or a non-200 reply arrives here as empty text.
    if (text.empty()) return kNothingNewer;
    const std::string signature = FetchText(listUrl + ".sig", client);
    const auto asBytes = [](const std::string& s) {
        return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    if (!VerifySignatureBytes(asBytes(text), asBytes(signature), publicKeyPem)) return kNothingNewer;
    // The list is loaded only after it verifies; an unverified list leaves list cleared.
    list.LoadText(text);

    bool newerGeneration = false;
    if (list.softid() > kProgramSoftId) {
        // A newer generation that also has a newer setup returns at once; otherwise the files are
        // still compared, and the flag is only a fallback.
        if (list.last_setupid() > kProgramSoftId) return kNewSetupOrUpdater;
        newerGeneration = true;
    }

    std::uint8_t result = kNothingNewer;
    try {
        const std::filesystem::path& app = core.AppPath;
        for (const std::int32_t i : list.ListedEntries()) {
            const std::string name = list.filename(i);
            // Empty names, excluded files, the user's own files and paths UpdateTargetPath refuses
            // are passed over.
            if (name.empty() || ir::core::IsUpdateExcludedFile(name) || IsUserOwnedFile(name) ||
                !UpdateTargetPath(app, name))
                continue;
            if (!ir::core::RemoteDateIsNewer(core, name, list.filedate(i))) continue;
            // A newer updater ends the loop and outranks any kNewerFiles found before it.
            if (ir::base::equalsIgnoreAsciiCase(UpdateFileName(name), kUpdaterProgramName)) {
                result = kNewSetupOrUpdater;
                break;
            }
            result = kNewerFiles;
        }
    } catch (const std::exception&) {
        // The loop just ends; what it found so far stands.
    }
    // A newer generation with no newer setup and no newer files still reports kNewerFiles.
    if (result == kNothingNewer && newerGeneration) result = kNewerFiles;
    return result;
}

std::uint8_t CheckForUpdate(const WebState& web, std::string_view publicKeyPem) {
    HttpClient client(web);
    client.useConfiguredProxy();
    client.setTimeoutMs(kCheckTimeoutMs);
    client.setKeepAlive(false);
    UpdateList list;
    return CheckUpdateList(web.core(), client, list, web.core().UpdateBaseUrl, publicKeyPem);
}

} // namespace ir::web
