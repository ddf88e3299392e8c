#include "main/forms/ProgramStart.h"

#include "app/AppContext.h"
#include "app/FactoryDbReady.h"
#include "base/FileIo.h"
#include "core/AppFolder.h"
#include "core/ConfigFile.h"
#include "core/LanguageTexts.h"
#include "core/forms/MessageBoxes.h"
#include "core/forms/SplashWindow.h"
#include "core/forms/StandardButtonTranslator.h"
#include "core/forms/UserPrompts.h"
#include "main/forms/MainWindow.h"
#include "main/forms/RemotePictureWidget.h"
#include "main/forms/ReporterBoxes.h"
#include "main/models/DamagedStartFiles.h"
#include "main/models/DeviceSession.h"
#include "main/models/PictureClick.h"
#include "main/models/PluginFolders.h"
#include "main/models/SingleInstance.h"
#include "main/models/StartupLoad.h"
#include "main/models/TempLeftovers.h"
#include "web/BackgroundJobs.h"
#include "web/PcIdentifier.h"
#include "web/WebSettings.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifndef IR_VERSION
#define IR_VERSION "0.0.0"
#endif

namespace ir::main::forms {

namespace {

constexpr const char* kInstanceName = "TessalIRV9";
constexpr const char* kProgramName = "IR Remote Programmer";

struct StartOptions {
    bool guiBoxes = true;
    bool updateCheck = true;
    bool quitAfterShow = false;
    QString instanceDir;
    QString screenshot;
    int tab = 0;
    int select = 0;
    std::vector<std::string> rest; // the program folder option and the positional ones
};

StartOptions parseOptions(int argc, char** argv) {
    StartOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--no-gui-boxes") {
            o.guiBoxes = false;
        } else if (arg == "--no-update-check") {
            o.updateCheck = false;
        } else if (arg == "--quit-after-show") {
            o.quitAfterShow = true;
        } else if (arg == "--instance-dir" && hasValue) {
            o.instanceDir = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--screenshot" && hasValue) {
            o.screenshot = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--tab" && hasValue) {
            o.tab = std::atoi(argv[++i]);
        } else if (arg == "--select" && hasValue) {
            o.select = std::atoi(argv[++i]);
        } else {
            o.rest.push_back(arg);
        }
    }
    return o;
}

// Only the first positional parameter names the device family.
std::uint8_t usbModeOf(const std::vector<std::string>& positional) {
    if (positional.empty()) return 0;
    QString first = QString::fromStdString(positional.front());
    return first.compare(QLatin1String("usb"), Qt::CaseInsensitive) == 0 ? 1 : 0;
}

void fatalBox(const StartOptions& options, const core::CoreState& core, const std::string& text) {
    if (options.guiBoxes)
        ir::core::forms::criticalBox(nullptr, ir::core::forms::boxCaption(core, "File Error"),
                                     QString::fromStdString(text));
    else
        std::cerr << "File Error: " << text << '\n';
}

// --no-gui-boxes: the window's messages as lines on stderr.
class StderrMessages : public core::forms::BoxPrompts {
  public:
    explicit StderrMessages(const core::CoreState& core) : BoxPrompts(core, nullptr) {}
    void tell(const std::string& text, const std::string& caption, core::forms::MessageKind) override {
        std::cerr << caption << ": " << text << '\n';
    }
};

} // namespace

int runProgram(int argc, char** argv) {
    app::AppContext context;
    return runProgram(context, argc, argv);
}

