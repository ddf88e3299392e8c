// The code chooser over a synthetic factory database of 20,000 code sets under 2,000 brands: one
// keystroke in the brand and model filters (lists rebuilt, in the model alone and through the
// dialog's widgets), and opening the chooser on the factory tab.

#include "app/AppContext.h"
#include "core/RemoteDbFile.h"
#include "library/forms/CodeChooserDialog.h"
#include "library/models/FactoryTabModel.h"
#include "fixtures/ProgramFolderCopy.h"
#include "support/GuiBench.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <benchmark/benchmark.h>
#include <random>
#include <string>

namespace {

using namespace ir;

constexpr int kCodeSets = 20000;
constexpr int kBrands = 2000;
constexpr int kDevices = 16;
constexpr int kShared = 500;

// Brand names of syllables ("SOKA", "ASONI" ...) so prefixes and substrings both occur often.
std::string name(std::mt19937& rng, int syllables) {
    static const char* parts[] = {"SO", "NY", "KA", "LE", "MI", "TO", "SHA", "RP", "PA", "NA", "ZE", "NI", "TH"};
    std::string s;
    for (int i = 0; i < syllables; ++i) s += parts[rng() % 13];
    return s;
}

const core::FactoryIndex& index() {
    static const core::FactoryIndex db = [] {
        core::FactoryIndex d;
        std::mt19937 rng(7);
        for (int i = 0; i < kDevices; ++i) d.Devices.push_back({"DEV" + std::to_string(i)});
        const int perBrand = kCodeSets / kBrands;
        for (int b = 0; b < kBrands; ++b) {
            d.Brands.push_back({name(rng, 2 + static_cast<int>(rng() % 2)) + std::to_string(b), b * perBrand});
            for (int m = 0; m < perBrand; ++m)
                d.Models.push_back({b, name(rng, 1) + "-" + std::to_string(rng() % 1000) + "EX",
                                    static_cast<std::uint16_t>(rng() % kDevices),
                                    static_cast<std::uint16_t>((b * perBrand + m) % 60000)});
        }
        core::BuildModelSearchKeys("- ", d);
        return d;
    }();
    return db;
}

const web::SharedCodeItems& shared() {
    static const web::SharedCodeItems list = [] {
        web::SharedCodeItems l;
        std::mt19937 rng(9);
        for (int i = 0; i < kShared; ++i)
            l.push_back({i, name(rng, 2), name(rng, 1) + std::to_string(i), "DEV" + std::to_string(i % kDevices), 1, "u"});
        return l;
    }();
    return list;
}

void BM_BrandFilterKeystroke(benchmark::State& state) {
    library::ChooserOptions options;
    options.BrandLeft = state.range(0) != 0;
    library::FactoryTabModel model(options);
    const std::vector<std::string> keys;
    const web::DownloadCounts counts;
    model.attach({&index(), &shared(), &keys, &counts, 1161});
    model.reload("(All)");
    const char* texts[] = {"S", "SO", "SOK", "SO"};
    std::size_t i = 0;
    for (auto _ : state) {
        model.setBrandFilter(texts[i++ % 4]);
        benchmark::DoNotOptimize(model.rows().size());
    }
}
BENCHMARK(BM_BrandFilterKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ModelFilterKeystroke(benchmark::State& state) {
    library::ChooserOptions options;
    library::FactoryTabModel model(options);
    const std::vector<std::string> keys;
    const web::DownloadCounts counts;
    model.attach({&index(), &shared(), &keys, &counts, 1161});
    model.reload("(All)");
    const char* texts[] = {"K", "KA", "KA1", "KA12"};
    std::size_t i = 0;
    for (auto _ : state) {
        model.setModelFilter(texts[i++ % 4]);
        model.search();
        benchmark::DoNotOptimize(model.brands().size());
    }
}
BENCHMARK(BM_ModelFilterKeystroke)->Unit(benchmark::kMillisecond);

// A program folder with the staged language files and no user database.
app::AppContext& context() {
    static app::AppContext& ctx = []() -> app::AppContext& {
        app::AppContext& c = app::app();
        c.core().AppPath = fixtures::CopyProgramFolder(IR_APP_DIR, "irchooserbench-",
                                                       {"data/Language.ini", "data/Language.sil"});
        c.core().LangIndex = 1;
        c.factoryDb().RemoteDb = index();
        return c;
    }();
    return ctx;
}

void BM_OpenOnFactoryTab(benchmark::State& state) {
    bench::BenchApplication("code_chooser_bench");
    app::AppContext& ctx = context();
    for (auto _ : state) {
        library::forms::CodeChooserDialog dialog(ctx);
        dialog.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(dialog.ListBox1->count());
    }
}
BENCHMARK(BM_OpenOnFactoryTab)->Unit(benchmark::kMillisecond);

void BM_DialogBrandKeystroke(benchmark::State& state) {
    bench::BenchApplication("code_chooser_bench");
    library::forms::CodeChooserDialog dialog(context());
    dialog.show();
    const char* texts[] = {"S", "SO", "SOK", "SO"};
    std::size_t i = 0;
    for (auto _ : state) {
        dialog.Edit3->setText(QString::fromLatin1(texts[i++ % 4]));
        benchmark::DoNotOptimize(dialog.ListBox1->count());
    }
}
BENCHMARK(BM_DialogBrandKeystroke)->Unit(benchmark::kMillisecond);

} // namespace
