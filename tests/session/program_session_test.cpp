// The program as a person meets it: its own start-up function with the run command's arguments,
// the simulated programmer and the web service started as the run command starts them, and
// nothing in the program prepared by the test. The session is driven through the widgets, found
// by their objectNames; message boxes are read and answered as a person would. A model is chosen,
// a key page gets its codes, the remote is programmed, the codes are changed and read back, a
// wrong login shows its message, and the window is closed while a key grid is learning.

#include "AppCopy.h"
#include "app/AppContext.h"
#include "base/IniFile.h"
#include "core/LanguageTexts.h"
#include "core/Project.h"
#include "core/SlotQueries.h"
#include "fixtures/SlotDifferences.h"
#include "main/forms/ProgramStart.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace ir;
using namespace ir::main;

namespace {

namespace fs = std::filesystem;

// The run command names this model for the simulated remote; the session chooses it too.
constexpr const char* kRemoteModelId = "0402";
constexpr const char* kRemoteModelName = "NV-SPECIAL";
constexpr std::int64_t kRemoteModel = 0x0402;

bool SpinUntil(const std::function<bool()>& done, int ms = 30000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// A service process that is stopped when the test ends.
class Service {
  public:
    ~Service() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill(), process_.waitForFinished();
    }
    QProcess& process() { return process_; }

  private:
    QProcess process_;
};

// What the session saw: every message box and question (caption and text).
struct Seen {
    std::vector<std::string> boxes;
    std::vector<std::string> questions;
    std::vector<std::string> boxesWhileLogin;
};

// Answers modal windows as the session's person: message boxes are read and closed (Yes to the
// question before the slots are replaced and to closing, No to anything else); a form with a step
// waiting for it gets that step, once, after the box watcher returns.
class ModalWatcher {
  public:
    explicit ModalWatcher(Seen& seen) : seen_(seen) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start(20);
    }
    void onForm(const QString& objectName, std::function<void(QDialog*)> step) {
        steps_[objectName] = std::move(step);
    }
    bool waiting(const QString& objectName) const { return steps_.count(objectName) != 0; }
    void answerYesTo(std::string text) { yesTo_.push_back(std::move(text)); }

  private:
    void look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || handled_.contains(modal)) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            handled_.insert(box);
            const std::string text = box->text().toStdString();
            const bool question = box->button(QMessageBox::Yes) != nullptr;
            (question ? seen_.questions : seen_.boxes)
                .push_back(box->windowTitle().toStdString() + ": " + text);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == QLatin1String("frmInputWebInfo"))
                    seen_.boxesWhileLogin.push_back(box->windowTitle().toStdString() + ": " + text);
            bool yes = false;
            for (const std::string& wanted : yesTo_)
                yes = yes || text == wanted;
            QAbstractButton* button = box->button(yes ? QMessageBox::Yes : QMessageBox::No);
            if (button == nullptr) button = box->button(QMessageBox::Ok);
            QPointer<QMessageBox> target(box);
            QTimer::singleShot(0, [target, button] {
                if (target == nullptr) return;
                if (button != nullptr)
                    button->click();
                else
                    target->accept();
            });
            return;
        }
        // A form kept for the run (the code chooser) comes back: each step it gets is its own.
        auto* dialog = qobject_cast<QDialog*>(modal);
        const auto step = steps_.find(modal->objectName());
        if (dialog == nullptr || step == steps_.end()) return;
        auto run = std::move(step->second);
        steps_.erase(step);
        QPointer<QDialog> target(dialog);
        QTimer::singleShot(0, [target, run] {
            if (target != nullptr) run(target);
        });
    }

    Seen& seen_;
    QTimer timer_;
    QSet<QWidget*> handled_;
    std::map<QString, std::function<void(QDialog*)>> steps_;
    std::vector<std::string> yesTo_;
};

QWidget* TopLevel(const char* objectName) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(objectName) && w->isVisible()) return w;
    return nullptr;
}

template <typename T> T* Named(QObject* parent, const char* objectName) {
    return parent == nullptr ? nullptr : parent->findChild<T*>(QLatin1String(objectName));
}

// The key grid in the upper area (the code slot of the tab).
QWidget* UpperGrid(QWidget* window) {
    auto* area = Named<QWidget>(window, "pnlPage1");
    return Named<QWidget>(area, "frmKeygrid");
}

QString StatusHint(QWidget* window) {
    auto* label = Named<QLabel>(window, "StatusBar1Panel0");
    return label == nullptr ? QString() : label->text();
}

