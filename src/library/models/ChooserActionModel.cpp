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
    return core::GetLangMessage(s_.Core, number);
}

std::string ChooserActionModel::text(std::int32_t number, const std::string& arg) const {
    return core::GetLangMessage(s_.Core, number, {arg});
}

ChooserMessage ChooserActionModel::notice(std::string message) const {
    return {std::move(message), text(core::msg::kNoticeCaption)};
}

ChooserMessage ChooserActionModel::error(std::string message) {
    return {std::move(message), kErrorCaption};
}

ChooserMessage ChooserActionModel::saved() const {
    return notice(text(core::msg::kSavedInMyDatabase));
}

ChooserMessage ChooserActionModel::recordGone() const {
    return notice(std::string(kRecordGoneText));
}

ChooserMessage ChooserActionModel::replyText(const ChooserRequests::Reply& reply, bool noticeCaption) const {
    std::string message = reply.Text.empty() ? std::string(kUnknownError) : reply.Text;
    return noticeCaption ? notice(std::move(message)) : error(std::move(message));
}

ChooserMessage ChooserActionModel::refused(const ChooserRequests::Reply& reply) const {
    // The service gives no text for a refusal; say it refused rather than nothing.
    return notice(reply.Text.empty() ? text(core::msg::kRequestRefused) : reply.Text);
}

std::optional<ChooserMessage> ChooserActionModel::failure(const ActionOutcome& outcome) const {
    if (outcome.Ok) return std::nullopt;
    return error(outcome.Error);
}

bool ChooserActionModel::databaseDamaged() const {
    core::UserCodeSets items;
    return !s_.Actions.load(items).Ok;
}

ChooserActionState ChooserActionModel::state(const ChooserSelection& selection) const {
    ChooserActionState out;
    out.OpenSearch = SearchDock::canOpen(selection.Tab);
    const bool listTab = selection.Tab >= 0 && selection.Tab < 4;
    out.AddToMyDatabase =
        listTab && selection.Tab != static_cast<std::int32_t>(ChooserTab::MyDatabase) && selection.CurrentRow;
    out.MyRow = selection.MyCurrentRow;
    out.ExportRows = selection.MyRowsSelected || selection.MyBrandsSelected;
    out.ExportBrands = selection.MyBrandsSelected;
    return out;
}

ChooserListStates ChooserActionModel::listStates(bool shareListRead, bool shareIndexRead) const {
    auto missing = [this](const char* cache) {
        std::error_code ec;
        return text(std::filesystem::exists(s_.Core.appFile(cache), ec) ? core::msg::kSharedListUnreadable
                                                                        : core::msg::kSharedListNotFetched);
    };
    ChooserListStates out;
    out.PublicCount =
        shareIndexRead ? s_.Chooser.shared().countText(s_.Core) : missing(web::kShareIndexCache);
    out.FactoryCount = s_.Chooser.factory().countText(s_.Core);
    if (!shareListRead) {
        out.OwnerTip = missing(web::kShareListCache);
        out.FactoryCount += "  " + out.OwnerTip;
    }
    return out;
}

ChooserNews ChooserActionModel::news(std::int32_t uploads, std::int32_t factoryVersion,
                                     std::int32_t sharedCodes) const {
    base::IniFile config;
    config.load(s_.Core.appFile("config.ini"));
    const std::int32_t held = config.readInteger("databse", "s", std::numeric_limits<std::int32_t>::max());
    const auto owned = static_cast<std::int32_t>(s_.Web.ShareList.size());
    const auto shared = static_cast<std::int32_t>(s_.Web.ShareIndexList.size());
    ChooserNews out;
    out.FactoryPanel = owned < uploads || held < factoryVersion;
    out.OwnerPanel = owned < uploads;
    out.PublicPanel = shared < sharedCodes;
    if (owned < uploads) out.FactoryText = std::to_string(uploads - owned) + " " + text(core::msg::kNewEntry);
    if (shared < sharedCodes)
        out.PublicText = std::to_string(sharedCodes - shared) + " " + text(core::msg::kNewEntry);
    return out;
}

