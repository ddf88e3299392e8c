/*
 * Carries out the builder's data-set commands: models, keynames, texts, appfiles and all. Each
 * Run...Command passes its body through guarded, which turns a DataSourceError thrown while
 * reading sources into a message on err and kExitInput; other failures return kExitInput or
 * kExitOutput directly. Files are written through writeFile, which creates the parent folder and
 * writes atomically. After writing, each command reads the files back through the program's
 * readers and compares them with what it meant to write. RunAllCommand chains the commands so that
 * the protocol library exists before keynames and models load it.
 */
#include "DataSetCommands.h"

#include "AppFiles.h"
#include "CodeSetText.h"
#include "DataSourceError.h"
#include "HelpFiles.h"
#include "KeyNameLibFile.h"
#include "KeyNameSources.h"
#include "LanguageSources.h"
#include "MkdataCommands.h"
#include "ModelBuilder.h"
#include "ModelSelfCheck.h"
#include "ModelSource.h"
#include "SourceDocument.h"
#include "SourceScan.h"
#include "base/FileIo.h"
#include "base/TextCodec.h"
#include "core/HotSpotMap.h"
#include "core/KeyCareFile.h"
#include "core/KeyNameStore.h"
#include "core/LanguageSil.h"
#include "core/ModelFile.h"
#include "engine/ProtocolLibrary.h"

#include <algorithm>
#include <ostream>
#include <regex>

