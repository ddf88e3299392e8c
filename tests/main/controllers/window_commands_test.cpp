// The main window's smaller commands as their controllers decide them, with no window: Help's
// page, the language kept in config.ini, and Tool > Update when nothing is newer.

#include "AppCopy.h"
#include "FakePrompts.h"
#include "FakeWindowView.h"
#include "TestRun.h"
#include "base/IniFile.h"
#include "core/ConfigFile.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "main/controllers/HelpOpening.h"
#include "main/controllers/SettingsFlow.h"
#include "main/controllers/UpdateFlow.h"
#include "web/WebState.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace ir;
namespace fs = std::filesystem;

class WindowCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override { main::test::LoadRun(run_.context(), app_.path()); }
    void TearDown() override { run_.end(); }
    // The language text n, with args filled into its placeholders.
    std::string text(std::int32_t n, std::initializer_list<std::string_view> args = {}) const {
        return core::GetLangMessage(run_.context().core(), n, args);
    }

    main::test::TestRun run_;
    main::test::AppCopy app_;
    fakes::FakePrompts prompts_;
};

TEST_F(WindowCommandsTest, HelpOpensTheFamilysPageOrTellsWhyNot) {
    // There: the page file is in Help. Missing: it is removed. LinkedOutside: it is replaced by a
    // symbolic link that resolves outside the Help folder.
    enum class Page { There, Missing, LinkedOutside };
    struct Case {
        const char* what;
        std::int32_t usbMode;
        Page page;
        std::int32_t told; // -1: the page opens
    };
    const Case cases[] = {
        {"HID family", 0, Page::There, -1},
        {"serial family", 1, Page::There, -1},
        {"missing", 0, Page::Missing, core::msg::kHelpFileMissing},
        {"a link out of the Help folder", 0, Page::LinkedOutside, core::msg::kHelpFileOutside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::CoreState& core = run_.context().core();
        core.UsbMode = c.usbMode;
        // UsbMode 1 takes the serial family's page name and any other mode the HID one. The name
        // itself is a language text.
        const std::string name = text(c.usbMode == 1 ? core::msg::kHelpPageSerial : core::msg::kHelpPageHid);
        const fs::path page = app_.path() / "Help" / name;
        if (c.page != Page::There) fs::remove(page);
        // The link points at config.ini in the program folder, which is outside Help.
        if (c.page == Page::LinkedOutside) fs::create_symlink(app_.path() / "config.ini", page);
        prompts_.clear();
        main::controllers::openHelp(core, prompts_);
        if (c.told < 0) {
            // When the page opens, the only address given is the page's canonical path, and no
            // message is shown.
            EXPECT_EQ(prompts_.addresses(), std::vector<std::string>{fs::canonical(page).string()});
            EXPECT_TRUE(prompts_.messages().empty());
        } else {
            EXPECT_TRUE(prompts_.addresses().empty());
            // A refusal opens nothing, and its text takes the page name as its argument.
            EXPECT_EQ(prompts_.messages(), std::vector<std::string>{text(c.told, {name})});
        }
    }
}

TEST_F(WindowCommandsTest, ALanguageChosenIsKeptInTheConfigOnlyWhenItChanges) {
    core::CoreState& core = run_.context().core();
    core.LangIndex = 1;
    struct Case {
        std::int32_t tag;
        bool changed;
        std::int32_t kept; // config.ini's lang afterwards
    };
    // Starting from index 1, tag -1 changes nothing. Tag 0 is the current index 1, so it is no
    // change. Tag 1 sets index 2 and writes it, and repeating tag 1 is no change. Tag 0 then goes
    // back to 1.
    const Case cases[] = {{-1, false, 1}, {0, false, 1}, {1, true, 2}, {1, false, 2}, {0, true, 1}};
    base::IniFile config = core::LoadConfigIni(core);
    // config.ini starts with lang 1, matching LangIndex, so only a real change moves it.
    config.writeInteger("Config", "lang", 1);
    config.save();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(main::controllers::switchLanguage(core, c.tag), c.changed);
        EXPECT_EQ(core.LangIndex, c.kept);
        // config.ini is read again each time, so the value checked is the one saved to the file.
        EXPECT_EQ(core::LoadConfigIni(core).readInteger("Config", "lang", 0), c.kept);
    }
}

TEST_F(WindowCommandsTest, UpdateNowWithNothingNewerSaysSoAndLeavesTheWindowOpen) {
    // Nothing listens there: a failed check counts as nothing newer.
    run_.context().web().core().UpdateBaseUrl = "http://127.0.0.1:9/update/";
    main::test::FakeWindowView view(run_.context());
    main::controllers::UpdateFlow updates(run_.context(), prompts_, view, nullptr);
    updates.checkNow();
    EXPECT_EQ(prompts_.messages(), std::vector<std::string>{text(core::msg::kLatestVersion)});
    EXPECT_TRUE(prompts_.questions().empty());
    // No question is asked and the window is never closed, since there is nothing to install.
    EXPECT_EQ(view.closes, 0);
}

} // namespace
