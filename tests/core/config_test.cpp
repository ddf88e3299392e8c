/*
 * Tests the config.ini and data/print.ini handling through the CoreTempFolder fixture, whose
 * app(), put and get work on a per-test program folder with core_ as the shared state. The tests
 * cover the default file written on first start, ReadConfigInt lookups, loading and saving through
 * ConfigureModel, turning the language choice into the stored lang value, and saves queued on
 * core_.ConfigSaves. Expected file contents are compared byte for byte, CRLF line ends included.
 */
#include "CoreTempFolder.h"
#include "core/ConfigFile.h"
#include "core/ConfigSaver.h"
#include "core/ConfigureModel.h"
#include "core/LanguageTexts.h"

using namespace ir::core;

namespace {

using ConfigTest = ir::core::testing::CoreTempFolder;

// The exact bytes EnsureConfigFile must write when no file exists. The ignore value is the hex of
// the characters space, '-' and '.', which the next test reads back as " -.".
const char* const kDefaultConfig = "[Config]\r\n"
                                   "direct=1\r\n"
                                   "proxySvr=\r\n"
                                   "lang=1\r\n"
                                   "ignore=202D2E\r\n"
                                   "AutoSearch=0\r\n"
                                   "BrandLeft=1\r\n"
                                   "TypeByPage=0\r\n"
                                   "autoupdate=0\r\n"
                                   "IgnoreKey=0\r\n"
                                   "AutoIdentify=0\r\n"
                                   "Model=-1\r\n"
                                   "\r\n"
                                   "[UI]\r\n"
                                   "page1Admin=0\r\n"
                                   "page2Admin=0\r\n"
                                   "\r\n"
                                   "[updateinfo]\r\n"
                                   "keysData.rif=2020-09-19\r\n"
                                   "\r\n"
                                   "[databse]\r\n"
                                   "s=2147483647\r\n"
                                   "\r\n"
                                   "[mimi]\r\n"
                                   "igxh=0\r\n";

// The file is written only when it is missing; the second call must leave the user's two-line file
// unchanged.
TEST_F(ConfigTest, FirstStartWritesTheDefaults) {
    ASSERT_FALSE(std::filesystem::exists(app() / "config.ini"));
    ASSERT_TRUE(EnsureConfigFile(core_));
    EXPECT_EQ(get(app() / "config.ini"), kDefaultConfig);

    // A later start leaves the user's file alone.
    put("config.ini", "[Config]\r\nlang=2\r\n");
    ASSERT_TRUE(EnsureConfigFile(core_));
    EXPECT_EQ(get(app() / "config.ini"), "[Config]\r\nlang=2\r\n");
}

// Loading with no file and loading the freshly written defaults must give the same settings, so
// the defaults in code and in kDefaultConfig cannot drift apart.
TEST_F(ConfigTest, TheWrittenDefaultsReadLikeNoFile) {
    ConfigureModel none(core_);
    none.load();
    ASSERT_TRUE(EnsureConfigFile(core_));
    ConfigureModel written(core_);
    written.load();
    const ConfigureSettings& a = none.values;
    const ConfigureSettings& b = written.values;
    EXPECT_EQ(a.Direct, b.Direct);
    EXPECT_EQ(a.ProxySvr, b.ProxySvr);
    EXPECT_EQ(a.ProxtPort, b.ProxtPort);
    EXPECT_EQ(a.IgnoreChars, b.IgnoreChars);
    EXPECT_EQ(a.IgnoreChars, " -.");
    EXPECT_EQ(a.AutoSearch, b.AutoSearch);
    EXPECT_EQ(a.BrandLeft, b.BrandLeft);
    EXPECT_EQ(a.TypeByPage, b.TypeByPage);
    EXPECT_EQ(a.AutoUpdate, b.AutoUpdate);
    EXPECT_EQ(a.IgnoreKey, b.IgnoreKey);
    EXPECT_EQ(a.AutoIdentify, b.AutoIdentify);
    EXPECT_EQ(ReadConfigInt(core_, "databse", "s"), kDefaultDatabaseVersion);
    EXPECT_EQ(ReadConfigInt(core_, "Config", "Model"), -1);
    // The web clients' port default holds only while the key is absent.
    EXPECT_FALSE(LoadConfigIni(core_).valueExists("Config", "proxtPort"));
}

// Section and key names match without regard to case, since [config] and LANG are found. A missing
// file, a missing key or a non-numeric value such as "abc" all read as 0.
TEST_F(ConfigTest, ReadConfigInt) {
    EXPECT_EQ(ReadConfigInt(core_, "Config", "lang"), 0) << "no file";
    put("config.ini", "[config]\r\nLANG=3\r\nModel=abc\r\n");
    EXPECT_EQ(ReadConfigInt(core_, "Config", "lang"), 3);
    EXPECT_EQ(ReadConfigInt(core_, "Config", "Model"), 0);
    EXPECT_EQ(ReadConfigInt(core_, "UI", "page2H"), 0);
}

TEST_F(ConfigTest, SettingsDialogReadsBothFiles) {
    put("config.ini", "[Config]\r\ndirect=0\r\nproxySvr=10.0.0.1\r\nproxtPort=3128\r\nignore=2D5F\r\n"
                      "AutoSearch=1\r\nBrandLeft=0\r\nTypeByPage=1\r\nautoupdate=1\r\nIgnoreKey=0\r\n"
                      "AutoIdentify=1\r\n");
    put("data/PRINT.INI", "[print]\r\nCompany=\xD6\xD0 Co., \"Ltd\"\r\nADDRESS=1 Road\r\ncontact=Li\r\n");
    // Stored lang is one-based while the dialog's list index is zero-based, so LangIndex 2 shows
    // as item 1.
    core_.LangIndex = 2;
    ConfigureModel model(core_);
    model.load();
    const ConfigureSettings& v = model.values;
    EXPECT_FALSE(v.Direct);
    EXPECT_TRUE(model.proxyEditsEnabled());
    EXPECT_EQ(v.ProxySvr, "10.0.0.1");
    EXPECT_EQ(v.ProxtPort, "3128");
    EXPECT_EQ(v.LangItemIndex, 1);
    EXPECT_EQ(v.IgnoreChars, "-_");
    EXPECT_TRUE(v.AutoSearch);
    EXPECT_FALSE(v.BrandLeft);
    EXPECT_TRUE(v.TypeByPage);
    EXPECT_TRUE(v.AutoUpdate);
    EXPECT_FALSE(v.IgnoreKey);
    EXPECT_TRUE(v.AutoIdentify);
    // The two non-ASCII bytes in PRINT.INI come back as the character expected here, so print.ini
    // is read in a code page and converted. The comma and the quotes in the company name are kept
    // as they are.
    EXPECT_EQ(v.PrintCompany, "中 Co., \"Ltd\"");
    EXPECT_EQ(v.PrintAddress, "1 Road");
    EXPECT_EQ(v.PrintContact, "Li");
}

// The save keeps the keys already present (Model, lang) in place, rewrites lang as LangItemIndex +
// 1 = 3, and appends the dialog's other keys in a fixed order with autoupdate last. It leaves [UI]
// untouched. The ignore value holds the code-page bytes of " -中" written as hex.
TEST_F(ConfigTest, SettingsDialogWritesEveryKeyInOrder) {
    put("config.ini", "[Config]\r\nModel=12\r\nlang=2\r\n\r\n[UI]\r\npage2H=180\r\n");
    ConfigureModel model(core_);
    model.load();
    ConfigureSettings& v = model.values;
    v.Direct = false;
    v.ProxySvr = "proxy.local";
    v.ProxtPort = "8080";
    v.LangItemIndex = 2;
    v.IgnoreChars = " -中";
    v.AutoSearch = true;
    v.PrintCompany = "A, B";
    v.PrintAddress = "中";
    ASSERT_TRUE(model.save());

    EXPECT_EQ(get(app() / "config.ini"), "[Config]\r\n"
                                         "Model=12\r\n"
                                         "lang=3\r\n"
                                         "direct=0\r\n"
                                         "proxySvr=proxy.local\r\n"
                                         "proxtPort=8080\r\n"
                                         "ignore=202DD6D0\r\n"
                                         "AutoSearch=1\r\n"
                                         "BrandLeft=1\r\n"
                                         "TypeByPage=0\r\n"
                                         "IgnoreKey=0\r\n"
                                         "AutoIdentify=0\r\n"
                                         "autoupdate=0\r\n"
                                         "\r\n"
                                         "[UI]\r\n"
                                         "page2H=180\r\n");
    // print.ini is written under a lowercase file name, with section [Print] and lowercase keys;
    // the unset contact is still written, empty.
    EXPECT_EQ(get(app() / "data/print.ini"), "[Print]\r\ncompany=A, B\r\naddress=\xD6\xD0\r\ncontact=\r\n");

    ConfigureModel again(core_);
    again.load();
    EXPECT_EQ(again.values.IgnoreChars, " -中");
    EXPECT_EQ(again.values.PrintCompany, "A, B");
}

// No selection (-1) is stored as lang=0. InitLangIndex then turns 0 into language 1 when
// language.SIL lists languages.
TEST_F(ConfigTest, NoLanguageChosenWritesZeroWhichStartsAsOne) {
    put("data/language.SIL", "[Language names]\r\nLanguage_1=English\r\nLanguage_2=Chinese\r\n");
    ConfigureModel model(core_);
    model.load();
    model.values.LangItemIndex = -1;
    ASSERT_TRUE(model.save());
    EXPECT_EQ(ReadConfigInt(core_, "Config", "lang"), 0);
    core_.LangIndex = 2;
    InitLangIndex(core_);
    EXPECT_EQ(core_.LangIndex, 1);
}

// save recreates the missing data folder before writing print.ini.
TEST_F(ConfigTest, SaveWithoutADataFolder) {
    std::filesystem::remove_all(app() / "data");
    ConfigureModel model(core_);
    model.load();
    model.values.PrintContact = "x";
    ASSERT_TRUE(model.save());
    EXPECT_EQ(get(app() / "data/print.ini"), "[Print]\r\ncompany=\r\naddress=\r\ncontact=x\r\n");
}

TEST_F(ConfigTest, ASaveHandedOffIsInPlaceForTheNextReader) {
    put("config.ini", "[Config]\r\nModel=1\r\n");
    // Each loop reads the value queued by the previous saveLater, before wait is called. A queued
    // save must therefore be visible to the next LoadConfigIni, and after 38 saves the file ends
    // at 39.
    for (int model = 2; model < 40; ++model) {
        ir::base::IniFile config = LoadConfigIni(core_);
        EXPECT_EQ(config.readInteger("Config", "Model", 0), model - 1);
        config.writeInteger("Config", "Model", model);
        core_.ConfigSaves->saveLater(std::move(config));
    }
    ASSERT_TRUE(core_.ConfigSaves->wait());
    EXPECT_EQ(get(app() / "config.ini"), "[Config]\r\nModel=39\r\n");
}

} // namespace