namespace ir::mkdata {

using ir::core::HotSpotMapFileName;

namespace {

namespace fs = std::filesystem;

constexpr const char* kSystemLibrary = "sys02.lib";

// Views the string's bytes without copying them, so the span is only valid while that string
// lives; here that string is the macros text.
std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A failure to create the folder is ignored through ec and only shows up as the write failing.
bool writeFile(const fs::path& file, std::span<const std::uint8_t> bytes, std::ostream& err) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (base::writeFileAtomic(file, bytes)) return true;
    err << file.string() << ": cannot write the file\n";
    return false;
}

// A folder that cannot be listed yields an empty list, because ec absorbs the error. Sorting makes
// the processing order, and so the messages, the same on every run whatever order the directory
// returns.
std::vector<fs::path> filesWithExtension(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& item : fs::directory_iterator(folder, ec))
        if (item.is_regular_file() && item.path().extension() == extension) files.push_back(item.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The protocol library the key sets are checked against; false (with the reason in err) when
// it is missing.
bool loadLibrary(const fs::path& appDir, engine::ProtocolList& library, std::ostream& err) {
    const fs::path file = appDir / "data" / kSystemLibrary;
    if (engine::LoadProtocolLibrary(file, library) == engine::LibraryLoadResult::Ok) return true;
    err << file.string() << ": does not load; build the protocol library first (mkdata protocols)\n";
    return false;
}

std::vector<ModelDesign> readModelDesigns(const fs::path& folder) {
    std::vector<ModelDesign> designs;
    // Each new design is compared with all earlier ones, so the error names the later file in
    // sorted order together with the file that already has the id. An empty or unlistable folder
    // ends in the "no *.model file" error.
    for (const fs::path& file : filesWithExtension(folder, ".model")) {
        designs.push_back(ReadModelSource(ReadSourceFile(file.string()), file.string()));
        for (std::size_t i = 0; i + 1 < designs.size(); ++i)
            if (designs[i].modelId == designs.back().modelId)
                throw DataSourceError(file.string(), 0,
                                      "model id " + HotSpotMapFileName(designs.back().modelId) +
                                          " is also the id of " + designs[i].file);
    }
    if (designs.empty()) throw DataSourceError(folder.string(), 0, "no *.model file");
    return designs;
}

void checkKeyNames(const ModelDesign& design, const KeyNameSources& names) {
    // Empty entries and entries with a negative defaultKeyId are not checked; the error points at
    // the key's own line in its model file.
    for (const KeyDesign* key : design.entries())
        if (!key->emptyEntry && key->defaultKeyId >= 0 &&
            !IsKnownKeyName(names, key->name, key->defaultKeyId))
            throw DataSourceError(design.file, key->line,
                                  "'" + key->name + "' is no name of KeyID " +
                                      std::to_string(key->defaultKeyId) +
                                      " in keynames/groups.txt or keynames/aliases.txt");
}

// Model*.hmt files of models that are gone would be picked up by a model of the same id later.
void removeStaleMaps(const fs::path& data, const std::vector<ModelDesign>& designs) {
    // Only names with exactly four upper-case hexadecimal digits match, so other files in data are
    // never touched; errors from listing or removing are ignored.
    static const std::regex mapName("Model[0-9A-F]{4}\\.hmt");
    std::error_code ec;
    for (const fs::directory_entry& item : fs::directory_iterator(data, ec)) {
        const std::string name = item.path().filename().string();
        if (!std::regex_match(name, mapName)) continue;
        const bool current = std::any_of(designs.begin(), designs.end(), [&](const ModelDesign& d) {
            return HotSpotMapFileName(d.modelId) == name;
        });
        if (!current) fs::remove(item.path(), ec);
    }
}

// Only DataSourceError is caught; any other exception passes through. The body's return value
// becomes the command's exit code.
template <typename Body> int guarded(std::ostream& err, Body&& body) {
    try {
        return body();
    } catch (const DataSourceError& e) {
        err << e.what() << '\n';
        return kExitInput;
    }
}

} // namespace

int RunModelsCommand(const fs::path& dataSrc, const fs::path& appDir, std::ostream& out, std::ostream& err) {
    // Designs are read and key names checked before the library is loaded, so source faults are
    // reported even when sys02.lib is missing.
    return guarded(err, [&] {
        const std::vector<ModelDesign> designs = readModelDesigns(dataSrc / "models");
        const KeyNameSources names = ReadKeyNameSources(dataSrc / "keynames");
        for (const ModelDesign& design : designs)
            checkKeyNames(design, names);
        engine::ProtocolList library;
        if (!loadLibrary(appDir, library, err)) return static_cast<int>(kExitInput);

        std::vector<BuiltModel> built;
        core::ModelRecords records;
        // Every model is built and its learning layout checked before any file is written, so a
        // fault here leaves data untouched. built keeps the same index as designs, which the
        // hot-spot writes and CheckWrittenModels rely on.
        for (const ModelDesign& design : designs) {
            built.push_back(BuildModel(design, library));
            if (const std::string fault = CheckLearningLayout(built.back().record); !fault.empty())
                throw DataSourceError(design.file, 0, fault);
            records.push_back(built.back().record);
        }

        const fs::path data = appDir / "data";
        // model.RMF is written first and then one map per design; a failed write stops the
        // command, and files already replaced stay as they are.
        if (!writeFile(data / "model.RMF", core::WriteModelFile(records, core::kModelLayoutF003), err))
            return static_cast<int>(kExitOutput);
        for (std::size_t i = 0; i < designs.size(); ++i)
            if (!writeFile(data / HotSpotMapFileName(designs[i].modelId), built[i].hotSpotMap, err))
                return static_cast<int>(kExitOutput);
        // This runs after the current maps are written, so only maps whose id no longer belongs to
        // any design are removed.
        removeStaleMaps(data, designs);

        if (const std::string fault = CheckWrittenModels(appDir, designs, built); !fault.empty()) {
            err << "self-check failed: " << fault << '\n';
            return static_cast<int>(kExitOutput);
        }
        out << "mkdata: " << designs.size() << " models in " << (data / "model.RMF").string() << '\n';
        return static_cast<int>(kExitOk);
    });
}

int RunKeyNamesCommand(const fs::path& dataSrc, const fs::path& appDir, std::ostream& out,
                       std::ostream& err) {
    return guarded(err, [&] {
        const fs::path folder = dataSrc / "keynames";
        const KeyNameSources sources = ReadKeyNameSources(folder);
        engine::ProtocolList library;
        if (!loadLibrary(appDir, library, err)) return static_cast<int>(kExitInput);
        for (const CodeSetKey& step : sources.macroSteps)
            if (const std::string fault = CheckCodeKey(library, step); !fault.empty())
                throw DataSourceError((folder / "macfixed.txt").string(), 0, step.name + ": " + fault);

        const fs::path data = appDir / "data";
        std::error_code ec;
        fs::create_directories(data, ec);
        core::KeyNameStore store;
        store.KeyNameGroups = sources.groups;
        // The message names data/keyname.ini as the file SaveKeyNames writes under appDir.
        if (!store.SaveKeyNames(appDir)) {
            err << (data / "keyname.ini").string() << ": cannot write the file\n";
            return static_cast<int>(kExitOutput);
        }
        const std::vector<std::uint8_t> keyCare = core::WriteKeyCareFile(sources.aliases);
        const std::vector<std::string> libraryNames = KeyNameLibraryNames(sources);
        // The macro steps are written as one ungrouped set (group -1, so no GD line). Device and
        // brand are empty, so those lines are left out. The UTF-8 text is converted to GB18030,
        // the encoding the files hold.
        const std::string macros =
            base::utf8ToGb(WriteCodeSetText({CodeSetGroup{-1, sources.macroSteps}}, "", "", "macro steps"));
        // The || chain stops at the first failed write, so later files are then not written.
        if (!writeFile(data / "KeyCare.bin", keyCare, err) ||
            !writeFile(data / "keynameLib.dat", WriteKeyNameLib(libraryNames), err) ||
            !writeFile(data / "macfixed.cod", asBytes(macros), err))
            return static_cast<int>(kExitOutput);

        // Read back through the program's readers.
        core::KeyNameStore back;
        back.LoadKeyNames(appDir);
        core::KeyCareEntries aliases;
        const auto keyCareBack = base::readFileBytes(data / "KeyCare.bin");
        const auto libraryBack = base::readFileBytes(data / "keynameLib.dat");
        // Key-name groups loaded back must equal the source groups exactly.
        if (back.KeyNameGroups != sources.groups) {
            err << "self-check failed: keyname.ini does not read back as written\n";
            return static_cast<int>(kExitOutput);
        }
        // A missing file, a reader error, or an alias list that differs from the source each fail
        // the check.
        if (!keyCareBack || core::ReadKeyCareFile(*keyCareBack, aliases) != core::KeyCareResult::Ok ||
            aliases != sources.aliases) {
            err << "self-check failed: KeyCare.bin does not read back as written\n";
            return static_cast<int>(kExitOutput);
        }
        if (!libraryBack || ReadKeyNameLib(*libraryBack) != libraryNames) {
            err << "self-check failed: keynameLib.dat does not read back as written\n";
            return static_cast<int>(kExitOutput);
        }
        out << "mkdata: " << sources.groups.size() << " key-name groups, " << sources.aliases.size()
            << " alias records, " << libraryNames.size() << " library names, " << sources.macroSteps.size()
            << " fixed macro steps\n";
        return static_cast<int>(kExitOk);
    });
}

int RunTextsCommand(const fs::path& dataSrc, const fs::path& appDir, const fs::path& srcDir,
                    std::ostream& out, std::ostream& err) {
    // With a source folder given, both checks against the program's sources run before anything is
    // written. Their failures give kExitInput because the sources are what is at fault.
    return guarded(err, [&] {
        const fs::path folder = dataSrc / "texts";
        const std::vector<LanguageText> texts = ReadLanguageTexts((folder / "messages.txt").string());
        const base::IniFile languageIni = BuildLanguageIni(texts);
        const base::IniFile formTexts = ReadFormTexts((folder / "Language.sil.txt").string());

        if (!srcDir.empty()) {
            if (const std::string fault = CheckTextsUsed(languageIni, ScanTextNumbers(srcDir));
                !fault.empty()) {
                err << "self-check failed: " << fault << '\n';
                return static_cast<int>(kExitInput);
            }
            if (const std::string fault = CheckFormNames(formTexts, ScanStringLiterals(srcDir));
                !fault.empty()) {
                err << "self-check failed: Language.sil.txt " << fault << '\n';
                return static_cast<int>(kExitInput);
            }
        }

        const fs::path data = appDir / "data";
        std::error_code ec;
        fs::create_directories(data, ec);
        // A failure to save either file gives one message that names the data folder.
        if (!languageIni.saveAs(data / "Language.ini") || !formTexts.saveAs(data / "Language.sil")) {
            err << data.string() << ": cannot write the language files\n";
            return static_cast<int>(kExitOutput);
        }

        base::IniFile back;
        const core::LanguageSil sil(appDir);
        // Language.ini is reloaded and compared as text. Language.sil is only checked to exist and
        // to give kLanguageCount language names.
        if (!back.load(data / "Language.ini") || back.toText() != languageIni.toText() || !sil.exists() ||
            sil.LoadLanguageNames().size() != static_cast<std::size_t>(kLanguageCount)) {
            err << "self-check failed: the language files do not read back as written\n";
            return static_cast<int>(kExitOutput);
        }
        out << "mkdata: " << texts.size() << " numbered texts in " << kLanguageCount << " languages\n";
        return static_cast<int>(kExitOk);
    });
}

int RunAppFilesCommand(const fs::path& dataSrc, const fs::path& appDir, std::ostream& out,
                       std::ostream& err) {
    // Each writer returns an empty string on success. The help files are written only when the app
    // files succeed, and either writer's fault gives kExitOutput.
    return guarded(err, [&] {
        std::string fault = WriteAppFiles(dataSrc / "app" / "app.txt", appDir);
        if (fault.empty())
            fault = WriteHelpFiles(dataSrc / "texts" / "messages.txt", dataSrc / "help", appDir);
        if (!fault.empty()) {
            err << "self-check failed: " << fault << '\n';
            return static_cast<int>(kExitOutput);
        }
        out << "mkdata: program folder files in " << appDir.string() << '\n';
        return static_cast<int>(kExitOk);
    });
}

int RunAllCommand(const fs::path& dataSrc, const fs::path& appDir, const fs::path& srcDir, std::ostream& out,
                  std::ostream& err) {
    // protocols writes data/sys02.lib, which keynames and models then load. The chain stops at the
    // first non-zero exit code and returns it.
    int result = RunProtocolsCommand(dataSrc / "protocols", appDir / "data", out, err);
    if (result == kExitOk) result = RunKeyNamesCommand(dataSrc, appDir, out, err);
    if (result == kExitOk) result = RunModelsCommand(dataSrc, appDir, out, err);
    if (result == kExitOk) result = RunTextsCommand(dataSrc, appDir, srcDir, out, err);
    if (result == kExitOk) result = RunAppFilesCommand(dataSrc, appDir, out, err);
    return result;
}

} // namespace ir::mkdata
