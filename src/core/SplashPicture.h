#pragma once
// The start-up picture: help\images\Start.JPG in the program folder.

#include "core/CoreState.h"

#include <filesystem>

namespace ir::core {

// The splash form's size when there is no picture.
inline constexpr int kSplashDesignWidth = 646;
inline constexpr int kSplashDesignHeight = 303;

// The picture's path when the file exists, else empty.
std::filesystem::path SplashPicturePath(const CoreState& core);

} // namespace ir::core