TakeStep ChooserActionModel::take(ChooserTab tab, std::int32_t gridRow, TakenBy how) const {
    // Nothing taken: OK closes the chooser, a double click leaves it open.
    TakeStep nothing;
    nothing.What = how == TakenBy::OkButton ? TakeStep::Kind::Close : TakeStep::Kind::Stay;
    const ChooserTake take = s_.Chooser.take(tab, gridRow, s_.Web);
    switch (take.What) {
    case ChooserTake::Kind::Nothing:
        return nothing;
    case ChooserTake::Kind::ListChanged:
        nothing.ReloadWebTabs = true;
        nothing.Message = notice(text(core::msg::kCodeSetGone));
        return nothing;
    case ChooserTake::Kind::MyRecord: {
        core::UserCodeSets items;
        if (!s_.Actions.load(items).Ok || static_cast<std::size_t>(take.Index) >= items.size()) {
            nothing.Message = recordGone();
            return nothing;
        }
        TakeStep out;
        out.What = TakeStep::Kind::Accept;
        out.Result = ResultFromMyRecord(items[static_cast<std::size_t>(take.Index)], take.Index, s_.Library);
        out.Result.How = how;
        return out;
    }
    case ChooserTake::Kind::FactoryModel: {
        auto taken = ResultFromFactoryModel(s_.Factory, s_.Names, s_.Library, take.Index);
        if (!taken) {
            // The model names a code set the factory database lacks: say so rather than close as
            // if nothing had been asked.
            nothing.Message = error(text(core::msg::kFactoryCodeSetMissing));
            return nothing;
        }
        TakeStep out;
        out.What = TakeStep::Kind::Accept;
        out.Result = std::move(*taken);
        out.Result.How = how;
        out.LogFactoryTake = true;
        return out;
    }
    case ChooserTake::Kind::WebEntry:
        break;
    }
    TakeStep out;
    out.What = TakeStep::Kind::Download;
    out.Result = ResultForWebEntry(take.Entry, tab);
    out.Result.How = how;
    out.Result.RowId = take.Index;
    out.Path = take.Path;
    return out;
}

TakeStep ChooserActionModel::downloaded(const ChooserResult& pending,
                                        const ChooserRequests::Reply& reply) const {
    TakeStep out;
    if (reply.Ok) {
        out.What = TakeStep::Kind::Accept;
        out.Result = pending;
        out.Result.Keys = reply.Keys;
        return out;
    }
    out.What = pending.How == TakenBy::OkButton ? TakeStep::Kind::Close : TakeStep::Kind::Stay;
    out.Message = replyText(reply);
    return out;
}

AddStep ChooserActionModel::add(ChooserTab tab, std::int32_t gridRow) const {
    AddStep out;
    if (tab == ChooserTab::MyDatabase) return out;
    const ChooserTake take = s_.Chooser.take(tab, gridRow, s_.Web);
    std::string asked; // the name the question gives
    switch (take.What) {
    case ChooserTake::Kind::Nothing:
    case ChooserTake::Kind::MyRecord:
        return out;
    case ChooserTake::Kind::ListChanged:
        out.ReloadWebTabs = true;
        out.Message = notice(text(core::msg::kCodeSetGone));
        return out;
    case ChooserTake::Kind::FactoryModel: {
        auto taken = ResultFromFactoryModel(s_.Factory, s_.Names, s_.Library, take.Index);
        if (!taken) {
            out.Message = error(text(core::msg::kFactoryCodeSetMissing));
            return out;
        }
        out.What = AddStep::Kind::Store;
        out.LogFactoryTake = true;
        out.Taken = std::move(*taken);
        asked = out.Taken.Model;
        break;
    }
    case ChooserTake::Kind::WebEntry:
        out.What = AddStep::Kind::Download;
        out.Taken = ResultForWebEntry(take.Entry, tab);
        out.Path = take.Path;
        asked = take.Entry.pp + "/" + take.Entry.xh;
        break;
    }
    out.Replace = s_.Actions.findExisting(out.Taken.Brand, out.Taken.Device, out.Taken.Model);
    if (out.Replace >= 0) out.Question = text(core::msg::kReplaceInMyDatabase, asked);
    return out;
}

ActionOutcome ChooserActionModel::store(const AddStep& step, const core::CodeKeys& keys) const {
    return s_.Actions.addKeys(step.Replace, keys, step.Taken.Brand, step.Taken.Device, step.Taken.Model);
}

std::int32_t ChooserActionModel::myRecord(std::int32_t myGridRow) const {
    return s_.Chooser.row(ChooserTab::MyDatabase, myGridRow).Index;
}

RecordStep ChooserActionModel::remove(std::int32_t myGridRow) const {
    RecordStep out;
    out.Record = myRecord(myGridRow);
    if (out.Record >= 0) out.Question = text(core::msg::kDeleteCodeSet);
    return out;
}