int runProgram(app::AppContext& context, int argc, char** argv) {
    // A test that drives the program in its own process has made the application already.
    std::optional<QApplication> ownApp;
    if (QCoreApplication::instance() == nullptr) {
        keepPluginsToQtsOwnFolder();
        ownApp.emplace(argc, argv);
        keepPluginsToQtsOwnFolder();
    }
    QCoreApplication* app = QCoreApplication::instance();
    QApplication::setApplicationName(QLatin1String(kProgramName));
    QApplication::setApplicationVersion(QLatin1String(IR_VERSION));
    const StartOptions options = parseOptions(argc, argv);
    // The lower layers report through this from the first data file on.
    installReporterBoxes(context.reporter(), context.core(), QLatin1String(kProgramName), options.guiBoxes);

    core::CoreState& core = context.core();
    const char* envAppPath = std::getenv(core::kAppPathVariable);
    core.AppPath = core::ResolveAppPath(options.rest, envAppPath, core::ExecutableFolder());
    const std::vector<std::string> positional = core::WithoutAppPathOption(options.rest);

    // The lock lives in the program folder, so every start of one folder finds the same one,
    // whatever its environment.
    if (!options.instanceDir.isEmpty()) QDir().mkpath(options.instanceDir);
    const QString instanceFolder =
        options.instanceDir.isEmpty() ? QString::fromStdString(core.AppPath.string()) : options.instanceDir;
    SingleInstance instance(QLatin1String(kInstanceName), instanceFolder);
    switch (instance.claim(QString())) {
    case SingleInstance::Claim::First:
        break;
    case SingleInstance::Claim::HandedOver:
        return 0;
    case SingleInstance::Claim::NotReached:
        if (instance.lockError().isEmpty())
            std::cerr << "Another run holds " << instance.lockPath().toStdString()
                      << " but does not answer.\n";
        else
            std::cerr << "The lock " << instance.lockPath().toStdString()
                      << " is left: " << instance.lockError().toStdString() << ".\n";
        // Neither ran nor handed over: a script must be able to tell.
        return 1;
    case SingleInstance::Claim::NoLock:
        std::cerr << "No single-instance lock " << instance.lockPath().toStdString() << ": "
                  << instance.lockError().toStdString() << ".\n";
        break;
    }
    // Saves cut short by a kill leave their temporaries behind; ours are cleared at every start.
    base::removeStaleTempFiles(core.AppPath);
    base::removeStaleTempFiles(core.appFile("data"));
    sweepTempLeftovers(QDir::tempPath().toStdString());
    // Kept aside before config.ini is completed or saved; told once the language is known.
    const std::vector<DamagedStartFile> damaged = keepDamagedStartFiles(core);
    core::EnsureConfigFile(core);
    core::InitLangIndex(core);
    for (const DamagedStartFile& file : damaged)
        context.reporter().show(damagedStartFileMessage(core, file), kFileErrorCaption);
    // Message boxes' Yes, No, OK and Cancel in the chosen language.
    auto* buttons = new core::forms::StandardButtonTranslator(core, app);
    QCoreApplication::installTranslator(buttons);
    web::LoadWebSettings(context.web());

    core::forms::SplashWindow splash(core);
    auto* loading = new QLabel(&splash);
    loading->setObjectName(QStringLiteral("labLoading"));
    loading->setTextFormat(Qt::PlainText);
    loading->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    loading->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: rgba(0,0,0,140); padding: 6px; }"));
    const QString heading =
        QStringLiteral("%1  %2").arg(QLatin1String(kProgramName), QLatin1String(IR_VERSION));
    auto showStep = [&](std::string_view file) {
        loading->setText(heading + QStringLiteral("\nLoading ") +
                         QString::fromUtf8(file.data(), static_cast<int>(file.size())));
        loading->adjustSize();
        loading->setGeometry(0, splash.height() - loading->height(), splash.width(), loading->height());
        QApplication::processEvents();
    };
    splash.show();
    showStep("");

    if (auto failure = loadDataFiles(context, showStep)) {
        splash.close();
        fatalBox(options, core, *failure);
        QCoreApplication::removeTranslator(buttons);
        delete buttons;
        return 1;
    }

    const base::IniFile config = core::LoadConfigIni(core);
    core.UsbMode = usbModeOf(positional);
    core.PcIdentifier = web::MakePcIdentifier(core);

    // The device side is released before the context, the window before both.
    DeviceSession devices(context);
    // Without boxes the window's messages go to stderr; it questions and dialogs as ever.
    std::unique_ptr<core::forms::UserPrompts> prompts;
    if (!options.guiBoxes) prompts = std::make_unique<StderrMessages>(core);
    // Held so that it goes before the programmer link it uses (see the end of the run).
    auto ownWindow = std::make_unique<MainWindow>(context, devices, prompts.get());
    MainWindow& window = *ownWindow;
    QObject::connect(&instance, &SingleInstance::wakeRequested, &window, &MainWindow::bringToFront);
    window.show();
    window.setAutoRead(options.screenshot.isEmpty() && !options.quitAfterShow);
    window.startUp(config.readInteger("Config", "Model", core::kDefaultModel), options.updateCheck);
    splash.close();

    if (!options.screenshot.isEmpty()) {
        window.setCurrentTab(options.tab);
        if (options.select > 0) window.picture()->selectKey(kRegionKey, options.select);
        QTimer::singleShot(400, &window, [&window, &options] {
            window.grab().save(options.screenshot);
            window.close();
        });
    } else if (options.quitAfterShow) {
        QTimer::singleShot(0, &window, [&window] { window.close(); });
    }
    // The factory database goes on loading while the window is up. A failure ends the run as one
    // found before the window would: told, nothing saved, exit code 1. Heard from the event loop
    // below, never before it runs.
    QObject factoryLoadWatch;
    bool factoryLoadFailed = false;
    app::whenFactoryDbEnded(context, factoryLoadWatch, [&](const core::FactoryDbLoadOutcome& outcome) {
        const auto failure = factoryDbFailure(outcome);
        if (!failure) return;
        factoryLoadFailed = true;
        fatalBox(options, core, *failure);
        QCoreApplication::exit(1);
    });
    const int code = QApplication::exec();
    // A load still running is cut short: nothing calls back into this run once it has ended.
    context.factoryDbWithoutWaiting().StopLoad();
    window.shutDown(!factoryLoadFailed);
    // Background web jobs post their answers into this run: they end while the window and the
    // application are still there. The window (its grids, transfer dialog and learning claims)
    // goes before the programmer link it holds.
    context.jobs().stopAll();
    ownWindow.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    devices.release();
    QCoreApplication::removeTranslator(buttons);
    delete buttons;
    return code;
}

} // namespace ir::main::forms
