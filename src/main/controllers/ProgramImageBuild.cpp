/*
 * Wires the project, the engine's protocol library and the model store into the three callbacks
 * that prepareProgramImage drives. One tests whether set 0 still equals the model's default set 0,
 * one applies a default set, and one builds the remote image bytes from the prepared project. The
 * bytes reach the returned image only through the build callback.
 */
#include "main/controllers/ProgramImageBuild.h"

#include "app/AppContext.h"
#include "device/image/DeviceHeaderBlock.h"
#include "device/image/RemoteImageBuilder.h"
#include "main/models/FixedCodeSets.h"

namespace ir::main::controllers {

ProgramImage buildProgramImage(app::AppContext& context) {
    core::Project& project = context.project().CurrCodeInfo;
    const core::CoreState& core = context.core();
    const engine::ProtocolList& library = context.engine().ProtocolLib;
    ProgramBuildSteps steps;
    // The lambdas capture locals by reference; they are only called inside prepareProgramImage
    // below, while these locals live.
    steps.isCodePageDefault = [&context, &project, &library] {
        const core::CodeKeys set0 = readModelDefaultKeys(context.models(), project.ModelId, 0, library);
        return isCodePageDefault(project, set0, library);
    };
    steps.applyDefaultKeys = [&context, &project, &library](int set) {
        const core::CodeKeys keys = readModelDefaultKeys(context.models(), project.ModelId, set, library);
        applyModelDefaultKeys(project, keys, kFixedSetCodeKeys, library);
    };
    ProgramImage image;
    steps.buildImage = [&context, &core, &library, &image](core::Project& p) {
        device::RemoteImageSettings settings;
        settings.modelType = p.ModelType;
        settings.learnBaseAddress = core.LearnBaseAddress;
        // Any UsbMode other than 0 counts as the serial family.
        settings.serialFamily = core.UsbMode != 0;
        settings.stamp = device::LocalDateHourNow();
        std::optional<engine::ByteArray> bytes =
            device::BuildRemoteImage(p, library, context.engine().IRDecoder, settings, context.reporter());
        // A failed build leaves image.bytes empty and reports false to the preparation.
        if (!bytes) return false;
        image.bytes = std::move(*bytes);
        return true;
    };
    image.outcome = prepareProgramImage(project, steps);
    // Bytes a build set are dropped when preparation did not end Ready, so bytes come back only
    // with Ready.
    if (image.outcome != ProgramPrepared::Ready) image.bytes.clear();
    return image;
}

} // namespace ir::main::controllers
