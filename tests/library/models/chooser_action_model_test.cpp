/*
 * Drives ChooserActionModel over the four chooser tabs: factory, My Database, public index and
 * owner list. Data is written into a temp folder that SetUp makes the program path. SetUp fills
 * the factory index, the web lists and a two-record My Database file. It builds the model on those
 * sources, then attaches and reloads each tab model. Tests choose a brand with showBrand and then
 * call take, add, store, edit and the other actions. They compare the returned steps against
 * localized texts read from the copied language files.
 */
#include "ShippedLanguage.h"
#include "core/LanguageTexts.h"
#include "core/RemoteDbFile.h"
#include "core/TextIds.h"
#include "core/UserDatabaseFile.h"
#include "core/UserDatabaseIndex.h"
#include "library/models/ChooserActionModel.h"
#include "web/WebRequests.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ir::library {
namespace {

namespace fs = std::filesystem;
using test::ShippedLanguage;

// The factory database lists Sony (KDL-32EX with its code set, DVP-9 whose code set is missing) and
// Acme; the owner list one Sony code, the shared index one Zenith code; My Database holds
// Sony KDL (TV) and LG D1 (DVD).
class ChooserActionModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, which is why the template is a mutable string
        // passed by data().
        std::string tmpl = (fs::temp_directory_path() / "irchooseractions-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        // The program's language files in a folder of the test's own, beside its lists' caches.
        fs::create_directories(dir / "data");
        // The language files are copied from core.AppPath while it still points at the program
        // folder; the next line moves it to the temp folder.
        for (const char* name : {"Language.ini", "Language.sil"})
            fs::copy_file(core.AppPath / "data" / name, dir / "data" / name);
        core.AppPath = dir;
        core::FactoryIndex& db = factory.RemoteDb;
        db.Devices = {{"TV"}, {"DVD"}};
        db.Brands = {{"Sony", 0}, {"Acme", 2}};
        // Code number 77 of DVP-9 is absent from CodeNumbers below, which is what makes that row's
        // code set missing.
        db.Models = {{0, "KDL-32EX", 0, 12}, {0, "DVP-9", 1, 77}, {1, "A-1", 0, 13}};
        factory.CodeNumbers = {12, 13};
        // The search keys are built after the models are in the index.
        core::BuildModelSearchKeys("-", db);
        // The share list is also attached to the factory tab, so its SONY entry with ID 5 shows as
        // the first row under Sony there.
        web.ShareList = {{5, "SONY", "BRAVIA", "TV", 3, "u"}};
        web.ShareIndexList = {{9, "ZENITH", "Z1", "TV", 1, "v"}};
        // Customer number 7 is the guest number that makes the owner tests' user the owner of the
        // share list entry.
        web.CustomerNumber = 7;
        core::UserCodeSets items(2);
        items[0] = {"1", "TV", "Sony", "KDL"};
        items[1] = {"2", "DVD", "LG", "D1"};
        // The file must exist before UserDatabaseActions is built on its path.
        writeRecords(items);
        actions = std::make_unique<UserDatabaseActions>(file(), library);
        model = std::make_unique<ChooserActionModel>(
            ChooserSources{chooser, *actions, core, web, factory, names, library});
        // The tabs are attached only after the model exists, and each is reloaded with "(All)" so
        // every brand is listed.
        chooser.factory().attach({&db, &web.ShareList, &keys, &counts, 2});
        chooser.my().attach(&mine, "-");
        chooser.shared().attach(&web.ShareIndexList, &keys);
        chooser.owner().attach(&web.ShareList, "-");
        chooser.owner().showAll = true;
        chooser.factory().reload("(All)");
        chooser.my().reload("(All)");
        chooser.shared().reload("(All)");
        chooser.owner().reload("(All)");
    }
    void TearDown() override { fs::remove_all(dir); }

