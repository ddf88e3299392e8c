/*
 * Turns chooser actions into steps for the caller to carry out. Each method reads the chooser's
 * tabs, the user database actions, the web lists and the language texts through the shared s_. It
 * returns a plain step (take, add, record, names, owner) with any message or question to show;
 * dialogs, downloads and writes are left to the caller. take and add resolve a grid row through
 * the chooser first and then branch on what the row stands for; downloaded and store finish what
 * they began. Messages carry either the notice caption from the language texts or the fixed Error
 * caption.
 */
#include "library/models/ChooserActionModel.h"

#include "base/IniFile.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/UserDatabase.h"
#include "library/models/LoginCaption.h"
#include "library/models/SearchDock.h"
#include "web/ShareLists.h"

#include <filesystem>
#include <limits>

namespace ir::library {

namespace {

// The service's own wording when a request failed without a reason.
constexpr const char* kUnknownError = "err:unknow err";
constexpr const char* kErrorCaption = "Error";

} // namespace

std::string ChooserActionModel::text(std::int32_t number) const {
    return core::GetLangMessage(s_.core, number);
}

// The argument is passed as the message's only parameter, for example the model name in the
// replace question.
std::string ChooserActionModel::text(std::int32_t number, const std::string& arg) const {
    return core::GetLangMessage(s_.core, number, {arg});
}

ChooserMessage ChooserActionModel::notice(std::string message) const {
    return {std::move(message), text(core::msg::kNoticeCaption)};
}

ChooserMessage ChooserActionModel::error(std::string message) {
    // Static: the Error caption is fixed text, not a language lookup.
    return {std::move(message), kErrorCaption};
}

ChooserMessage ChooserActionModel::saved() const {
    return notice(text(core::msg::kSavedInMyDatabase));
}

ChooserMessage ChooserActionModel::recordGone() const {
    return notice(std::string(kRecordGoneText));
}

ChooserMessage ChooserActionModel::replyText(const ChooserRequests::Reply& reply, bool noticeCaption) const {
    // An empty reply text falls back to the service's unknown-error wording. noticeCaption chooses
    // the notice caption over Error.
    std::string message = reply.text.empty() ? std::string(kUnknownError) : reply.text;
    return noticeCaption ? notice(std::move(message)) : error(std::move(message));
}

ChooserMessage ChooserActionModel::refused(const ChooserRequests::Reply& reply) const {
    // The service gives no text for a refusal; say it refused rather than nothing.
    return notice(reply.text.empty() ? text(core::msg::kRequestRefused) : reply.text);
}

std::optional<ChooserMessage> ChooserActionModel::failure(const ActionOutcome& outcome) const {
    // Success gives no message; a failure shows its own error text under the Error caption.
    if (outcome.ok) return std::nullopt;
    return error(outcome.error);
}

bool ChooserActionModel::databaseDamaged() const {
    core::UserCodeSets items;
    // Loads the whole user database only to learn whether loading succeeds; the records are
    // discarded.
    return !s_.actions.load(items).ok;
}

ChooserActionState ChooserActionModel::state(const ChooserSelection& selection) const {
    ChooserActionState out;
    out.openSearch = SearchDock::canOpen(selection.tab);
    const bool listTab = selection.tab >= 0 && selection.tab < 4;
    // Adding needs a tab index from 0 to 3 other than My Database, and a current row.
    out.addToMyDatabase =
        listTab && selection.tab != static_cast<std::int32_t>(ChooserTab::MyDatabase) && selection.currentRow;
    out.myRow = selection.myCurrentRow;
    // Rows can be exported when records or brands are selected; whole brands only when brands are
    // selected.
    out.exportRows = selection.myRowsSelected || selection.myBrandsSelected;
    out.exportBrands = selection.myBrandsSelected;
    return out;
}

ChooserListStates ChooserActionModel::listStates(bool shareListRead, bool shareIndexRead) const {
    // Tells a cache file that exists but was not read apart from one never fetched. An error while
    // checking existence counts as not fetched.
    auto missing = [this](const char* cache) {
        std::error_code ec;
        return text(std::filesystem::exists(s_.core.appFile(cache), ec) ? core::msg::kSharedListUnreadable
                                                                        : core::msg::kSharedListNotFetched);
    };
    ChooserListStates out;
    out.publicCount =
        shareIndexRead ? s_.chooser.shared().countText(s_.core) : missing(web::kShareIndexCache);
    out.factoryCount = s_.chooser.factory().countText(s_.core);
    if (!shareListRead) {
        out.ownerTip = missing(web::kShareListCache);
        // The owner list's state is kept for the tip and also appended to the factory count text
        // after two spaces.
        out.factoryCount += "  " + out.ownerTip;
    }
    return out;
}

ChooserNews ChooserActionModel::news(std::int32_t uploads, std::int32_t factoryVersion,
                                     std::int32_t sharedCodes) const {
    base::IniFile config;
    config.load(s_.core.appFile("config.ini"));
    // A missing key reads as the largest int32. held < factoryVersion is then false, so only
    // uploads can light the factory panel.
    const std::int32_t held = config.readInteger("databse", "s", std::numeric_limits<std::int32_t>::max());
    const auto owned = static_cast<std::int32_t>(s_.web.ShareList.size());
    const auto shared = static_cast<std::int32_t>(s_.web.ShareIndexList.size());
    ChooserNews out;
    // Example: with 3 owned entries and uploads 5, the factory and owner panels light and the
    // factory text is "2" followed by the new-entry word.
    out.factoryPanel = owned < uploads || held < factoryVersion;
    out.ownerPanel = owned < uploads;
    out.publicPanel = shared < sharedCodes;
    if (owned < uploads) out.factoryText = std::to_string(uploads - owned) + " " + text(core::msg::kNewEntry);
    if (shared < sharedCodes)
        out.publicText = std::to_string(sharedCodes - shared) + " " + text(core::msg::kNewEntry);
    return out;
}

TakeStep ChooserActionModel::take(ChooserTab tab, std::int32_t gridRow, TakenBy how) const {
    // Nothing taken: OK closes the chooser, a double click leaves it open.
    TakeStep nothing;
    nothing.what = how == TakenBy::OkButton ? TakeStep::Kind::Close : TakeStep::Kind::Stay;
    // The chooser resolves the grid row against the current web lists and tells a row whose list
    // has changed apart from one still present.
    const ChooserTake take = s_.chooser.take(tab, gridRow, s_.web);
    switch (take.what) {
    case ChooserTake::Kind::Nothing:
        return nothing;
    case ChooserTake::Kind::ListChanged:
        // A vanished web entry asks for the web tabs to be reloaded and says the code set is gone,
        // keeping the Close or Stay chosen above.
        nothing.reloadWebTabs = true;
        nothing.message = notice(text(core::msg::kCodeSetGone));
        return nothing;
    case ChooserTake::Kind::MyRecord: {
        core::UserCodeSets items;
        // The database is reloaded at take time. A load failure and an index past the end both
        // give the record-gone notice.
        if (!s_.actions.load(items).ok || static_cast<std::size_t>(take.index) >= items.size()) {
            nothing.message = recordGone();
            return nothing;
        }
        TakeStep out;
        out.what = TakeStep::Kind::Accept;
        // The accepted result then records whether the OK button or a double click took it.
        out.result = ResultFromMyRecord(items[static_cast<std::size_t>(take.index)], take.index, s_.library);
        out.result.how = how;
        return out;
    }
    case ChooserTake::Kind::FactoryModel: {
        auto taken = ResultFromFactoryModel(s_.factory, s_.names, s_.library, take.index);
        if (!taken) {
            // The model names a code set the factory database lacks: say so rather than close as
            // if nothing had been asked.
            nothing.message = error(text(core::msg::kFactoryCodeSetMissing));
            return nothing;
        }
        TakeStep out;
        out.what = TakeStep::Kind::Accept;
        out.result = std::move(*taken);
        out.result.how = how;
        // Only factory takes set logFactoryTake, both here and in add.
        out.logFactoryTake = true;
        return out;
    }
    case ChooserTake::Kind::WebEntry:
        // A web entry falls through to the download step below; its keys are filled in later by
        // downloaded.
        break;
    }
    TakeStep out;
    out.what = TakeStep::Kind::Download;
    out.result = ResultForWebEntry(take.entry, tab);
    out.result.how = how;
    // rowId keeps the take's index, so the result still names its row once the download returns.
    out.result.rowId = take.index;
    out.path = take.path;
    return out;
}

TakeStep ChooserActionModel::downloaded(const ChooserResult& pending,
                                        const ChooserRequests::Reply& reply) const {
    TakeStep out;
    // On success, the pending result from take gains the downloaded keys and is accepted as it
    // stood.
    if (reply.ok) {
        out.what = TakeStep::Kind::Accept;
        out.result = pending;
        out.result.keys = reply.keys;
        return out;
    }
    // A failed download closes or stays as an empty take would, by how it was taken, with the
    // reply text under Error.
    out.what = pending.how == TakenBy::OkButton ? TakeStep::Kind::Close : TakeStep::Kind::Stay;
    out.message = replyText(reply);
    return out;
}

AddStep ChooserActionModel::add(ChooserTab tab, std::int32_t gridRow) const {
    AddStep out;
    // Rows of My Database cannot be added to My Database, so a default step returns.
    if (tab == ChooserTab::MyDatabase) return out;
    const ChooserTake take = s_.chooser.take(tab, gridRow, s_.web);
    std::string asked; // the name the question gives
    switch (take.what) {
    case ChooserTake::Kind::Nothing:
    // A row with nothing to take, or a My Database record, gives the default step.
    case ChooserTake::Kind::MyRecord:
        return out;
    case ChooserTake::Kind::ListChanged:
        out.reloadWebTabs = true;
        out.message = notice(text(core::msg::kCodeSetGone));
        return out;
    case ChooserTake::Kind::FactoryModel: {
        auto taken = ResultFromFactoryModel(s_.factory, s_.names, s_.library, take.index);
        if (!taken) {
            out.message = error(text(core::msg::kFactoryCodeSetMissing));
            return out;
        }
        out.what = AddStep::Kind::Store;
        out.logFactoryTake = true;
        out.taken = std::move(*taken);
        // The question names a factory take by its model, and a web entry by its pp and xh joined
        // with "/".
        asked = out.taken.model;
        break;
    }
    case ChooserTake::Kind::WebEntry:
        out.what = AddStep::Kind::Download;
        out.taken = ResultForWebEntry(take.entry, tab);
        out.path = take.path;
        asked = take.entry.pp + "/" + take.entry.xh;
        break;
    }
    // Both add paths look for a record with the same brand, device and model. A hit (index >= 0)
    // adds the replace question for the caller to ask before store.
    out.replace = s_.actions.findExisting(out.taken.brand, out.taken.device, out.taken.model);
    if (out.replace >= 0) out.question = text(core::msg::kReplaceInMyDatabase, asked);
    return out;
}

ActionOutcome ChooserActionModel::store(const AddStep& step, const core::CodeKeys& keys) const {
    // Passes add's replace index unchanged to addKeys, together with the taken names.
    return s_.actions.addKeys(step.replace, keys, step.taken.brand, step.taken.device, step.taken.model);
}

std::int32_t ChooserActionModel::myRecord(std::int32_t myGridRow) const {
    // Callers treat a negative index as "this grid row is no record".
    return s_.chooser.row(ChooserTab::MyDatabase, myGridRow).index;
}

RecordStep ChooserActionModel::remove(std::int32_t myGridRow) const {
    RecordStep out;
    out.record = myRecord(myGridRow);
    // The question is set only for a real record; the deletion itself is left to the caller.
    if (out.record >= 0) out.question = text(core::msg::kDeleteCodeSet);
    return out;
}

RecordStep ChooserActionModel::edit(std::int32_t myGridRow) const {
    RecordStep out;
    const std::int32_t r = myRecord(myGridRow);
    if (r < 0) return out;
    core::UserCodeSets items;
    const ActionOutcome loaded = s_.actions.load(items);
    if (!loaded.ok) {
        // A load failure both reports its error and marks the database damaged, unlike an index
        // past the end.
        out.message = failure(loaded);
        out.damaged = true;
        return out;
    }
    if (static_cast<std::size_t>(r) >= items.size()) {
        out.message = recordGone();
        return out;
    }
    const core::UserCodeSet& record = items[static_cast<std::size_t>(r)];
    out.record = r;
    out.device = record.Device;
    out.brand = record.Brand;
    out.model = record.Model;
    return out;
}

NamesStep ChooserActionModel::renameNames(const std::string& device, const std::string& brand,
                                          const std::string& model) const {
    NamesStep out;
    if (const auto refusal = core::CheckMyDatabaseNames(device, brand, model)) {
        // The refusal's text receives its capacity number as the argument.
        out.message = notice(text(refusal->text, std::to_string(refusal->capacity)));
        return out;
    }
    out.go = true;
    return out;
}

NamesStep ChooserActionModel::copyNames(std::int32_t record, const std::string& device,
                                        const std::string& brand, const std::string& model) const {
    NamesStep out = renameNames(device, brand, model);
    if (!out.go) return out;
    // The names passed the checks, but go is reset until checkCopy decides; RecordGone and
    // Unchanged end with go false.
    out.go = false;
    // checkCopy also writes the record to replace into out.replace, which the caller uses when the
    // question is confirmed.
    switch (s_.actions.checkCopy(record, device, brand, model, out.replace)) {
    case CopyCheck::RecordGone:
        out.message = recordGone();
        return out;
    case CopyCheck::Unchanged:
        out.message = notice(text(core::msg::kCopyUnchanged));
        return out;
    case CopyCheck::ReplaceAsk:
        out.question = text(core::msg::kReplaceInMyDatabase, model);
        break;
    case CopyCheck::NewRecord:
        break;
    }
    out.go = true;
    return out;
}

RecordStep ChooserActionModel::upload(std::int32_t myGridRow, std::vector<std::uint8_t>& deviceText) const {
    RecordStep out;
    const std::int32_t r = myRecord(myGridRow);
    if (r < 0) return out;
    // The bytes go to the caller through deviceText; empty bytes are taken to mean the record is
    // gone.
    deviceText = s_.actions.deviceText(r);
    if (deviceText.empty()) {
        out.message = recordGone();
        return out;
    }
    out.record = r;
    return out;
}

std::vector<std::int32_t> ChooserActionModel::recordsOfRows(const std::vector<int>& myGridRows) const {
    std::vector<std::int32_t> records;
    for (const int gridRow : myGridRows) {
        const ChooserRow row = s_.chooser.row(ChooserTab::MyDatabase, gridRow);
        // Rows of any other kind are skipped, so only record rows yield indexes.
        if (row.what == ChooserRow::Kind::MyRecord) records.push_back(row.index);
    }
    return records;
}

std::vector<std::int32_t> ChooserActionModel::recordsOfSelectedBrands() const {
    const MyDatabaseTabModel& my = s_.chooser.my();
    std::vector<std::int32_t> records;
    // Records are appended brand by brand, in the order selectedBrands gives.
    for (const std::int32_t row : my.selectedBrands())
        for (const std::int32_t r : my.recordsOfBrand(row))
            records.push_back(r);
    return records;
}

std::optional<ChooserMessage> ChooserActionModel::exportRefusal(const ExportOutcome& outcome) const {
    if (outcome.refused.empty()) return std::nullopt;
    std::string names;
    for (const std::string& n : outcome.refused)
        names += "\n" + n;
    return error(text(core::msg::kFilesNotExported) + names);
}

OwnerStep ChooserActionModel::owner(std::int32_t ownerGridRow) const {
    OwnerStep out;
    // Owner actions go ahead only when isOwner accepts the user info and customer number;
    // otherwise go stays false.
    if (!isOwner(s_.web.UserInfo, s_.web.CustomerNumber)) return out;
    const std::int32_t i = s_.chooser.row(ChooserTab::Owner, ownerGridRow).index;
    const web::SharedCodeItems& list = s_.web.ShareList;
    // The row's index must fall inside ShareList, or go stays false.
    if (i < 0 || static_cast<std::size_t>(i) >= list.size()) return out;
    out.go = true;
    out.index = i;
    out.id = list[static_cast<std::size_t>(i)].ID;
    return out;
}

OwnerStep ChooserActionModel::ownerDelete(std::int32_t ownerGridRow) const {
    OwnerStep out = owner(ownerGridRow);
    // Delete adds the question; edit returns the same step without one.
    if (out.go) out.question = text(core::msg::kDeleteCodeSet);
    return out;
}

OwnerStep ChooserActionModel::ownerEdit(std::int32_t ownerGridRow) const {
    return owner(ownerGridRow);
}

} // namespace ir::library
