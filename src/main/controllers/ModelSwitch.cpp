/*
 * Asks the user before slots are replaced and loads models through the view. The discard question
 * maps the prompt's answers onto the shared decision rules. The selector, the project and history
 * model checks call selectModel and tell its lastLoadError when it fails. A Read's load returns
 * the project's model facts, or a load failure text for the transfer to show.
 */
#include "main/controllers/ModelSwitch.h"

#include "app/AppContext.h"
#include "core/LanguageTexts.h"
#include "core/ModelStore.h"
#include "core/TextIds.h"
#include "core/forms/UserPrompts.h"
#include "main/controllers/MainWindowView.h"
#include "main/controllers/TransferChain.h"
#include "main/models/DiscardQuestion.h"
#include "main/models/ProjectFile.h"
#include "main/models/RemoteModelText.h"

#include <cstdio>

namespace ir::main::controllers {

namespace {

DiscardAnswer discardAnswerOf(core::forms::PromptAnswer answer) {
    // Any answer other than Yes or No, such as a closed dialog, counts as Cancel.
    return answer == core::forms::PromptAnswer::Yes  ? DiscardAnswer::Yes
           : answer == core::forms::PromptAnswer::No ? DiscardAnswer::No
                                                     : DiscardAnswer::Cancel;
}

} // namespace

bool ModelSwitch::confirmDiscardEdits() {
    // No edits worth asking about: false, so the action goes on without a question.
    if (!needsDiscardQuestion(context_.project().CurrCodeInfo)) return false;
    const DiscardAnswer answer = discardAnswerOf(
        prompts_.askYesNoCancel(core::GetLangMessage(context_.core(), core::msg::kLoseEditedPages),
                                core::GetLangMessage(context_.core(), core::msg::kInformationCaption)));
    // No and Cancel both keep what is there; Cancel ends the whole action silently.
    return decideDiscard(answer) != DiscardDecision::GoOn;
}

void ModelSwitch::chooseModel() {
    if (confirmDiscardEdits()) return;
    pickAndLoadModel();
}

bool ModelSwitch::pickAndLoadModel() {
    const std::optional<std::int64_t> chosen = view_.pickModelId();
    if (!chosen) return false;
    // Load true and fallback false: the chosen model itself is loaded, not another of its family.
    if (view_.selectModel(*chosen, true, false)) return true;
    prompts_.tell(view_.lastLoadError(), "File Error", core::forms::MessageKind::Warning);
    return false;
}

device::TransferModelFacts ModelSwitch::loadModelForRead(std::int64_t modelId) {
    // fallback false keeps another model of the family from being loaded in place of the one the
    // remote holds.
    if (!view_.selectModel(modelId, true, false)) {
        // The transfer shows it and ends the Read failed; the loaded model stays.
        device::TransferModelFacts failed;
        failed.loadFailure = unknownRemoteModelText(modelId, view_.lastLoadError());
        return failed;
    }
    // The facts are read after the load, so they describe the model just selected.
    return projectModelFacts(context_);
}

bool ModelSwitch::acceptProjectModel(std::int64_t recorded) {
    const core::Project& project = context_.project().CurrCodeInfo;
    // When matchProjectModel counts the recorded id as the loaded model, nothing is asked and
    // nothing is loaded.
    if (matchProjectModel(recorded, project.ModelId) == ProjectModelMatch::Same) return true;
    const std::string name = context_.models().GetModelName(recorded, false, project.DeviceType);
    char id[8];
    // Only the low 16 bits, as four upper-case hex digits: recorded 0x12ABC gives "2ABC"; the
    // buffer holds the four digits and the terminator.
    std::snprintf(id, sizeof id, "%04X", static_cast<unsigned>(recorded & 0xFFFF));
    // With a name the text reads "Name (2ABC)"; without one just "2ABC".
    const std::string model = name.empty() ? std::string(id) : name + " (" + id + ")";
    const std::string question =
        core::GetLangMessage(context_.core(), core::msg::kCodesForOtherModel, {model});
    // No keeps the current model and slots and stops the caller.
    if (!prompts_.askYesNo(question, core::GetLangMessage(context_.core(), core::msg::kInformationCaption)))
        return false;
    if (view_.selectModel(recorded, true, false)) return true;
    // An empty load error would tell nothing, so the unknown-model text for the recorded id is
    // told instead.
    prompts_.tell(view_.lastLoadError().empty() ? unknownRemoteModelText(recorded, {})
                                                : view_.lastLoadError(),
                  "File Error", core::forms::MessageKind::Warning);
    return false;
}

} // namespace ir::main::controllers