    // The file and the My Database tab's index of it.
    void writeRecords(const core::UserCodeSets& items) {
        const std::vector<std::uint8_t> bytes = core::WriteMyDatabase(items, 1.0);
        std::ofstream(file(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The My Database index is rebuilt from the same items and the tab reloaded, so its rows
        // follow the file just written.
        core::BuildMyDatabaseIndex(items, mine);
        chooser.my().reload("(All)");
    }
    core::UserCodeSets records() const {
        core::UserCodeSets items;
        core::LoadMyDatabase(file(), items);
        return items;
    }
    fs::path file() const { return dir / "MyDatabase.dat"; }
    // Row `row` of the grid after choosing the brand of that name on the tab.
    void showBrand(ChooserTab tab, const std::string& brand) {
        // Selects each brand whose name matches exactly. With no match, as for the owner tab's
        // empty brand, the tab keeps its current selection.
        auto pick = [&](auto& tabModel) {
            for (std::size_t b = 0; b < tabModel.brands().size(); ++b)
                if (tabModel.brands()[b].name == brand) tabModel.selectBrand(static_cast<std::int32_t>(b));
        };
        if (tab == ChooserTab::Factory) pick(chooser.factory());
        if (tab == ChooserTab::MyDatabase) pick(chooser.my());
        if (tab == ChooserTab::Public) pick(chooser.shared());
    }
    std::string text(std::int32_t n) const { return core::GetLangMessage(core, n); }
    std::string text(std::int32_t n, const std::string& arg) const {
        return core::GetLangMessage(core, n, {arg});
    }
    // A notice is the given text under the localized notice caption.
    ChooserMessage notice(const std::string& t) const { return {t, text(core::msg::kNoticeCaption)}; }

    fs::path dir;
    core::CoreState core = ShippedLanguage(1);
    core::FactoryDb factory;
    core::KeyNameStore names;
    engine::ProtocolList library;
    web::WebState web;
    core::UserCodeIndex mine;
    const std::vector<std::string> keys;
    const web::DownloadCounts counts;
    ChooserModel chooser;
    std::unique_ptr<UserDatabaseActions> actions;
    std::unique_ptr<ChooserActionModel> model;
};

TEST_F(ChooserActionModelTest, TakingACode) {
    using Kind = TakeStep::Kind;
    const ChooserMessage missing{text(core::msg::kFactoryCodeSetMissing), "Error"};
    struct Case {
        ChooserTab tab;
        const char* brand;
        int row;
        TakenBy how;
        Kind what;
        std::optional<ChooserMessage> message;
        const char* model; // of the result (Accept, Download)
        std::string path;
        bool logged;
    } cases[] = {
        {ChooserTab::Factory, "Acme", 0, TakenBy::OkButton, Kind::Accept, std::nullopt, "A-1", "", true},
        {ChooserTab::Factory, "Acme", 0, TakenBy::DoubleClick, Kind::Accept, std::nullopt, "A-1", "", true},
        // Sony lists the shared code, DVP-9 and KDL-32EX.
        {ChooserTab::Factory, "Sony", 1, TakenBy::DoubleClick, Kind::Stay, missing, "", "", false},
        {ChooserTab::Factory, "Sony", 1, TakenBy::OkButton, Kind::Close, missing, "", "", false},
        {ChooserTab::Factory, "Sony", 0, TakenBy::DoubleClick, Kind::Download, std::nullopt, "BRAVIA",
         web::OwnerCodePath(5), false},
        {ChooserTab::Factory, "Sony", -1, TakenBy::OkButton, Kind::Close, std::nullopt, "", "", false},
        {ChooserTab::Factory, "Sony", 3, TakenBy::DoubleClick, Kind::Stay, std::nullopt, "", "", false},
        {ChooserTab::MyDatabase, "Sony", 0, TakenBy::OkButton, Kind::Accept, std::nullopt, "KDL", "", false},
        {ChooserTab::Owner, "", 0, TakenBy::OkButton, Kind::Download, std::nullopt, "BRAVIA",
         web::OwnerCodePath(5), false},
        {ChooserTab::Public, "ZENITH", 0, TakenBy::OkButton, Kind::Download, std::nullopt, "Z1",
         web::PublicCodePath(9), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.tab)) + " " + c.brand + " " + std::to_string(c.row));
        showBrand(c.tab, c.brand);
        const TakeStep step = model->take(c.tab, c.row, c.how);
        EXPECT_EQ(step.what, c.what);
        EXPECT_EQ(step.message, c.message);
        EXPECT_FALSE(step.reloadWebTabs);
        EXPECT_EQ(step.logFactoryTake, c.logged);
        EXPECT_EQ(step.path, c.path);
        // The result is compared only for steps that hand one out.
        if (c.what == Kind::Accept || c.what == Kind::Download) {
            EXPECT_EQ(step.result.model, c.model);
            EXPECT_EQ(step.result.how, c.how);
            EXPECT_EQ(step.result.tab, c.tab);
        }
    }
}

