// The code chooser over a synthetic factory database of 57,000 code sets under 47,000 brands (the
// size of a full database with the shared lists merged in): every action the user takes (typing in
// the brand filter, clearing it, choosing a brand, ticking a device type, switching tabs, taking a
// code) in the tab model alone and through the dialog, the model filter, a docked search's result
// narrowing the factory tab, and opening the chooser on the factory tab.
// Each action must stay well under a frame (16 ms).

#include "app/AppContext.h"
#include "core/RemoteDbFile.h"
#include "core/UserDatabaseIndex.h"
#include "core/forms/UserPrompts.h"
#include "fixtures/ProgramFolderCopy.h"
#include "library/forms/BrandListView.h"
#include "library/forms/CodeChooserDialog.h"
#include "library/models/BrandListModel.h"
#include "library/models/ChooserModel.h"
#include "library/models/FactoryTabModel.h"
#include "support/GuiBench.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

namespace {

using namespace ir;

constexpr int kCodeSets = 57000;
constexpr int kBrands = 47000;
constexpr int kDevices = 16;
constexpr int kShared = 500;

// Brand names of syllables ("SOKA", "ASONI" ...) so prefixes and substrings both occur often.
std::string name(std::mt19937& rng, int syllables) {
    static const char* parts[] = {"SO", "NY", "KA", "LE", "MI", "TO", "SHA",
                                  "RP", "PA", "NA", "ZE", "NI", "TH"};
    std::string s;
    for (int i = 0; i < syllables; ++i)
        s += parts[rng() % 13];
    return s;
}

const core::FactoryIndex& index() {
    static const core::FactoryIndex db = [] {
        core::FactoryIndex d;
        std::mt19937 rng(7);
        for (int i = 0; i < kDevices; ++i)
            d.Devices.push_back({"DEV" + std::to_string(i)});
        // Every brand has one model; the first kCodeSets - kBrands brands a second one.
        for (int b = 0; b < kBrands; ++b) {
            d.Brands.push_back({name(rng, 2 + static_cast<int>(rng() % 2)) + std::to_string(b),
                                static_cast<std::int32_t>(d.Models.size())});
            for (int m = 0; m < (b < kCodeSets - kBrands ? 2 : 1); ++m)
                d.Models.push_back({b, name(rng, 1) + "-" + std::to_string(rng() % 1000) + "EX",
                                    static_cast<std::uint16_t>(rng() % kDevices),
                                    static_cast<std::uint16_t>(d.Models.size() % 60000)});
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
            l.push_back({i, name(rng, 2), name(rng, 1) + std::to_string(i),
                         "DEV" + std::to_string(i % kDevices), 1, "u"});
        return l;
    }();
    return list;
}

// The factory tab model over the data set, its lists filled.
struct FactoryTab {
    explicit FactoryTab(bool brandLeft = false) {
        options.brandLeft = brandLeft;
        model.attach({&index(), &shared(), &keys, &counts, 1161});
        model.reload("(All)");
    }
    library::ChooserOptions options;
    library::FactoryTabModel model{options};
    const std::vector<std::string> keys;
    const web::DownloadCounts counts;
};

void BM_BrandFilterKeystroke(benchmark::State& state) {
    FactoryTab tab(state.range(0) != 0);
    library::FactoryTabModel& model = tab.model;
    const char* texts[] = {"S", "SO", "SOK", "SO"};
    std::size_t i = 0;
    for (auto _ : state) {
        model.setBrandFilter(texts[i++ % 4]);
        benchmark::DoNotOptimize(model.rows().size());
    }
}
BENCHMARK(BM_BrandFilterKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Emptying the brand filter lists every brand again.
void BM_BrandFilterCleared(benchmark::State& state) {
    FactoryTab tab;
    for (auto _ : state) {
        state.PauseTiming();
        tab.model.setBrandFilter("SOK");
        state.ResumeTiming();
        tab.model.setBrandFilter("");
        benchmark::DoNotOptimize(tab.model.rows().size());
    }
}
BENCHMARK(BM_BrandFilterCleared)->Unit(benchmark::kMillisecond);

void BM_SelectBrand(benchmark::State& state) {
    FactoryTab tab;
    std::int32_t row = 0;
    for (auto _ : state) {
        row = (row + 7919) % static_cast<std::int32_t>(tab.model.brands().size());
        tab.model.selectBrand(row);
        benchmark::DoNotOptimize(tab.model.rows().size());
    }
}
BENCHMARK(BM_SelectBrand)->Unit(benchmark::kMillisecond);

void BM_ModelFilterKeystroke(benchmark::State& state) {
    FactoryTab tab;
    library::FactoryTabModel& model = tab.model;
    const char* texts[] = {"K", "KA", "KA1", "KA12"};
    std::size_t i = 0;
    for (auto _ : state) {
        model.setModelFilter(texts[i++ % 4]);
        model.search();
        benchmark::DoNotOptimize(model.brands().size());
    }
}
BENCHMARK(BM_ModelFilterKeystroke)->Unit(benchmark::kMillisecond);

// The headless chooser over the data set: its factory tab filled, no user records.
struct Chooser {
    Chooser() {
        web.ShareList = shared();
        model.factory().attach({&index(), &web.ShareList, &keys, &counts, 1161});
        model.my().attach(&mine, "- ");
        model.factory().reload("(All)");
        model.my().reload("(All)");
        brands.show(model.factory().brands());
    }
    web::WebState web;
    core::UserCodeIndex mine;
    const std::vector<std::string> keys;
    const web::DownloadCounts counts;
    library::ChooserModel model;
    library::BrandListModel brands; // the view model the brand list reads
};

// Typing in the brand filter, through the tab and the view model.
void BM_ChooserBrandKeystroke(benchmark::State& state) {
    Chooser c;
    const char* texts[] = {"S", "SO", "SOK", "SO"};
    std::size_t i = 0;
    for (auto _ : state) {
        c.model.factory().setBrandFilter(texts[i++ % 4]);
        c.brands.show(c.model.factory().brands());
        benchmark::DoNotOptimize(c.brands.rowCount());
    }
}
BENCHMARK(BM_ChooserBrandKeystroke)->Unit(benchmark::kMillisecond);

void BM_ChooserBrandFilterCleared(benchmark::State& state) {
    Chooser c;
    for (auto _ : state) {
        state.PauseTiming();
        c.model.factory().setBrandFilter("SOK");
        c.brands.show(c.model.factory().brands());
        state.ResumeTiming();
        c.model.factory().setBrandFilter("");
        c.brands.show(c.model.factory().brands());
        benchmark::DoNotOptimize(c.brands.rowCount());
    }
}
BENCHMARK(BM_ChooserBrandFilterCleared)->Unit(benchmark::kMillisecond);

// Factory tab to My Database and back, one switch per iteration, with a search's result filter
// to drop on every other switch.
void BM_ChooserSwitchTab(benchmark::State& state) {
    Chooser c;
    int tab = 1;
    for (auto _ : state) {
        tab = 1 - tab;
        if (tab == 0) {
            state.PauseTiming();
            c.model.setResultFilter(true, {100, 2000, 30000}, "", "");
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(c.model.chooseTab(tab, "", ""));
    }
}
BENCHMARK(BM_ChooserSwitchTab)->Unit(benchmark::kMillisecond);

// A docked search's result narrows the factory tab: the filter put on and the tab searched.
void BM_ChooserApplySearchScope(benchmark::State& state) {
    Chooser c;
    c.model.dock().toggle();
    const library::SearchCandidates candidates = c.model.candidates(library::SearchSource::Factory);
    const std::int32_t n = static_cast<std::int32_t>(candidates.size());
    std::int32_t first = 0;
    for (auto _ : state) {
        first = (first + 7919) % n;
        benchmark::DoNotOptimize(
            c.model.applySearchScope(1, candidates, {first, (first + 1) % n, (first + 2) % n}));
        c.brands.show(c.model.factory().brands());
    }
}
BENCHMARK(BM_ChooserApplySearchScope)->Unit(benchmark::kMillisecond);

void BM_ChooserTakeCode(benchmark::State& state) {
    Chooser c;
    c.model.factory().selectBrand(static_cast<std::int32_t>(c.model.factory().brands().size() / 2));
    for (auto _ : state)
        benchmark::DoNotOptimize(c.model.take(library::ChooserTab::Factory, 0, c.web));
}
BENCHMARK(BM_ChooserTakeCode)->Unit(benchmark::kMillisecond);

// The benchmarks' one context: a program folder with the staged language files and no user
// database.
struct BenchContext {
    BenchContext() {
        context.core().AppPath = fixtures::CopyProgramFolder(IR_APP_DIR, "irchooserbench-",
                                                             {"data/Language.ini", "data/Language.sil"});
        context.core().LangIndex = 1;
        context.factoryDb().RemoteDb = index();
    }
    app::AppContext context;
};

app::AppContext& context() {
    static BenchContext bench;
    return bench.context;
}

// The chooser's prompts: messages dropped, questions answered No, dialogs cancelled.
class QuietPrompts : public core::forms::UserPrompts {
  public:
    void tell(const std::string&, const std::string&, core::forms::MessageKind) override {}
    bool askYesNo(const std::string&, const std::string&) override { return false; }
    core::forms::PromptAnswer askYesNoCancel(const std::string&, const std::string&) override {
        return core::forms::PromptAnswer::Cancel;
    }
    std::optional<std::filesystem::path> chooseFile(const core::forms::FileRequest&) override {
        return std::nullopt;
    }
    bool runDialog(QDialog&) override { return false; }
    void openAddress(const std::string&) override {}
};

template <class T> T* widget(const QObject& dialog, const char* objectName) {
    return dialog.findChild<T*>(QLatin1String(objectName));
}

void BM_OpenOnFactoryTab(benchmark::State& state) {
    bench::BenchApplication("code_chooser_bench");
    app::AppContext& ctx = context();
    for (auto _ : state) {
        QuietPrompts prompts;
        library::forms::CodeChooserDialog dialog(ctx, prompts);
        dialog.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(widget<library::forms::BrandListView>(dialog, "ListBox1")->count());
    }
}
BENCHMARK(BM_OpenOnFactoryTab)->Unit(benchmark::kMillisecond);

// The opening of a chooser made before: only showing it. The program makes it once the factory
// database is in, so this is its first opening, not BM_OpenOnFactoryTab (2026-12-14, Release,
// load ~6.5, medians of five: 5.5 ms against 83 ms).
void BM_ShowMadeChooser(benchmark::State& state) {
    bench::BenchApplication("code_chooser_bench");
    QuietPrompts prompts;
    library::forms::CodeChooserDialog dialog(context(), prompts);
    for (auto _ : state) {
        dialog.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(widget<library::forms::BrandListView>(dialog, "ListBox1")->count());
        dialog.hide();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ShowMadeChooser)->Unit(benchmark::kMillisecond);

// The chooser shown on the factory tab, its messages caught.
struct ShownChooser {
    ShownChooser() : dialog(context(), prompts) {
        dialog.show();
        QApplication::processEvents();
    }
    int brandCount() const { return brands->count(); }
    void selectBrand(int row) { brands->setCurrentRow(row); }
    QuietPrompts prompts;
    library::forms::CodeChooserDialog dialog;
    library::forms::BrandListView* brands = widget<library::forms::BrandListView>(dialog, "ListBox1");
    QLineEdit* brandFilter = widget<QLineEdit>(dialog, "Edit3");
};

void BM_DialogBrandKeystroke(benchmark::State& state) {
    bench::BenchApplication("code_chooser_bench");
    ShownChooser c;
    const char* texts[] = {"S", "SO", "SOK", "SO"};
    std::size_t i = 0;
    for (auto _ : state) {
        c.brandFilter->setText(QString::fromLatin1(texts[i++ % 4]));
        benchmark::DoNotOptimize(c.brandCount());
    }
}
BENCHMARK(BM_DialogBrandKeystroke)->Unit(benchmark::kMillisecond);

void BM_DialogBrandFilterCleared(benchmark::State& state) {
    bench::BenchApplication("code_chooser_bench");
    ShownChooser c;
    for (auto _ : state) {
        state.PauseTiming();
        c.brandFilter->setText(QStringLiteral("SOK"));
        state.ResumeTiming();
        c.brandFilter->clear();
        benchmark::DoNotOptimize(c.brandCount());
    }
}
BENCHMARK(BM_DialogBrandFilterCleared)->Unit(benchmark::kMillisecond);

void BM_DialogSelectBrand(benchmark::State& state) {
    bench::BenchApplication("code_chooser_bench");
    ShownChooser c;
    int row = 0;
    for (auto _ : state) {
        row = (row + 7919) % c.brandCount();
        c.selectBrand(row);
    }
}
BENCHMARK(BM_DialogSelectBrand)->Unit(benchmark::kMillisecond);

// Ticking and unticking a device type in the factory tab's device list.
void BM_DialogDeviceFilter(benchmark::State& state) {
    bench::BenchApplication("code_chooser_bench");
    ShownChooser c;
    QListWidgetItem* item = widget<QListWidget>(c.dialog, "CheckListBox1")->item(3);
    bool on = false;
    for (auto _ : state) {
        on = !on;
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        benchmark::DoNotOptimize(c.brandCount());
    }
}
BENCHMARK(BM_DialogDeviceFilter)->Unit(benchmark::kMillisecond);

// Factory tab to My Database and back: one switch per iteration.
void BM_DialogSwitchTab(benchmark::State& state) {
    bench::BenchApplication("code_chooser_bench");
    ShownChooser c;
    int tab = 1;
    auto* tabs = widget<QTabWidget>(c.dialog, "PageControl1");
    for (auto _ : state) {
        tab = 1 - tab;
        tabs->setCurrentIndex(tab);
    }
}
BENCHMARK(BM_DialogSwitchTab)->Unit(benchmark::kMillisecond);

// A double click on a factory row: the row's model found and its code set looked up (the data
// set has no code sets, so the chooser says so and stays open).
void BM_DialogTakeCode(benchmark::State& state) {
    bench::BenchApplication("code_chooser_bench");
    ShownChooser c;
    c.selectBrand(c.brandCount() / 2);
    for (auto _ : state)
        c.dialog.takeCode(library::TakenBy::DoubleClick);
}
BENCHMARK(BM_DialogTakeCode)->Unit(benchmark::kMillisecond);

} // namespace
