// A learned wave as a code key: the best match's protocol and parameters (toggles left out), or
// the raw wave when nothing matched or the match names no protocol of the library.

#include "main/models/LearnedCodeKey.h"

#include <gtest/gtest.h>

namespace {

using ir::engine::RecognitionResult;
using ir::engine::RecognitionResults;
using ir::engine::UserParameter;

// Builds one recognition result; each pair gives a parameter's value and whether that parameter is
// the toggle.
RecognitionResult Match(std::int32_t libIndex, std::vector<std::pair<std::int64_t, bool>> params) {
    RecognitionResult r;
    r.libIndex = libIndex;
    for (const auto& [value, toggle] : params) {
        UserParameter p;
        p.value = value;
        p.toggle = toggle;
        r.parameters.push_back(p);
    }
    return r;
}

// params lists the leading Params the key must hold, and every later entry must be 0. raw says
// whether the key keeps the input wave, with LibIndex -1.
struct Case {
    const char* name;
    RecognitionResults results;
    std::int32_t libIndex;
    std::vector<std::int64_t> params; // the first ones expected; the rest 0
    bool raw;
};

TEST(LearnedCodeKeyTest, TakesTheBestMatchOrKeepsTheWave) {
    // There are three protocols, so indexes 0 to 2 are valid and the case with index 3 falls back
    // to the wave.
    ir::engine::ProtocolList library(3);
    const ir::engine::RawWave wave{38000, {9000, -4500, 560, -560}};
    // Only the first result counts, so the first case ends with index 2, not 1. In the toggle case
    // the toggled 1 is dropped and 0x40 moves to Params[0]. The value -1 is expected as
    // 0xFFFFFFFF, its low 32 bits read unsigned.
    const std::vector<Case> cases = {
        {"best match first",
         {Match(2, {{0x12, false}, {0x34, false}}), Match(1, {{7, false}})},
         2,
         {0x12, 0x34},
         false},
        {"toggle skipped", {Match(1, {{1, true}, {0x40, false}, {0x41, false}})}, 1, {0x40, 0x41, 0}, false},
        {"negative value kept as 32 bits", {Match(0, {{-1, false}})}, 0, {0xFFFFFFFF}, false},
        {"no match", {}, -1, {}, true},
        {"index beyond the library", {Match(3, {{5, false}})}, -1, {}, true},
        {"no protocol", {Match(-1, {{5, false}})}, -1, {}, true},
    };
    for (const Case& c : cases) {
        const ir::core::CodeKey key = ir::main::LearnedCodeKey(library, c.results, wave, "(learned)");
        EXPECT_EQ(key.Name, "(learned)") << c.name;
        EXPECT_EQ(key.LibIndex, c.libIndex) << c.name;
        for (std::size_t j = 0; j < c.params.size(); ++j)
            EXPECT_EQ(key.Params[j], c.params[j]) << c.name << " " << j;
        for (std::size_t j = c.params.size(); j < key.Params.size(); ++j)
            EXPECT_EQ(key.Params[j], 0) << c.name << " " << j;
        // A matched key carries an empty wave and a default carrier; a raw key carries both from
        // the input wave.
        EXPECT_EQ(key.Wave.durations01us, c.raw ? wave.durations01us : ir::engine::Int32List{}) << c.name;
        EXPECT_EQ(key.Wave.carrierHz, c.raw ? wave.carrierHz : ir::engine::RawWave{}.carrierHz) << c.name;
    }
}

} // namespace