TEST_F(ChooserActionModelTest, AStaleOrGoneRowTakesNothingAndSaysWhy) {
    // The owner list changed under the row: the tabs are shown again, nothing is taken.
    web.ShareList[0].ID = 6;
    const TakeStep stale = model->take(ChooserTab::Owner, 0, TakenBy::OkButton);
    EXPECT_EQ(stale.what, TakeStep::Kind::Close);
    EXPECT_TRUE(stale.reloadWebTabs);
    EXPECT_EQ(stale.message, notice(text(core::msg::kCodeSetGone)));
    const AddStep staleAdd = model->add(ChooserTab::Owner, 0);
    EXPECT_EQ(staleAdd.what, AddStep::Kind::Nothing);
    EXPECT_TRUE(staleAdd.reloadWebTabs);

    // The file lost the record the My Database row names.
    showBrand(ChooserTab::MyDatabase, "LG");
    const std::int32_t row = 0;
    // Under LG, row 0 names record 1, the second record written in SetUp.
    ASSERT_EQ(model->myRecord(row), 1);
    core::UserCodeSets one = records();
    one.resize(1);
    const std::vector<std::uint8_t> bytes = core::WriteMyDatabase(one, 1.0);
    std::ofstream(file(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Truncating the file to one record leaves row 0 naming a record that no longer exists.
    const TakeStep gone = model->take(ChooserTab::MyDatabase, row, TakenBy::DoubleClick);
    EXPECT_EQ(gone.what, TakeStep::Kind::Stay);
    EXPECT_EQ(gone.message, notice(std::string(kRecordGoneText)));
    EXPECT_EQ(model->edit(row).message, notice(std::string(kRecordGoneText)));
    EXPECT_EQ(model->edit(row).record, -1);
}

TEST_F(ChooserActionModelTest, ADownloadForATake) {
    ChooserResult pending = ResultForWebEntry(web.ShareIndexList[0], ChooserTab::Public);
    struct Case {
        TakenBy how;
        bool ok;
        const char* text;
        TakeStep::Kind what;
        std::optional<ChooserMessage> message;
    } cases[] = {
        {TakenBy::OkButton, true, "", TakeStep::Kind::Accept, std::nullopt},
        {TakenBy::OkButton, false, "", TakeStep::Kind::Close, ChooserMessage{"err:unknow err", "Error"}},
        {TakenBy::DoubleClick, false, "HTTP 500", TakeStep::Kind::Stay, ChooserMessage{"HTTP 500", "Error"}},
    };
    for (const Case& c : cases) {
        pending.how = c.how;
        ChooserRequests::Reply reply{c.ok, c.text, {}};
        reply.keys.resize(2);
        const TakeStep step = model->downloaded(pending, reply);
        EXPECT_EQ(step.what, c.what) << c.text;
        EXPECT_EQ(step.message, c.message) << c.text;
        if (c.ok) {
            EXPECT_EQ(step.result.keys.size(), 2u);
            EXPECT_EQ(step.result.model, "Z1");
        }
    }
}

TEST_F(ChooserActionModelTest, AddingToMyDatabaseAsksBeforeReplacing) {
    // My Database gets records that the factory's KDL-32EX and the owner's BRAVIA would replace.
    core::UserCodeSets items = records();
    // These names match KDL-32EX and SONY/BRAVIA only when case is ignored, and they land as
    // records 2 and 3.
    items.push_back({"3", "TV", "sony", "kdl-32ex"});
    items.push_back({"4", "TV", "SONY", "BRAVIA"});
    writeRecords(items);
    using Kind = AddStep::Kind;
    struct Case {
        ChooserTab tab;
        const char* brand;
        int row;
        Kind what;
        int replace;
        std::optional<std::string> question;
        std::optional<ChooserMessage> message;
        bool logged;
    } cases[] = {
        {ChooserTab::Factory, "Acme", 0, Kind::Store, -1, std::nullopt, std::nullopt, true},
        {ChooserTab::Factory, "Sony", 2, Kind::Store, 2, text(core::msg::kReplaceInMyDatabase, "KDL-32EX"),
         std::nullopt, true},
        {ChooserTab::Factory, "Sony", 1, Kind::Nothing, -1, std::nullopt,
         ChooserMessage{text(core::msg::kFactoryCodeSetMissing), "Error"}, false},
        {ChooserTab::Factory, "Sony", 0, Kind::Download, 3,
         text(core::msg::kReplaceInMyDatabase, "SONY/BRAVIA"), std::nullopt, false},
        {ChooserTab::Public, "ZENITH", 0, Kind::Download, -1, std::nullopt, std::nullopt, false},
        {ChooserTab::MyDatabase, "Sony", 0, Kind::Nothing, -1, std::nullopt, std::nullopt, false},
        {ChooserTab::Factory, "Acme", -1, Kind::Nothing, -1, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.tab)) + " " + c.brand + " " + std::to_string(c.row));
        showBrand(c.tab, c.brand);
        const AddStep step = model->add(c.tab, c.row);
        EXPECT_EQ(step.what, c.what);
        EXPECT_EQ(step.replace, c.replace);
        EXPECT_EQ(step.question, c.question);
        EXPECT_EQ(step.message, c.message);
        EXPECT_EQ(step.logFactoryTake, c.logged);
    }

    // Stored under the step's names: appended, or in place of the record asked about.
    showBrand(ChooserTab::Factory, "Acme");
    // With no record to replace, A-1 is appended as record 4, for five in all.
    ASSERT_TRUE(model->store(model->add(ChooserTab::Factory, 0), {}).ok);
    ASSERT_EQ(records().size(), 5u);
    EXPECT_EQ(records()[4].Model, "A-1");
    showBrand(ChooserTab::Public, "ZENITH");
    core::CodeKeys downloaded(1);
    downloaded[0].Name = "Mute";
    ASSERT_TRUE(model->store(model->add(ChooserTab::Public, 0), downloaded).ok);
    ASSERT_EQ(records().size(), 6u);
    EXPECT_EQ(records()[5].Brand + "/" + records()[5].Model, "ZENITH/Z1");
    showBrand(ChooserTab::Factory, "Sony");
    // Sony row 0 is BRAVIA, so the store overwrites record 3 with the one downloaded key, and the
    // count stays at six.
    ASSERT_TRUE(model->store(model->add(ChooserTab::Factory, 0), downloaded).ok);
    ASSERT_EQ(records().size(), 6u) << "BRAVIA replaced, not added";
    ASSERT_EQ(records()[3].Keys.size(), 1u);
}

