#pragma once
// The work mode of a tab's learning memory: which block-mode byte a tab uses, the text the
// learning grid shows for it, and the two choices of the work-mode dialog.

#include "core/Project.h"

#include <array>
#include <cstdint>
#include <optional>

namespace ir::main {

// The byte index of tab `tab` among the device's block-mode bytes; nullopt when the index falls
// beyond them (models of fewer than 8 slots can name index 4 of 4 bytes).
std::optional<std::size_t> workModeColumn(const core::Project& project, std::int64_t tab,
                                          std::size_t byteCount);

// The tab's block-mode byte; nullopt when its column is beyond the bytes.
std::optional<std::uint8_t> workModeOfTab(const core::Project& project,
                                          const std::array<std::uint8_t, 4>& modes, std::int64_t tab);

// Language text of the label: 202 program + program, 203 learning, 204 anything else.
std::int32_t workModeTextNumber(std::optional<std::uint8_t> mode);

// Dialog choices: 0 "NVS Code" (program + program), 1 "Learning code".
inline constexpr int kWorkModeNvs = 0;
inline constexpr int kWorkModeLearning = 1;
int workModeItem(std::optional<std::uint8_t> mode);
std::uint8_t workModeByte(int item);

} // namespace ir::main
