// The tips window against the real web service: the page comes through the web client and shows;
// a page the service does not have shows the failure instead of an empty window.

#include "core/CoreState.h"
#include "core/FactoryDb.h"
#include "library/forms/TipsBrowser.h"
#include "library/forms/TipsPageWindow.h"
#include "server/IrServer.h"
#include "web/WebRequests.h"
#include "web/WebState.h"

#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ir;
using namespace ir::library::forms;

namespace {

class TipsPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("tips_page_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "app" / "data");
        core_.AppPath = dir_ / "app";
        core_.LangIndex = 1;
        web::webState().reset();
        web::webState().attach(core_, factoryDb_);
        server_ = std::make_unique<server::IrServer>(dir_ / "server", server::ServerLimits{});
        port_ = server_->start("127.0.0.1", 0);
        ASSERT_GT(port_, 0);
        web::webState().WebServiceRoot = "http://127.0.0.1:" + std::to_string(port_) + "/root/";
    }
    void TearDown() override {
        server_->stop();
        server_.reset();
        web::webState().reset();
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    core::CoreState core_;
    core::FactoryDb factoryDb_;
    std::unique_ptr<server::IrServer> server_;
    int port_ = -1;
};

} // namespace

TEST_F(TipsPageTest, TheServicesTipsPageIsShown) {
    TipsPageWindow window(core_);
    QSignalSpy loaded(&window, &TipsPageWindow::pageLoaded);
    window.open();
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_TRUE(loaded.front().front().toBool());
    EXPECT_TRUE(window.WebBrowser1->toPlainText().contains(QStringLiteral("Upload a code set")))
        << window.WebBrowser1->toPlainText().toStdString();
}

TEST_F(TipsPageTest, AMissingPageShowsWhyNotAnEmptyWindow) {
    TipsPageWindow window(core_);
    QSignalSpy loaded(&window, &TipsPageWindow::pageLoaded);
    window.open(QString::fromStdString(web::webState().WebServiceRoot + "static/none.html"));
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_FALSE(loaded.front().front().toBool());
    EXPECT_TRUE(window.WebBrowser1->toPlainText().contains(QStringLiteral("404")))
        << window.WebBrowser1->toPlainText().toStdString();
}
