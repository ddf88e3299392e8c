// Download counts in the code chooser's factory grid: 57,000 counted code sets (the size of a full
// factory database), 1,000 of them one brand's near the end of the brand-grouped list, as the grid
// shows that brand's 1,000 models. Per row, GetSysDownCount walks the list up to the brand's run;
// the brand's counts taken once (SysDownCountsOfBrand) are then looked up per row.

#include "web/ShareLists.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace ir::web;

constexpr int kCounts = 57000;
constexpr int kBrandModels = 1000;

// Brands "B00000" ... in order, two sets each, then "ZZ-BRAND" with its models.
const DownloadCounts& counts() {
    static const DownloadCounts list = [] {
        DownloadCounts l;
        for (int i = 0; l.size() < static_cast<std::size_t>(kCounts - kBrandModels); ++i)
            for (int m = 0; m < 2; ++m)
                l.push_back({"B" + std::to_string(100000 + i), "M" + std::to_string(m), "TV", i, i % 97});
        for (int m = 0; m < kBrandModels; ++m)
            l.push_back({"ZZ-BRAND", "RM-" + std::to_string(m), "TV", m, m % 89});
        return l;
    }();
    return list;
}

void BM_BrandRowsOneWalkEach(benchmark::State& state) {
    const DownloadCounts& list = counts();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (int m = 0; m < kBrandModels; ++m)
            sum += GetSysDownCount(list, "zz-brand", "RM-" + std::to_string(m), "TV");
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BrandRowsOneWalkEach)->Unit(benchmark::kMillisecond);

void BM_BrandRowsOneWalkInAll(benchmark::State& state) {
    const DownloadCounts& list = counts();
    for (auto _ : state) {
        const BrandDownloadCounts brand = SysDownCountsOfBrand(list, "zz-brand");
        std::int64_t sum = 0;
        for (int m = 0; m < kBrandModels; ++m)
            sum += SysDownCountOf(brand, "RM-" + std::to_string(m), "TV");
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BrandRowsOneWalkInAll)->Unit(benchmark::kMillisecond);

// A brand of two models near the end of the list: the walk to find it is the whole cost either way.
void BM_OneRowBrand(benchmark::State& state) {
    const DownloadCounts& list = counts();
    for (auto _ : state) {
        const BrandDownloadCounts brand = SysDownCountsOfBrand(list, "B127990");
        benchmark::DoNotOptimize(SysDownCountOf(brand, "M1", "TV"));
    }
}
BENCHMARK(BM_OneRowBrand)->Unit(benchmark::kMicrosecond);

} // namespace
