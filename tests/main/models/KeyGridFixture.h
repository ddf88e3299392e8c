/*
 * A KeyGridFixture test gets a Project filled from the small test model, the shipped protocol
 * library, and the library index and true-parameter count of PID0051. give51 then writes PID0051
 * codes straight into slot keys, so the key grid's headless parts can be tested without a window
 * or device.
 */
#pragma once
// The small in-memory remote of the current-project tests over the shipped protocol library, for
// the key grid's headless parts.

#include "../../core/CurrentProjectFixture.h"
#include "core/ProjectModel.h"
#include "engine/FormatQueries.h"
#include "engine/ProtocolLibrary.h"

#include <gtest/gtest.h>

namespace ir::main::test {

class KeyGridFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The library is loaded only while empty, so a fixture object reads the file at most once.
        if (library.empty())
            engine::LoadProtocolLibrary(std::filesystem::path(IR_APP_DIR) / "data" / "sys02.lib", library);
        project = core::Project{};
        ASSERT_TRUE(core::FillModelPart(project, core::testing::SmallModel()));
        pid51 = engine::FindProtocolIn(library, "PID0051");
        ASSERT_GE(pid51, 0);
        // give51 fills three parameters, so PID0051 must have at least three true parameters.
        params51 = engine::CountTrueParams(*library[static_cast<std::size_t>(pid51)].format);
        ASSERT_GE(params51, 3);
    }

    core::SlotKey& key(std::size_t slot, std::size_t k) { return project.SlotKeys[slot][k]; }
    void give51(std::size_t slot, std::size_t k, std::int32_t p0, std::int32_t p1 = 0, std::int32_t p2 = 0) {
        core::SlotKey& target = key(slot, k);
        target.LibIndex = pid51;
        target.ProtocolId = "PID0051";
        // Only the first three parameters are given; the other five are always zero.
        target.Params = {p0, p1, p2, 0, 0, 0, 0, 0};
        // Each key gets a source named after its index, so key 2 gets "src2".
        target.Source = "src" + std::to_string(k);
    }

    core::Project project;
    engine::ProtocolList library;
    core::KeyNameStore names;
    std::int32_t pid51 = -1;
    std::int32_t params51 = 0;
};

} // namespace ir::main::test