TEST_F(ChooserActionModelTest, NamesForACopyOrARename) {
    struct Case {
        std::string device;
        std::string brand;
        std::string model;
        bool copyGoes;
        std::optional<std::string> question;
        std::optional<ChooserMessage> copyMessage;
        bool renameGoes;
    } cases[] = {
        {"TV", "Sony", "KDL2", true, std::nullopt, std::nullopt, true},
        {"TV", "Sony", "KDL", false, std::nullopt, notice(text(core::msg::kCopyUnchanged)), true},
        {"DVD", "lg", "d1", true, text(core::msg::kReplaceInMyDatabase, "d1"), std::nullopt, true},
        {"TV", std::string(33, 'S'), "KDL", false, std::nullopt, notice(text(core::msg::kBrandTooLong, "32")),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brand + "/" + c.model);
        const NamesStep copy = model->copyNames(0, c.device, c.brand, c.model);
        EXPECT_EQ(copy.go, c.copyGoes);
        EXPECT_EQ(copy.question, c.question);
        EXPECT_EQ(copy.message, c.copyMessage);
        if (copy.go) EXPECT_EQ(copy.replace, c.question ? 1 : -1);
        EXPECT_EQ(model->renameNames(c.device, c.brand, c.model).go, c.renameGoes);
    }
    // Record 9 does not exist, so the copy reports the record as gone.
    EXPECT_EQ(model->copyNames(9, "TV", "Sony", "KDL2").message, notice(std::string(kRecordGoneText)));
}

