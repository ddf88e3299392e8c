/*
 * Maps a tab to its block-mode byte, and maps that byte to the label text and to the dialog
 * choice. workModeColumn bounds the tab's column and workModeOfTab reads the byte through it. The
 * other three functions take that optional byte, so a tab without a byte falls to their defaults.
 */
#include "main/models/WorkModeText.h"

#include "core/SlotQueries.h"
#include "core/TextIds.h"
#include "device/transfer/TransferState.h"

namespace ir::main {

std::optional<std::size_t> workModeColumn(const core::Project& project, std::int64_t tab,
                                          std::size_t byteCount) {
    const std::int32_t column = core::SlotColumnIndex(project, tab);
    // A negative column, or one at or past byteCount, gives nullopt, so modes[*column] in
    // workModeOfTab never reads outside the array.
    if (column < 0 || static_cast<std::size_t>(column) >= byteCount) return std::nullopt;
    return static_cast<std::size_t>(column);
}

std::optional<std::uint8_t> workModeOfTab(const core::Project& project,
                                          const std::array<std::uint8_t, 4>& modes, std::int64_t tab) {
    const auto column = workModeColumn(project, tab, modes.size());
    if (!column) return std::nullopt;
    return modes[*column];
}

std::int32_t workModeTextNumber(std::optional<std::uint8_t> mode) {
    // nullopt equals none of the device constants, so a tab without a byte falls through to the
    // fixed-codes text.
    if (mode == device::kModeProgramProgram) return core::msg::kModeProgramProgram;
    if (mode == device::kModeFixedLearn || mode == device::kModeProgramLearn) return core::msg::kModeLearning;
    return core::msg::kModeFixedCodes;
}

int workModeItem(std::optional<std::uint8_t> mode) {
    // Both learning bytes map to the one Learning choice, and workModeByte sends that choice back
    // as kModeFixedLearn. So a program-learn tab set through the dialog comes back as fixed-learn.
    return mode == device::kModeFixedLearn || mode == device::kModeProgramLearn ? kWorkModeLearning
                                                                                : kWorkModeNvs;
}

std::uint8_t workModeByte(int item) {
    return item == kWorkModeLearning ? device::kModeFixedLearn : device::kModeProgramProgram;
}

} // namespace ir::main
