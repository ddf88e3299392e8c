#pragma once
// An application context and a program folder of its own per test (the staged language files, a
// small factory database set straight into the context, a user database of two records) and the
// chooser over it, its prompts answered by a fake.

#include "FakePrompts.h"
#include "app/AppContext.h"
#include "core/UserDatabaseFile.h"
#include "library/forms/CodeChooserDialog.h"
#include "library/forms/CodeSetGridView.h"

#include <QApplication>
#include <QString>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace ir::library::test {

class ChooserFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "irchooserform-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        context_ = std::make_unique<app::AppContext>();
        prepareFolder(dir / "app");
        answerQuestions(true);
    }
    void TearDown() override {
        chooser.reset();
        // The chooser's background work ends before the state it reads goes.
        context_->jobs().stopAll();
        context_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void prepareFolder(const std::filesystem::path& folder) {
        namespace fs = std::filesystem;
        fs::create_directories(folder / "data");
        for (const char* name : {"Language.ini", "Language.sil"})
            fs::copy_file(fs::path(IR_APP_DIR) / "data" / name, folder / "data" / name,
                          fs::copy_options::overwrite_existing);
        app::AppContext& ctx = context();
        ctx.core().AppPath = folder;
        ctx.core().LangIndex = 1;
        core::FactoryDb& db = ctx.factoryDb();
        db.RemoteDb.Devices = {{"TV"}, {"DVD"}};
        db.RemoteDb.Brands = {{"Sony", 0}, {"Acme", 2}};
        db.RemoteDb.Models = {{0, "KDL-32EX", 0, 12}, {0, "DVP-9", 1, 77}, {1, "A-1", 0, 13}};
        db.CodeNumbers = {12, 13};
        core::UserCodeSets items(2);
        items[0] = {"1", "TV", "Sony", "KDL"};
        items[1] = {"2", "DVD", "LG", "D1"};
        writeMyDatabase(core::WriteMyDatabase(items, 1.0));
    }

    app::AppContext& context() const { return *context_; }
    std::filesystem::path myDatabase() const { return context().core().appFile("data\\MyDatabase.dat"); }
    void writeMyDatabase(const std::vector<std::uint8_t>& bytes) const {
        const std::filesystem::path p = context().core().AppPath / "data" / "MyDatabase.dat";
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    forms::CodeChooserDialog& open() {
        chooser = std::make_unique<forms::CodeChooserDialog>(context(), prompts);
        return *chooser;
    }
    // "caption: text" of every message the chooser showed.
    std::vector<QString> messages() const {
        std::vector<QString> out;
        for (const std::string& m : prompts.captioned())
            out.push_back(QString::fromStdString(m));
        return out;
    }
    // Every later question is answered so.
    void answerQuestions(bool yes) {
        prompts.standingAnswer = yes ? core::forms::PromptAnswer::Yes : core::forms::PromptAnswer::No;
    }

    static bool processEventsUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::filesystem::path dir;
    std::unique_ptr<app::AppContext> context_;
    // Questions are answered Yes unless a test says otherwise.
    fakes::FakePrompts prompts;
    std::unique_ptr<forms::CodeChooserDialog> chooser;
};

} // namespace ir::library::test
