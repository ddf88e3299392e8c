/*
 * Runs the main window's Read, Program and device-information transfers. The guards refuse while a
 * test send or learning is on. prepareTransfer builds or asks what goes into the request, and
 * runTransferDialog runs it through TransferChain's kept dialog and handles the outcome. For a
 * Read the project is copied before the dialog runs, then put back (with its model reselected) if
 * the Read does not decode. Decoding hands the read bytes and transfer-state facts to
 * ReadImageDecoder, with callbacks into the view, prompts and model store. pickModelAfterTransfer_
 * is cleared when a transfer starts, may be set by decoding, and is read once the status line is
 * shown.
 */
#include "main/controllers/ReadProgram.h"

#include "app/AppContext.h"
#include "core/LanguageTexts.h"
#include "core/ModelStore.h"
#include "core/TextIds.h"
#include "core/forms/UserPrompts.h"
#include "device/transfer/TransferState.h"
#include "main/controllers/MainWindowView.h"
#include "main/controllers/ModelSwitch.h"
#include "main/controllers/ProgramImageBuild.h"
#include "main/controllers/ProjectFiles.h"
#include "main/controllers/TransferChain.h"
#include "main/models/RemoteModelText.h"

#include <QApplication>

namespace ir::main::controllers {

// Every notice sent through here is shown as a warning, whatever its caption says.
void ReadProgram::tell(const std::string& text, const std::string& caption) {
    prompts_.tell(text, caption, core::forms::MessageKind::Warning);
}

// An empty project gets an empty slot status, so SlotName is only indexed when SlotCount is above
// zero.
void ReadProgram::showFirstSlotName() {
    const core::Project& project = context_.project().CurrCodeInfo;
    view_.showSlotStatus(project.SlotCount > 0 ? project.SlotName[0] : std::string());
}

// True, with a notice shown, while the view is learning; callers stop on true.
bool ReadProgram::refusedWhileLearning() {
    if (!view_.learningNow()) return false;
    tell(core::GetLangMessage(context_.core(), core::msg::kLearningIsOn),
         core::GetLangMessage(context_.core(), core::msg::kNoticeCaption));
    return true;
}

bool ReadProgram::refusedWhileSending() {
    // A transfer would talk to the programmer between the packets of a test send on its way.
    if (!view_.testSendRunning()) return false;
    tell(core::GetLangMessage(context_.core(), core::msg::kTestSendOnItsWay),
         core::GetLangMessage(context_.core(), core::msg::kNoticeCaption));
    return true;
}

// The checks run in a fixed order: a running test send first, then for a Program only the grids
// copied to the slots (a false result stops quietly), then learning. Only after all of them is the
// transfer prepared and the dialog run.
void ReadProgram::readOrProgram(device::TransferOperation operation) {
    if (refusedWhileSending()) return;
    // Typed codes reach the slots before a Program builds its image.
    if (operation == device::TransferOperation::Program && !view_.gridsToPage()) return;
    if (refusedWhileLearning()) return;
    if (prepareTransfer(operation)) runTransferDialog();
}

// Skips both the test-send and the learning checks, but the discard question in prepareTransfer
// still applies.
void ReadProgram::autoReadAtStart() {
    if (prepareTransfer(device::TransferOperation::ReadBack)) runTransferDialog();
}

// The wait cursor and please-wait text are removed before any notice, so a failure message never
// appears under the busy cursor.
std::optional<engine::ByteArray> ReadProgram::buildProgramImage() {
    const core::CoreState& core = context_.core();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    view_.showStatus(core::GetLangMessage(core, core::msg::kPleaseWait));
    ProgramImage image = controllers::buildProgramImage(context_);
    view_.showStatus({});
    QApplication::restoreOverrideCursor();
    // Only Ready lets the bytes through. Both failures show their own notice and return nullopt,
    // which prepareTransfer treats as nothing to transfer.
    switch (image.outcome) {
    case ProgramPrepared::NothingAssigned:
        tell(core::GetLangMessage(core, core::msg::kNoCodesAssigned), "Error");
        return std::nullopt;
    case ProgramPrepared::BuildFailed:
        tell(core::GetLangMessage(core, core::msg::kImageNotBuilt),
             core::GetLangMessage(core, core::msg::kInformationCaption));
        return std::nullopt;
    case ProgramPrepared::Ready:
        break;
    }
    return std::move(image.bytes);
}

// True only when a request has been handed to TransferChain::prepare. An operation other than
// ReadBack or Program returns false with nothing prepared.
bool ReadProgram::prepareTransfer(device::TransferOperation operation) {
    const core::CoreState& core = context_.core();
    if (operation == device::TransferOperation::ReadBack) {
        // A Read replaces every slot: the same question as before anything else replaces them.
        if (models_.confirmDiscardEdits()) return false;
        view_.showStatus({});
        view_.showSlotStatus(core::GetLangMessage(core, core::msg::kStatusReading));
        // A Read goes in with no image; the bytes it brings back come out through readBytes().
        transfers_.prepare({device::TransferOperation::ReadBack, {}, {}});
        return true;
    }
    if (operation != device::TransferOperation::Program) return false;
    std::optional<engine::ByteArray> image = buildProgramImage();
    if (!image) return false;
    view_.showStatus({});
    view_.showSlotStatus(core::GetLangMessage(core, core::msg::kStatusProgramming));
    // The built image is moved into the request, so from here TransferChain holds it.
    transfers_.prepare({device::TransferOperation::Program, std::move(*image), {}});
    return true;
}

void ReadProgram::runTransferDialog() {
    // Takes the operation from what prepareTransfer left in TransferChain, so this must follow a
    // true prepareTransfer.
    const device::TransferOperation operation = transfers_.prepared();
    // Cleared so a flag left by an earlier transfer cannot open the model chooser; decodeReadImage
    // may set it again.
    pickModelAfterTransfer_ = false;
    const bool reading = operation == device::TransferOperation::ReadBack;
    // A HID Read loads the remote's model (and so empties the slots) before it knows it will end
    // well: what was there comes back unless the Read's codes replace it.
    std::optional<core::Project> before;
    if (reading) before = context_.project().CurrCodeInfo;
    // Read before the dialog, because the restore below reselects the old model only if a model
    // was loaded beforehand.
    const bool hadModel = view_.modelLoaded();
    // The dialog holds the link's change notices while it is shown.
    const device::TransferOutcome outcome = transfers_.runPrepared();
    bool done = outcome.done;
    std::string refusal;
    // A Program that ended well switches to work mode and starts the history save. A Read counts
    // as done only when its bytes decode, and a decoder refusal becomes the failure reason.
    if (done) {
        if (operation == device::TransferOperation::Program) {
            view_.showWorkMode();
            files_.startHistorySave();
        } else if (reading) {
            const ReadImageResult read = decodeReadImage();
            done = read.decoded;
            refusal = read.refusal;
        }
    }
    // Example: a HID Read loads another model, then is cancelled. The earlier model is selected
    // again (when one was loaded), then the saved project is put back and the slots redrawn.
    if (reading && !done && before) {
        if (hadModel && context_.project().CurrCodeInfo.ModelId != before->ModelId)
            view_.selectModel(before->ModelId, true, false);
        context_.project().CurrCodeInfo = std::move(*before);
        view_.refreshSlots();
    }
    // A decoder refusal counts as a failure and replaces the link's reason in the message.
    showTransferEnd(operation, done, outcome.failed || !refusal.empty(),
                    refusal.empty() ? outcome.reason : refusal);
    // Runs after the status line is written, so the chooser opens over the final status.
    if (pickModelAfterTransfer_) models_.chooseModel();
}

// Done takes precedence over failed. A failure with an empty reason puts the no-answer text into
// the failure message's argument.
void ReadProgram::showTransferEnd(device::TransferOperation operation, bool done, bool failed,
                                  const std::string& reason) {
    const core::CoreState& core = context_.core();
    showFirstSlotName();
    const bool program = operation == device::TransferOperation::Program;
    std::string text;
    if (done)
        text =
            core::GetLangMessage(core, program ? core::msg::kProgrammingFinished : core::msg::kReadFinished);
    else if (failed)
        text = core::GetLangMessage(
            core, program ? core::msg::kProgrammingFailed : core::msg::kReadFailed,
            {reason.empty() ? core::GetLangMessage(core, core::msg::kRemoteDidNotAnswer) : reason});
    else
        text = core::GetLangMessage(core,
                                    program ? core::msg::kProgrammingCancelled : core::msg::kReadCancelled);
    view_.showStatus(text);
}

// Goes through run (prepare, then runPrepared) with no image. The outcome is not inspected, and
// the slot status returns to the first slot name whatever happened.
void ReadProgram::readDeviceInfo() {
    if (refusedWhileSending() || refusedWhileLearning()) return;
    view_.showSlotStatus(core::GetLangMessage(context_.core(), core::msg::kStatusReading));
    pickModelAfterTransfer_ = false;
    transfers_.run({device::TransferOperation::DeviceInfo, {}, {}});
    showFirstSlotName();
}

// The host callbacks let the decoder select a model, ask before picking one, count and name
// models, and list the family's models, without reaching the view or the model store itself.
ReadImageResult ReadProgram::decodeReadImage() {
    core::Project& project = context_.project().CurrCodeInfo;
    const core::CoreState& core = context_.core();
    ReadImageHost host;
    host.selectModel = [this](std::int64_t id, bool load, bool fallback) {
        return view_.selectModel(id, load, fallback);
    };
    // A No answer returns false without opening the model picker.
    host.askAndPickModel = [this, &core] {
        if (!prompts_.askYesNo(kUnidentifiedModelText,
                               core::GetLangMessage(core, core::msg::kInformationCaption)))
            return false;
        return models_.pickAndLoadModel();
    };
    host.countModels = [this](std::int64_t id) {
        // Reads the project's DeviceType when called, so it sees whatever the decoder has set by
        // then.
        return context_.models().CountModels(id, true, context_.project().CurrCodeInfo.DeviceType);
    };
    host.modelName = [this](std::int64_t id) { return context_.models().GetModelName(id, false, 0); };
    host.familyModels = [this] { return context_.models().ModelsOfFamily(context_.core().UsbMode); };
    ReadImageDecoder decoder(project, core, context_.factoryDb(), context_.keyNames(), context_.engine(),
                             context_.reporter(), std::move(host));
    // The Read's bytes go in together with the key-area position, chip type, learning memory and
    // block modes that the transfer left in the transfer state.
    const engine::ByteArray bytes = transfers_.readBytes();
    const device::TransferState& pub = context_.transfer();
    ReadImageInput input;
    input.bytes = bytes;
    input.extKeyAreaPos = pub.ExtKeyAreaPos;
    input.chipType = pub.ChipType;
    input.learnMemory = pub.LearnMemory;
    input.blockModes = pub.BlockModes;
    ReadImageResult result = decoder.decode(input);
    // A refusal is shown here and also returned, so runTransferDialog reports it as the failure
    // reason too.
    if (result.refused) tell(result.refusal, "Infomation");
    if (result.pickModelAfterwards) pickModelAfterTransfer_ = true;
    // Undecoded bytes leave the view untouched; runTransferDialog then puts the old project back.
    if (!result.decoded) return result;
    view_.showFirstTab();
    showFirstSlotName();
    view_.refreshSlots();
    return result;
}

} // namespace ir::main::controllers
