#pragma once
// What each of the code chooser's actions comes to, without widgets: which row a grid's current
// row names, what to ask the user, what to tell them, which request to send and what the taken code
// is. The dialog asks, shows and forwards; every decision is made here.

#include "core/CoreState.h"
#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"
#include "engine/ProtocolLibrary.h"
#include "library/models/ChooserModel.h"
#include "library/models/ChooserRequests.h"
#include "library/models/ChooserResult.h"
#include "library/models/UserDatabaseActions.h"
#include "web/WebState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ir::library {

// Something to tell the user, in the current language.
struct ChooserMessage {
    std::string text;
    std::string caption;
    bool operator==(const ChooserMessage&) const = default;
};

// What the chooser's buttons and menu entries allow, from the current tab and its grids.
struct ChooserActionState {
    bool openSearch = false;
    bool addToMyDatabase = false; // a row of a tab other than My Database
    bool myRow = false;           // delete, upload, copy, rename, edit a user record
    bool exportRows = false;      // selected user records, or records of selected brands
    bool exportBrands = false;
    bool operator==(const ChooserActionState&) const = default;
};

// The grids' selections the action state is worked out from.
struct ChooserSelection {
    std::int32_t tab = static_cast<std::int32_t>(ChooserTab::Factory);
    bool currentRow = false;   // the current tab's grid has a current row
    bool myCurrentRow = false; // My Database's grid has one
    bool myRowsSelected = false;
    bool myBrandsSelected = false;
};

struct ChooserSources {
    ChooserModel& chooser;
    const UserDatabaseActions& actions;
    const core::CoreState& core;
    const web::WebState& web;
    const core::FactoryDb& factory;
    const core::KeyNameStore& names;
    const engine::ProtocolList& library;
};

// Taking the code of a row (OK or a double click).
struct TakeStep {
    enum class Kind {
        Stay,     // nothing taken; the chooser stays open
        Close,    // nothing taken; the chooser closes (OK)
        Accept,   // Result is the code taken
        Download, // Result lacks only its keys: download them from Path
    };
    Kind what = Kind::Stay;
    std::optional<ChooserMessage> message; // shown before
    bool reloadWebTabs = false;            // the shared list changed under the row
    bool logFactoryTake = false;           // the service counts a factory code set taken
    ChooserResult result;
    std::string path;
};

// Adding the code of a factory or web row to My Database.
struct AddStep {
    enum class Kind { Nothing, Store, Download };
    Kind what = Kind::Nothing;
    std::optional<ChooserMessage> message; // with Nothing: why
    bool reloadWebTabs = false;
    std::optional<std::string> question; // asked first (a record of those names exists); No ends it
    std::int32_t replace = -1;           // the record replaced, or -1 to append
    ChooserResult taken;                 // the names, and with Store the keys
    std::string path;                    // Download: the keys' path
    bool logFactoryTake = false;         // once stored, the service counts the factory code set
};

// A user record chosen for delete, copy, rename or upload.
struct RecordStep {
    std::int32_t record = -1; // -1: nothing to do (after the message, if any)
    std::optional<ChooserMessage> message;
    std::optional<std::string> question;
    bool damaged = false; // the file could not be read: offer to set it aside
    std::string device, brand, model;
};

// The names a copy or rename is to get, checked.
struct NamesStep {
    bool go = false;
    std::optional<ChooserMessage> message; // why not
    std::optional<std::string> question;   // asked before replacing another record
    std::int32_t replace = -1;
};

// What the lists' labels say: the code counts, or why a shared list is missing.
struct ChooserListStates {
    std::string factoryCount; // the factory tab's count, followed by why the owner list is missing
    std::string ownerTip;     // the owner grid's tip: why its list is missing, or empty
    std::string publicCount;  // the shared tab's count, or why its list is missing
    bool operator==(const ChooserListStates&) const = default;
};

// The news of the web service: which "new codes" panels show, with their texts.
struct ChooserNews {
    bool factoryPanel = false;
    bool ownerPanel = false;
    bool publicPanel = false;
    std::string factoryText; // "<n> new ..." or empty
    std::string publicText;
    bool operator==(const ChooserNews&) const = default;
};

// An owner's delete or edit of an upload.
struct OwnerStep {
    bool go = false;
    std::int32_t index = -1; // in the owner list
    std::int32_t id = -1;    // the upload
    std::optional<std::string> question;
};

class ChooserActionModel {
  public:
    explicit ChooserActionModel(ChooserSources sources) : s_(sources) {}

    ChooserActionState state(const ChooserSelection& selection) const;
    // shareListRead, shareIndexRead: whether the owner list and the shared index could be read; a
    // list that could not is told apart from one never fetched by its cache file.
    ChooserListStates listStates(bool shareListRead, bool shareIndexRead) const;
    // The service's counts of uploads, factory database versions and shared codes, against the
    // lists held and the factory version config.ini records.
    ChooserNews news(std::int32_t uploads, std::int32_t factoryVersion, std::int32_t sharedCodes) const;

    TakeStep take(ChooserTab tab, std::int32_t gridRow, TakenBy how) const;
    // The download of a take's keys came back: pending is the take's Result.
    TakeStep downloaded(const ChooserResult& pending, const ChooserRequests::Reply& reply) const;

    AddStep add(ChooserTab tab, std::int32_t gridRow) const;
    // Stores the keys (the step's own, or downloaded) under the step's names.
    ActionOutcome store(const AddStep& step, const core::CodeKeys& keys) const;

    RecordStep remove(std::int32_t myGridRow) const;
    // For copy and rename: the record's names to edit.
    RecordStep edit(std::int32_t myGridRow) const;
    NamesStep copyNames(std::int32_t record, const std::string& device, const std::string& brand,
                        const std::string& model) const;
    NamesStep renameNames(const std::string& device, const std::string& brand,
                          const std::string& model) const;
    // With Record set, the device text to upload is in Upload.
    RecordStep upload(std::int32_t myGridRow, std::vector<std::uint8_t>& text) const;
    // The user record of a My Database grid row, or -1.
    std::int32_t myRecord(std::int32_t myGridRow) const;

    // Records to export: of selected grid rows, or of the selected brands.
    std::vector<std::int32_t> recordsOfRows(const std::vector<int>& myGridRows) const;
    std::vector<std::int32_t> recordsOfSelectedBrands() const;
    std::optional<ChooserMessage> exportRefusal(const ExportOutcome& outcome) const;

    OwnerStep ownerDelete(std::int32_t ownerGridRow) const;
    OwnerStep ownerEdit(std::int32_t ownerGridRow) const;

    // The error of a failed change; nothing when it went through.
    std::optional<ChooserMessage> failure(const ActionOutcome& outcome) const;
    bool databaseDamaged() const;

    ChooserMessage saved() const;
    ChooserMessage recordGone() const;
    // A request's reply as the user is told it: its text, else the unknown-error text; as an error,
    // or under the notice caption.
    ChooserMessage replyText(const ChooserRequests::Reply& reply, bool noticeCaption = false) const;
    ChooserMessage refused(const ChooserRequests::Reply& reply) const;

  private:
    std::string text(std::int32_t number) const;
    std::string text(std::int32_t number, const std::string& arg) const;
    ChooserMessage notice(std::string text) const;
    static ChooserMessage error(std::string text);
    OwnerStep owner(std::int32_t ownerGridRow) const;
    ChooserSources s_;
};

} // namespace ir::library
