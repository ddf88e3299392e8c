// batchProgram: programs one remote after another with the image of the running main window,
// which starts it with the name of its image socket and a one-time token.

#include "app/AppContext.h"
#include "batch/forms/BatchProgramWindow.h"
#include "batch/models/BatchImageClient.h"
#include "core/AppFolder.h"
#include "core/LanguageTexts.h"
#include "core/ModelStore.h"
#include "core/forms/FormTranslator.h"
#include "device/link/DeviceManager.h"
#include "main/models/DeviceSession.h"

#include <QApplication>
#include <QMessageBox>
#include <vector>

int main(int argc, char** argv) {
    using namespace ir;
    // QApplication is built first, since QApplication::arguments reads what it was constructed
    // with.
    QApplication application(argc, argv);
    const std::optional<batch::BatchArguments> arguments =
        batch::parseBatchArguments(QApplication::arguments());
    // Without valid arguments the tool only warns and exits with 2; nothing else is set up.
    if (!arguments) {
        QMessageBox::warning(nullptr, QStringLiteral("Batch Program"),
                             QStringLiteral("Start the batch tool from the program's Tool menu."));
        return 2;
    }
    // The device side is released before the context, the window before both.
    app::AppContext context;
    main::DeviceSession devices(context);
    core::CoreState& core = context.core();
    // An empty appPath falls back to the folder of the running executable.
    core.AppPath = arguments->appPath.isEmpty() ? core::ExecutableFolder()
                                                : std::filesystem::path(arguments->appPath.toStdString());
    // UsbMode is 1 for the serial family and 0 otherwise. The same flag also permits serial
    // devices on the manager below.
    core.UsbMode = arguments->serialFamily ? 1 : 0;
    core::InitLangIndex(core);
    devices.manager().SetAllowSerial(arguments->serialFamily);

    const core::ModelStore models(core);
    // core and models are captured by reference; both are declared before the window that calls
    // the hooks, so they outlive it. The handed image is copied into each settings call.
    auto makeHooks = [&core, &models, serial = arguments->serialFamily](const main::HandedImage& image) {
        device::TransferDialog::Hooks hooks;
        // Each call builds fresh TransferSettings from the image captured for this hook set.
        hooks.settings = [&core, &models, serial, image] {
            device::TransferSettings s;
            s.serialFamily = serial;
            s.projectModelId = image.modelId;
            s.projectModel.learnBaseAddress = image.learnBaseAddress;
            s.modelName = [&models](std::int64_t id) { return models.GetModelName(id, true, 0); };
            s.serialModelName = [&models](std::int64_t id) { return models.GetModelName(id, true, 2); };
            s.text = [&core](std::int32_t n, const std::vector<std::string>& args) {
                // The views point into args, which stay alive for the whole FormatLangText call.
                std::vector<std::string_view> views(args.begin(), args.end());
                return core::FormatLangText(core::GetLangMessage(core, n), views);
            };
            s.configIni = core.appFile("config.ini");
            return s;
        };
        hooks.text = [&core](std::int32_t n) { return core::GetLangMessage(core, n); };
        return hooks;
    };

    batch::BatchProgramWindow window(devices.bridge(), context.transfer(), makeHooks);
    core::forms::translateForm(&window, core);
    // The image is fetched once with the server name and one-time token; either the image or the
    // error text is shown, never both.
    const batch::FetchedImage fetched = batch::fetchHandedImage(arguments->serverName, arguments->token);
    if (fetched.image)
        window.showImage(*fetched.image);
    else
        window.showFetchError(QString::fromStdString(fetched.error));
    window.show();
    const int result = application.exec();
    // The device session is released explicitly after the event loop ends, before the window, the
    // models and the context are destroyed.
    devices.release();
    return result;
}