std::string Text(const core::CoreState& core, std::int32_t n) {
    return core::GetLangMessage(core, n);
}

// Types a code number into the grid's code box and enters it.
void TypeCode(QWidget* grid, const QString& code) {
    auto* edit = Named<QLineEdit>(grid, "Edit1");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, code);
    QTest::keyClick(edit, Qt::Key_Return);
}

class ProgramSession : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(run_.isValid());
        runDir_ = fs::path(run_.path().toStdString());
        startServer();
        startSimulator();
        // As the run command does: the service's addresses and the programmer's port in config.ini.
        base::IniFile config(app_.path() / "config.ini");
        config.writeString("Config", "WebServiceRoot",
                           "http://127.0.0.1:" + std::to_string(port_) + "/root/");
        config.writeString("Config", "UpdateBaseUrl",
                           "http://127.0.0.1:" + std::to_string(port_) + "/update/");
        config.writeString("Config", "SerialPorts", simPort_);
        ASSERT_TRUE(config.save());
    }
    void TearDown() override { context_.jobs().stopAll(); }

    void startServer() {
        const fs::path web = runDir_ / "web";
        fs::create_directories(web / "static");
        for (const char* file : {"keysData.rif", "remote.db"})
            fs::copy_file(app_.path() / "data" / file, web / "static" / file);
        QProcess& p = server_.process();
        p.start(QStringLiteral(IR_SERVER_PATH),
                {QStringLiteral("--data"), QString::fromStdString(web.string()), QStringLiteral("--port"),
                 QStringLiteral("0"), QStringLiteral("--seed"),
                 QStringLiteral(IR_SOURCE_DIR "/server/seed")});
        ASSERT_TRUE(p.waitForStarted());
        const QRegularExpression serving(QStringLiteral("serving http://[^:]+:(\\d+)"));
        QByteArray out;
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && p.state() == QProcess::Running) {
            p.waitForReadyRead(100);
            out += p.readAllStandardOutput();
            const auto match = serving.match(QString::fromLocal8Bit(out));
            if (match.hasMatch()) {
                port_ = match.captured(1).toInt();
                return;
            }
        }
        FAIL() << "the web service did not start: " << p.readAllStandardError().toStdString();
    }

    void startSimulator() {
        const fs::path portFile = runDir_ / "sim-port";
        QProcess& p = sim_.process();
        p.start(QStringLiteral(IR_SIM_PATH),
                {QStringLiteral("--kind"), QStringLiteral("100"), QStringLiteral("--port-file"),
                 QString::fromStdString(portFile.string()), QStringLiteral("--memory"),
                 QString::fromStdString((runDir_ / "remote.mem").string()), QStringLiteral("--control"),
                 QString::fromStdString((runDir_ / "sim-control").string()), QStringLiteral("--model"),
                 QLatin1String(kRemoteModelId)});
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(SpinUntil([&] { return fs::exists(portFile) && fs::file_size(portFile) > 0; }, 10000))
            << p.readAllStandardError().toStdString();
        std::ifstream in(portFile);
        std::getline(in, simPort_);
        ASSERT_FALSE(simPort_.empty());
    }

    // The program's own start-up with the run command's arguments; drive runs inside its event loop
    // once the main window is up. The exit code.
    int runProgram(const std::function<void(QWidget* window)>& drive) {
        QTimer start;
        bool driving = false;
        QObject::connect(&start, &QTimer::timeout, [&] {
            // Only from the program's own event loop, never from a call inside its start-up.
            QWidget* window = TopLevel("frmCat");
            if (driving || window == nullptr || QThread::currentThread()->loopLevel() != 1) return;
            driving = true;
            start.stop();
            drive(window);
            // Whatever happened, the session ends as a person ends it.
            if (QWidget* still = TopLevel("frmCat")) still->close();
        });
        start.start(50);
        // Nothing may keep the run alive for ever.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            ADD_FAILURE() << "the session did not end";
            QCoreApplication::exit(3);
        });
        guard.start(600000);
        const std::string appPath = app_.path().string();
        const std::string instanceDir = instance_.path().toStdString();
        std::vector<std::string> args = {"irremote",       "--app-path", appPath,
                                         "--instance-dir", instanceDir,  "usb"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        return forms::runProgram(context_, static_cast<int>(args.size()), argv.data());
    }

    // A fresh context per test; the program's run makes its device side.
    app::AppContext context_;
    test::AppCopy app_;
    QTemporaryDir run_;
    QTemporaryDir instance_;
    fs::path runDir_;
    Service server_;
    Service sim_;
    int port_ = 0;
    std::string simPort_;
    Seen seen_;
};