TEST_F(ChooserActionModelTest, TheUserRecordOfARow) {
    showBrand(ChooserTab::MyDatabase, "Sony");
    const RecordStep edit = model->edit(0);
    EXPECT_EQ(edit.record, 0);
    EXPECT_EQ(edit.device + "/" + edit.brand + "/" + edit.model, "TV/Sony/KDL");
    EXPECT_FALSE(edit.message.has_value());
    EXPECT_EQ(model->remove(0).question, text(core::msg::kDeleteCodeSet));
    // The Sony brand lists one row, so row 1 names no record and nothing is asked.
    EXPECT_EQ(model->remove(1).record, -1);
    EXPECT_FALSE(model->remove(1).question.has_value()) << "no row: nothing asked";
    std::vector<std::uint8_t> upload;
    EXPECT_EQ(model->upload(0, upload).record, 0);
    EXPECT_FALSE(upload.empty());

    // A damaged file: its reason, and the way out offered.
    std::string bytes;
    {
        std::ifstream in(file(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Dropping the file's last byte damages it; edit then gives no record and flags the database
    // as damaged.
    std::ofstream(file(), std::ios::binary) << bytes.substr(0, bytes.size() - 1);
    const RecordStep damaged = model->edit(0);
    EXPECT_EQ(damaged.record, -1);
    EXPECT_TRUE(damaged.damaged);
    ASSERT_TRUE(damaged.message.has_value());
    EXPECT_EQ(damaged.message->caption, "Error");
    EXPECT_TRUE(model->databaseDamaged());
}

TEST_F(ChooserActionModelTest, WhatTheButtonsAllow) {
    struct Case {
        ChooserSelection selection;
        ChooserActionState state;
    } cases[] = {
        {{1, true, false, false, false}, {true, true, false, false, false}},
        {{1, false, false, false, false}, {true, false, false, false, false}},
        {{0, true, true, true, false}, {true, false, true, true, false}},
        {{0, false, false, false, true}, {true, false, false, true, true}},
        {{2, true, true, false, false}, {false, true, true, false, false}},
        {{3, true, false, false, false}, {false, true, false, false, false}},
        {{-1, true, false, false, false}, {false, false, false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model->state(c.selection), c.state) << c.selection.tab << c.selection.currentRow;
}

TEST_F(ChooserActionModelTest, OnlyTheOwnerDeletesOrEditsAnUpload) {
    struct Case {
        bool logged;
        int guestno;
        int row;
        bool go;
    } cases[] = {{false, 7, 0, false}, {true, 8, 0, false}, {true, 7, 0, true}, {true, 7, 1, false}};
    for (const Case& c : cases) {
        web.UserInfo.Logged = c.logged;
        web.UserInfo.guestno = c.guestno;
        const OwnerStep del = model->ownerDelete(c.row);
        const OwnerStep edit = model->ownerEdit(c.row);
        EXPECT_EQ(del.go, c.go) << c.guestno << " " << c.row;
        EXPECT_EQ(edit.go, c.go);
        EXPECT_EQ(del.question.has_value(), c.go);
        EXPECT_FALSE(edit.question.has_value());
        if (c.go) EXPECT_EQ(del.id, 5);
    }
    // A refusal with empty text gets the localized request-refused text; otherwise the reply's own
    // text is shown.
    EXPECT_EQ(model->refused({false, "", {}}), notice(text(core::msg::kRequestRefused)));
    EXPECT_EQ(model->refused({false, "HTTP 403", {}}), notice("HTTP 403"));
}

TEST_F(ChooserActionModelTest, RecordsToExport) {
    chooser.my().reload("(All)"); // every brand: LG D1 first, then Sony KDL
    EXPECT_EQ(model->recordsOfRows({}), std::vector<std::int32_t>{});
    chooser.my().setSelectedBrands({0, 1});
    // Brands are listed LG first, then Sony, so selecting both yields records 1 then 0.
    EXPECT_EQ(model->recordsOfSelectedBrands(), (std::vector<std::int32_t>{1, 0}));
    showBrand(ChooserTab::MyDatabase, "Sony");
    EXPECT_EQ(model->recordsOfRows({0, 3}), std::vector<std::int32_t>{0}) << "a row past the list names none";
    EXPECT_FALSE(model->exportRefusal({}).has_value());
    ExportOutcome refused;
    refused.refused = {"a", "b"};
    // The refused names follow the localized message, one per line.
    EXPECT_EQ(model->exportRefusal(refused),
              (ChooserMessage{text(core::msg::kFilesNotExported) + "\na\nb", "Error"}));
}

TEST_F(ChooserActionModelTest, TheListsSayWhyTheyAreMissing) {
    const std::string factoryCount = chooser.factory().countText(core);
    const std::string publicCount = chooser.shared().countText(core);
    const std::string unread = text(core::msg::kSharedListUnreadable);
    const std::string unfetched = text(core::msg::kSharedListNotFetched);
    struct Case {
        bool listRead;
        bool indexRead;
        bool cached; // the cache files exist
        ChooserListStates states;
    } cases[] = {
        {true, true, false, {factoryCount, "", publicCount}},
        {false, false, false, {factoryCount + "  " + unfetched, unfetched, unfetched}},
        {false, true, true, {factoryCount + "  " + unread, unread, publicCount}},
        {true, false, true, {factoryCount, "", unread}},
    };
    for (const Case& c : cases) {
        // Both cache files are removed and, for a cached case, recreated. Unread means the cache
        // exists but was not read; not fetched means it is absent.
        for (const char* cache : {"share.item", "ShareIndex.dat"}) {
            fs::remove(dir / "data" / cache);
            if (c.cached) std::ofstream(dir / "data" / cache) << "x";
        }
        EXPECT_EQ(model->listStates(c.listRead, c.indexRead), c.states)
            << c.listRead << c.indexRead << c.cached;
    }
}

TEST_F(ChooserActionModelTest, NewsOfTheServiceAgainstTheListsHeld) {
    const std::string entries = " " + text(core::msg::kNewEntry);
    struct Case {
        int uploads;
        int version;
        int shared;
        const char* config; // config.ini, nullptr: none
        ChooserNews news;
    } cases[] = {
        {1, 5, 1, nullptr, {}},
        {3, 0, 0, nullptr, {true, true, false, "2" + entries, ""}},
        {0, 0, 4, nullptr, {false, false, true, "", "3" + entries}},
        {1, 5, 1, "[databse]\ns=4\n", {true, false, false, "", ""}},
        {1, 4, 1, "[databse]\ns=4\n", {}},
    };
    for (const Case& c : cases) {
        fs::remove(dir / "config.ini");
        if (c.config != nullptr) std::ofstream(dir / "config.ini") << c.config;
        EXPECT_EQ(model->news(c.uploads, c.version, c.shared), c.news) << c.uploads << " " << c.version;
    }
}

} // namespace
} // namespace ir::library
