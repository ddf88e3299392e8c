/*
 * Resolves a model id into a PreparedModel and later installs it. prepareModelLoad reads every
 * record from the model store and picks one with FindModelIn. It fills a copy of the run's current
 * project with that record and reads the model's hot-spot map when the file exists. It then
 * derives the panel layout, learning constants and work-mode devices from the filled project.
 * commitModelLoad copies the project and constants into the run, reloads key-name aliases and
 * rewrites the family's config keys. Each failed check returns before result.model is set, except
 * a damaged map with withoutDamagedMap, which returns both an error and a model.
 */
#include "main/models/ModelLoader.h"

#include "app/AppContext.h"
#include "base/FileIo.h"
#include "core/ConfigFile.h"
#include "core/ConfigSaver.h"
#include "core/LanguageTexts.h"
#include "core/ModelStore.h"
#include "core/ProjectModel.h"
#include "core/TextIds.h"

#include <filesystem>

namespace ir::main {

ModelLoadResult prepareModelLoad(app::AppContext& context, std::int64_t modelId, bool fallback,
                                 std::uint8_t family, bool withoutDamagedMap) {
    ModelLoadResult result;
    PreparedModel model;
    model.requestedId = modelId;
    core::ModelRecords records;
    const core::ModelStore& models = context.models();
    // A damaged or empty file is named as such, not as a model it lacks.
    if (models.ReadModels(records) != core::ModelFileResult::Ok || records.empty()) {
        result.error = ModelLoadError::NotFound;
        result.message = core::GetLangMessage(context.core(), core::msg::kModelFileUnusable,
                                              {models.modelFilePath().string()});
        return result;
    }
    // A negative index means no record fits the id in this family, even with fallback.
    const std::int32_t index = core::FindModelIn(records, modelId, fallback, family);
    if (index < 0) {
        result.error = ModelLoadError::NotFound;
        result.message = "model.RMF: no model " + std::to_string(modelId);
        return result;
    }
    model.record = std::move(records[static_cast<std::size_t>(index)]);
    // This is a copy: the run's project is left alone until commitModelLoad assigns this one back.
    model.project = context.project().CurrCodeInfo;
    if (!core::FillModelPart(model.project, model.record)) {
        result.error = ModelLoadError::Unusable;
        result.message = "model.RMF: " + model.record.ModelName + " has more pages than a project holds";
        return result;
    }
    const std::filesystem::path mapPath =
        context.core().appFile(hotSpotMapRelativeName(model.record.ModelId));
    // The error_code overload keeps exists from throwing. A check that fails reads as no map, so
    // the model loads without regions and without an error.
    std::error_code ec;
    if (std::filesystem::exists(mapPath, ec)) {
        std::string error;
        const auto bytes = base::readFileBytes(mapPath);
        if (!bytes) {
            error = "cannot be read";
        } else if (auto regions = core::ReadHotSpotMap(*bytes, error)) {
            model.regions = std::move(*regions);
        }
        if (!error.empty()) {
            // The program never writes a map, so there is no copy to keep: the file stays as it is.
            result.error = ModelLoadError::DamagedMap;
            result.message =
                core::GetLangMessage(context.core(),
                                     withoutDamagedMap ? core::msg::kHotSpotMapDamagedLoadedWithout
                                                       : core::msg::kHotSpotMapDamagedModelKept,
                                     {mapPath.string(), model.record.ModelName});
            // With withoutDamagedMap the load goes on with the regions left empty, so the result
            // carries both the DamagedMap error and a model.
            if (!withoutDamagedMap) return result;
        }
    }
    const core::Project& p = model.project;
    model.panels = panelsFor(p.LearnableKeyCount, p.KeyEntryCount);
    model.learn = learnConstantsFor(p.LearnableKeyCount, p.KeyEntryCount, p.SlotCount, p.HasMacroKeys != 0,
                                    p.HasLearnableSpecialKey != 0);
    model.workModeDevices = workModeDevicesFor(p.DeviceType, family);
    result.model = std::move(model);
    return result;
}

// Makes no checks of its own: model must come from a prepareModelLoad result that held one.
void commitModelLoad(app::AppContext& context, const PreparedModel& model) {
    context.project().CurrCodeInfo = model.project;
    core::CoreState& core = context.core();
    // A model without learning blocks has none: the previous model's would bound its image.
    const LearnConstants learn = model.learn.value_or(LearnConstants{0, 0, 0});
    core.FirstLearnKeyId = learn.firstLearnKeyId;
    core.LearnBlocksPerTab = learn.learnBlocksPerTab;
    core.LearnBaseAddress = learn.learnBaseAddress;
    // Aliases follow the loaded record's id, while the config keys below get requestedId; when
    // fallback picked another record, the two differ.
    context.keyNames().LoadKeyCare(model.record.ModelId);
    // The config is read again here, so the family's keys are written over the file's current
    // contents.
    base::IniFile config = core::LoadConfigIni(context.core());
    for (const std::string& key : modelConfigKeysFor(model.record.DeviceType))
        config.writeInteger(core::kConfigSection, key, static_cast<std::int32_t>(model.requestedId));
    // Written behind the click: the disk's wait is not the user's.
    if (core.ConfigSaves)
        core.ConfigSaves->saveLater(std::move(config));
    else
        config.save();
}

} // namespace ir::main