TEST_F(ProgramSession, ChooseCodeProgramReadBackWrongLoginAndCloseWhileLearning) {
    ModalWatcher watcher(seen_);
    core::Project made;
    const int code = runProgram([&](QWidget* window) {
        // Configuration > Remote Control Model Set: the remote's model.
        watcher.onForm(QStringLiteral("frmModelEdit"), [](QDialog* d) {
            auto* list = Named<QTableWidget>(d, "tsGrid1");
            for (int row = 0; list != nullptr && row < list->rowCount(); ++row)
                if (list->item(row, 0)->text() == QLatin1String(kRemoteModelName))
                    list->setCurrentCell(row, 0);
            QTest::mouseClick(Named<QPushButton>(d, "btnOk"), Qt::LeftButton);
        });
        watcher.answerYesTo(Text(context_.core(), 106));
        Named<QAction>(window, "menuSetDesModel")->trigger();
        ASSERT_EQ(context_.project().CurrCodeInfo.ModelId, kRemoteModel)
            << ::testing::PrintToString(seen_.boxes);
        const std::size_t boxesBefore = seen_.boxes.size();

        // The upper page gets a code number's keys.
        QWidget* grid = UpperGrid(window);
        ASSERT_NE(grid, nullptr);
        TypeCode(grid, QStringLiteral("S12"));
        ASSERT_GT(core::CountSlotKeys(context_.project().CurrCodeInfo, 0), 0)
            << ::testing::PrintToString(seen_.boxes);
        made = context_.project().CurrCodeInfo;

        // Program.
        ASSERT_TRUE(SpinUntil([&] { return Named<QAction>(window, "actWrite")->isEnabled(); }));
        Named<QAction>(window, "actWrite")->trigger();
        EXPECT_EQ(StatusHint(window).toStdString(), Text(context_.core(), 41))
            << ::testing::PrintToString(seen_.boxes);

        // Other codes on the page, then Read: the remote's codes come back.
        TypeCode(grid, QStringLiteral("S13"));
        EXPECT_NE(fixtures::SlotDifferences(context_.project().CurrCodeInfo, made), "");
        Named<QAction>(window, "actRead")->trigger();
        EXPECT_EQ(StatusHint(window).toStdString(), Text(context_.core(), 363))
            << ::testing::PrintToString(seen_.boxes);
        EXPECT_EQ(fixtures::SlotDifferences(context_.project().CurrCodeInfo, made), "");
        EXPECT_EQ(Named<QLabel>(window, "StatusBar1Panel2")->text().toStdString(),
                  context_.project().CurrCodeInfo.SlotName[0]);
        // Program and Read ended without a box.
        EXPECT_EQ(seen_.boxes.size(), boxesBefore) << ::testing::PrintToString(seen_.boxes);
        const std::size_t boxesBeforeLogin = seen_.boxes.size();

        // A wrong password at login, from the code chooser: the failure is shown.
        watcher.onForm(QStringLiteral("frmCodeList"), [&watcher](QDialog* chooser) {
            watcher.onForm(QStringLiteral("frmInputWebInfo"), [](QDialog* login) {
                Named<QLineEdit>(login, "edtUserName")->setText(QStringLiteral("someone"));
                Named<QLineEdit>(login, "edtPasswd")->setText(QStringLiteral("not-the-password"));
                QTest::mouseClick(Named<QPushButton>(login, "btnOk"), Qt::LeftButton);
                // Whatever the service answered, the form is left as a person leaves it.
                if (login->isVisible())
                    QTest::mouseClick(Named<QPushButton>(login, "btnCancel"), Qt::LeftButton);
            });
            QLabel* label = Named<QLabel>(chooser, "labLogin");
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(label, &press);
            QApplication::sendEvent(label, &release);
            chooser->reject();
        });
        Named<QAction>(grid, "ToolButtonW")->trigger();
        EXPECT_FALSE(watcher.waiting(QStringLiteral("frmInputWebInfo"))) << "the login form did not open";
        ASSERT_EQ(seen_.boxesWhileLogin.size(), 1u) << ::testing::PrintToString(seen_.boxes);
        EXPECT_EQ(seen_.boxes.size(), boxesBeforeLogin + 1);
        EXPECT_EQ(seen_.boxesWhileLogin[0].rfind("Error: ", 0), 0u) << seen_.boxesWhileLogin[0];

        // The window closes while the upper grid learns; Yes to the question.
        watcher.answerYesTo(Text(context_.core(), 106));
        Named<QAction>(grid, "actLearned")->trigger();
        Named<QAction>(window, "mnuExit")->trigger();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(TopLevel("frmCat"), nullptr);
    for (const std::string& box : seen_.boxes)
        EXPECT_EQ(box.find(Text(context_.core(), 121)), std::string::npos) << box;
}

// The start-up installs the program's handler for what the lower layers report before it loads
// anything: nothing a layer reports is dropped.
TEST_F(ProgramSession, TheStartInstallsTheMessageHandler) {
    context_.reporter().reset();
    ModalWatcher watcher(seen_);
    bool installed = false;
    runProgram([&](QWidget*) { installed = context_.reporter().hasHandler(); });
    EXPECT_TRUE(installed);
}

} // namespace

namespace {

// The end of a run: a background web job still working when the window closes is stopped before
// the program returns, and the window goes away while the programmer link it uses is still there.
TEST_F(ProgramSession, TheEndStopsBackgroundJobsAndClosesTheWindowBeforeTheLink) {
    ModalWatcher watcher(seen_);
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    bool linkWhenWindowWent = false;
    bool windowWent = false;
    const int code = runProgram([&](QWidget* window) {
        QObject::connect(window, &QObject::destroyed, [&] {
            windowWent = true;
            linkWhenWindowWent = context_.hasDeviceManager();
        });
        // As an upload whose answer has not come: it ends only when asked to, then posts its answer.
        context_.jobs().start([stopped](std::stop_token stop) {
            while (!stop.stop_requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
            *stopped = true;
        });
        watcher.answerYesTo(Text(context_.core(), 106));
        Named<QAction>(window, "mnuExit")->trigger();
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(*stopped);
    EXPECT_EQ(context_.jobs().running(), 0u);
    EXPECT_TRUE(windowWent);
    EXPECT_TRUE(linkWhenWindowWent);
}

} // namespace

namespace {

// A long session: many model switches through the selector, the remote's model programmed and
// read back, the code chooser opened and closed again and again, and the window closed at the end.
TEST_F(ProgramSession, ALongSessionEndsCleanly) {
    ModalWatcher watcher(seen_);
    const int code = runProgram([&](QWidget* window) {
        watcher.answerYesTo(Text(context_.core(), 106));
        const auto chooseRow = [&](std::function<int(QTableWidget*)> pick) {
            watcher.onForm(QStringLiteral("frmModelEdit"), [pick](QDialog* d) {
                auto* list = Named<QTableWidget>(d, "tsGrid1");
                if (list != nullptr && list->rowCount() > 0) list->setCurrentCell(pick(list), 0);
                QTest::mouseClick(Named<QPushButton>(d, "btnOk"), Qt::LeftButton);
            });
            Named<QAction>(window, "menuSetDesModel")->trigger();
        };
        std::set<std::int64_t> models;
        for (int i = 0; i < 12; ++i) {
            chooseRow([i](QTableWidget* list) { return i % list->rowCount(); });
            models.insert(context_.project().CurrCodeInfo.ModelId);
        }
        EXPECT_GT(models.size(), 1u);
        chooseRow([](QTableWidget* list) {
            for (int row = 0; row < list->rowCount(); ++row)
                if (list->item(row, 0)->text() == QLatin1String(kRemoteModelName)) return row;
            return 0;
        });
        ASSERT_EQ(context_.project().CurrCodeInfo.ModelId, kRemoteModel);
        QWidget* grid = UpperGrid(window);
        TypeCode(grid, QStringLiteral("S12"));
        ASSERT_TRUE(SpinUntil([&] { return Named<QAction>(window, "actWrite")->isEnabled(); }));
        Named<QAction>(window, "actWrite")->trigger();
        EXPECT_EQ(StatusHint(window).toStdString(), Text(context_.core(), 41))
            << ::testing::PrintToString(seen_.boxes);
        Named<QAction>(window, "actRead")->trigger();
        EXPECT_EQ(StatusHint(window).toStdString(), Text(context_.core(), 363))
            << ::testing::PrintToString(seen_.boxes);
        for (int i = 0; i < 3; ++i) {
            watcher.onForm(QStringLiteral("frmCodeList"), [](QDialog* chooser) { chooser->reject(); });
            Named<QAction>(grid, "ToolButtonW")->trigger();
            EXPECT_FALSE(watcher.waiting(QStringLiteral("frmCodeList")));
        }
        Named<QAction>(window, "mnuExit")->trigger();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(TopLevel("frmCat"), nullptr);
}

} // namespace
