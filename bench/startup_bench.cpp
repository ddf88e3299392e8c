// Start-up load of the whole data set, in the order the program loads it before the main window
// opens: the protocol library (sys02.lib, then MyProtocol.lib appended), the factory database
// (keysData.rif, remote.db), the user database index, the key-name groups, and the model records
// the first model lookup reads. Everything goes into an application context, as at start-up.
//
// The app folder is $IR_APP_PATH, else the build's staged folder (target appdata).
// BM_StartupShipped loads the shipped files; BM_StartupFactory2000 loads a copy of the folder
// whose factory database holds 2000 code sets (the aim is under 100 ms for it),
// BM_StartupFactory57000 one of 57,000 code sets of 24 keys (the size of a full database; at 40
// keys a set its keysData.rif would pass the 64 MiB the program reads).
// With IR_SYNTHETIC_APP_PATH=DIR the 57,000-set folder is written there and kept, so that the
// whole program's start can be timed over it (irremote --quit-after-show --app-path DIR).
//
// Release build (-O3), 8-core x86-64 at 2.1 GHz under a load average of about 12, 2026-12-12;
// CPU time per whole load, median of 5 and of 10 repetitions:
//   BM_StartupShipped       2.7 to 4.3 ms  (83 protocols, 57 code sets, 57 db models, 10 models)
//   BM_StartupFactory2000   14.6 to 23 ms  (2000 code sets of 40 keys, 12000 db models)
// The 57,000-set folder before and after the databases inflated into an unfilled buffer on huge
// pages and ASCII names skipped the text conversion (Release, 2026-12-14, one load each,
// IR_APP_PATH=that folder BM_StartupShipped): 937 -> 581 ms, 63,300 -> 26,600 page faults; the
// whole program's start to exit over it (--quit-after-show, offscreen, medians of nine runs
// alternating) 1.11 -> 0.69 s CPU.
// BM_ProgramStartShipped and BM_ProgramStartFactory57000 start the whole program (wall time). With
// the factory database loading on its own thread while the window comes up (2026-12-14, Release,
// load 7-9, nine runs alternating with the build before it, medians): shipped 0.18 s before, 0.19 s
// after; 57,000 sets 0.74 s (4.1 times the shipped start) before, 0.20 s (1.05 times; 0.27 s CPU,
// 1.4 times) after. The load itself is unchanged (BM_StartupFactory57000 257 ms): the database is
// in about 0.4 s after the start, and whatever reads it before then waits for it.

#include "app/AppContext.h"
#include "core/CoreState.h"
#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"
#include "core/ModelStore.h"
#include "core/UserDatabaseIndex.h"
#include "engine/EngineState.h"
#include "engine/ProtocolLibrary.h"
#include "support/FactoryDbGenerator.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace ir::core;
using ir::engine::LibraryLoadResult;