RecordStep ChooserActionModel::edit(std::int32_t myGridRow) const {
    RecordStep out;
    const std::int32_t r = myRecord(myGridRow);
    if (r < 0) return out;
    core::UserCodeSets items;
    const ActionOutcome loaded = s_.Actions.load(items);
    if (!loaded.Ok) {
        out.Message = failure(loaded);
        out.Damaged = true;
        return out;
    }
    if (static_cast<std::size_t>(r) >= items.size()) {
        out.Message = recordGone();
        return out;
    }
    const core::UserCodeSet& record = items[static_cast<std::size_t>(r)];
    out.Record = r;
    out.Device = record.Device;
    out.Brand = record.Brand;
    out.Model = record.Model;
    return out;
}

NamesStep ChooserActionModel::renameNames(const std::string& device, const std::string& brand,
                                          const std::string& model) const {
    NamesStep out;
    if (const auto refusal = core::CheckMyDatabaseNames(device, brand, model)) {
        out.Message = notice(text(refusal->text, std::to_string(refusal->capacity)));
        return out;
    }
    out.Go = true;
    return out;
}

NamesStep ChooserActionModel::copyNames(std::int32_t record, const std::string& device,
                                        const std::string& brand, const std::string& model) const {
    NamesStep out = renameNames(device, brand, model);
    if (!out.Go) return out;
    out.Go = false;
    switch (s_.Actions.checkCopy(record, device, brand, model, out.Replace)) {
    case CopyCheck::RecordGone:
        out.Message = recordGone();
        return out;
    case CopyCheck::Unchanged:
        out.Message = notice(text(core::msg::kCopyUnchanged));
        return out;
    case CopyCheck::ReplaceAsk:
        out.Question = text(core::msg::kReplaceInMyDatabase, model);
        break;
    case CopyCheck::NewRecord:
        break;
    }
    out.Go = true;
    return out;
}

RecordStep ChooserActionModel::upload(std::int32_t myGridRow, std::vector<std::uint8_t>& deviceText) const {
    RecordStep out;
    const std::int32_t r = myRecord(myGridRow);
    if (r < 0) return out;
    deviceText = s_.Actions.deviceText(r);
    if (deviceText.empty()) {
        out.Message = recordGone();
        return out;
    }
    out.Record = r;
    return out;
}

std::vector<std::int32_t> ChooserActionModel::recordsOfRows(const std::vector<int>& myGridRows) const {
    std::vector<std::int32_t> records;
    for (const int gridRow : myGridRows) {
        const ChooserRow row = s_.Chooser.row(ChooserTab::MyDatabase, gridRow);
        if (row.What == ChooserRow::Kind::MyRecord) records.push_back(row.Index);
    }
    return records;
}

std::vector<std::int32_t> ChooserActionModel::recordsOfSelectedBrands() const {
    const MyDatabaseTabModel& my = s_.Chooser.my();
    std::vector<std::int32_t> records;
    for (const std::int32_t row : my.selectedBrands())
        for (const std::int32_t r : my.recordsOfBrand(row))
            records.push_back(r);
    return records;
}

std::optional<ChooserMessage> ChooserActionModel::exportRefusal(const ExportOutcome& outcome) const {
    if (outcome.Refused.empty()) return std::nullopt;
    std::string names;
    for (const std::string& n : outcome.Refused)
        names += "\n" + n;
    return error(text(core::msg::kFilesNotExported) + names);
}

OwnerStep ChooserActionModel::owner(std::int32_t ownerGridRow) const {
    OwnerStep out;
    if (!isOwner(s_.Web.UserInfo, s_.Web.CustomerNumber)) return out;
    const std::int32_t i = s_.Chooser.row(ChooserTab::Owner, ownerGridRow).Index;
    const web::SharedCodeItems& list = s_.Web.ShareList;
    if (i < 0 || static_cast<std::size_t>(i) >= list.size()) return out;
    out.Go = true;
    out.Index = i;
    out.Id = list[static_cast<std::size_t>(i)].ID;
    return out;
}

OwnerStep ChooserActionModel::ownerDelete(std::int32_t ownerGridRow) const {
    OwnerStep out = owner(ownerGridRow);
    if (out.Go) out.Question = text(core::msg::kDeleteCodeSet);
    return out;
}

OwnerStep ChooserActionModel::ownerEdit(std::int32_t ownerGridRow) const {
    return owner(ownerGridRow);
}

} // namespace ir::library
