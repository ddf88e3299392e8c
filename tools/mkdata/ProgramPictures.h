#pragma once
// The pictures of the program folder's Help/images: the start-up splash (Start.JPG, the splash
// form takes the picture's size, drawn at the form's design size) and the about box's picture
// (about.jpg, the box's client area takes its size; the box's labels lie on its lower band).

#include <cstdint>
#include <vector>

namespace ir::mkdata {

inline constexpr int kSplashPictureWidth = 646;
inline constexpr int kSplashPictureHeight = 303;
inline constexpr int kAboutPictureWidth = 480;
inline constexpr int kAboutPictureHeight = 260;

// The program's name as the pictures show it.
inline constexpr const char* kProgramTitle = "IR Remote Programmer";

std::vector<std::uint8_t> DrawSplashPicture(); // JPEG
std::vector<std::uint8_t> DrawAboutPicture();  // JPEG

} // namespace ir::mkdata