namespace {

std::filesystem::path shippedAppFolder() {
    if (const char* env = std::getenv("IR_APP_PATH"); env != nullptr && *env != '\0') return env;
    return IR_APP_DIR;
}

// The loads of start-up in their order. Empty when all succeeded, else the file that failed.
std::string LoadStartupData(ir::app::AppContext& context, const std::filesystem::path& appFolder,
                            ModelRecords& models) {
    CoreState& core = context.core();
    core.AppPath = appFolder;
    auto& library = context.engine().ProtocolLib;
    if (ir::engine::LoadProtocolLibrary(core.appFile("data\\sys02.lib"), library) != LibraryLoadResult::Ok)
        return "sys02.lib";
    ir::engine::AppendProtocolLibrary(core.appFile("data\\MyProtocol.lib"), library);
    FactoryDb& db = context.factoryDb();
    if (db.LoadKeysDatabase(db.CodeNumbers, core.appFile(kKeysDataFileName)) != FactoryDbResult::Ok)
        return "keysData.rif";
    if (db.LoadRemoteDatabase(core.appFile(kRemoteDbFileName), db.RemoteDb) != FactoryDbResult::Ok)
        return "remote.db";
    LoadMyDatabaseIndex(context.userDatabase(), context.userDatabaseIndex().MyDbIndex);
    context.keyNames().LoadKeyNames(core.AppPath);
    if (!context.models().LoadModelFile(models)) return "model.RMF";
    return {};
}

void RunStartup(benchmark::State& state, const std::filesystem::path& appFolder) {
    ir::app::AppContext context;
    ModelRecords models;
    if (const std::string failed = LoadStartupData(context, appFolder, models); !failed.empty()) {
        state.SkipWithError(("cannot load " + failed + " from " + appFolder.string()).c_str());
        return;
    }
    state.counters["protocols"] = static_cast<double>(context.engine().ProtocolLib.size());
    state.counters["codeSets"] = static_cast<double>(context.factoryDb().CodeNumbers.size());
    state.counters["dbModels"] = static_cast<double>(context.factoryDb().RemoteDb.Models.size());
    state.counters["keyGroups"] = static_cast<double>(context.keyNames().KeyNameGroups.size());
    state.counters["models"] = static_cast<double>(models.size());
    for (auto _ : state) {
        ModelRecords list;
        if (!LoadStartupData(context, appFolder, list).empty()) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(list.data());
        benchmark::ClobberMemory();
    }
}

void BM_StartupShipped(benchmark::State& state) {
    RunStartup(state, shippedAppFolder());
}
BENCHMARK(BM_StartupShipped)->Unit(benchmark::kMillisecond);

// A copy of the app folder with a factory database of that many code sets and six
// models a set, written by the project's own writers. Made in a temporary folder, or in keep
// (left in place) when given.
class SyntheticAppFolder {
  public:
    SyntheticAppFolder(int codeSets, int keysPerSet, std::filesystem::path keep = {}) : kept_(!keep.empty()) {
        std::error_code error;
        if (kept_) {
            folder_ = std::move(keep);
            std::filesystem::remove_all(folder_, error);
            std::filesystem::create_directories(folder_, error);
        } else {
            std::string tmpl = (std::filesystem::temp_directory_path() / "startup-bench-XXXXXX").string();
            if (::mkdtemp(tmpl.data()) == nullptr) return;
            folder_ = tmpl;
        }
        std::filesystem::copy(shippedAppFolder(), folder_, std::filesystem::copy_options::recursive, error);
        if (error) return;
        const std::filesystem::path data = folder_ / "data";
        ready_ = ir::bench::FactoryDbGenerator(codeSets, keysPerSet)
                     .Write(data / "keysData.rif", data / "remote.db");
    }
    ~SyntheticAppFolder() {
        std::error_code error;
        if (!folder_.empty() && !kept_) std::filesystem::remove_all(folder_, error);
    }

    bool ready() const { return ready_; }
    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::filesystem::path folder_;
    bool kept_;
    bool ready_ = false;
};

void RunSynthetic(benchmark::State& state, const SyntheticAppFolder& synthetic) {
    if (!synthetic.ready()) {
        state.SkipWithError("cannot write the synthetic app folder");
        return;
    }
    RunStartup(state, synthetic.folder());
}

void BM_StartupFactory2000(benchmark::State& state) {
    static const SyntheticAppFolder synthetic(2000, ir::bench::FactoryDbGenerator::kKeysPerSet);
    RunSynthetic(state, synthetic);
}
BENCHMARK(BM_StartupFactory2000)->Unit(benchmark::kMillisecond);

const SyntheticAppFolder& Synthetic57000() {
    const char* keep = std::getenv("IR_SYNTHETIC_APP_PATH");
    static const SyntheticAppFolder synthetic(57000, 24, keep != nullptr ? keep : "");
    return synthetic;
}

void BM_StartupFactory57000(benchmark::State& state) {
    RunSynthetic(state, Synthetic57000());
}
BENCHMARK(BM_StartupFactory57000)->Unit(benchmark::kMillisecond);

// The whole program from start to exit (--quit-after-show, offscreen) over a program folder: what
// a user waits for before the window is there. Wall time; the program runs in a process of its own.
void RunProgram(benchmark::State& state, const std::filesystem::path& appFolder) {
    const std::string program = (std::filesystem::path(IR_APP_DIR) / "irremote").string();
    const std::string folder = appFolder.string();
    std::string instance = (std::filesystem::temp_directory_path() / "startup-bench-run-XXXXXX").string();
    if (!std::filesystem::exists(program) || ::mkdtemp(instance.data()) == nullptr) {
        state.SkipWithError("no program to start");
        return;
    }
    std::vector<std::string> args{program,          "--quit-after-show",
                                  "--no-gui-boxes", "--no-update-check",
                                  "--instance-dir", instance,
                                  "--app-path",     folder};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (::posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv.data(), environ) != 0 ||
            ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not start and end cleanly");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
    std::error_code error;
    std::filesystem::remove_all(instance, error);
}

void BM_ProgramStartShipped(benchmark::State& state) {
    RunProgram(state, shippedAppFolder());
}
BENCHMARK(BM_ProgramStartShipped)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProgramStartFactory57000(benchmark::State& state) {
    if (!Synthetic57000().ready()) {
        state.SkipWithError("cannot write the synthetic app folder");
        return;
    }
    RunProgram(state, Synthetic57000().folder());
}
BENCHMARK(BM_ProgramStartFactory57000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
