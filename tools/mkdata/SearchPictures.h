#pragma once
// The pictures of the code searches: the background of the 20-key picture (data/backdefault.png,
// the width and height the key grid takes for 20 keys at four per row), the button drawn under
// every key (data/defaultbtn.png) and the device pictures of the learning search
// (data/irlearning.jpg for HID programmers, data/usblearning.jpg for the serial family).

#include <cstdint>
#include <vector>

namespace ir::mkdata {

inline constexpr int kSearchBackgroundWidth = 266;
inline constexpr int kSearchBackgroundHeight = 227; // 18 + 38 x 5 rows + 19
inline constexpr int kSearchButtonWidth = 58;
inline constexpr int kSearchButtonHeight = 32;
inline constexpr int kLearningPictureWidth = 240;
inline constexpr int kLearningPictureHeight = 150;

// The files the program reads them with refuse larger ones.
inline constexpr std::size_t kMaxSearchBackgroundBytes = 302400;
inline constexpr std::size_t kMaxSearchButtonBytes = 10240;

std::vector<std::uint8_t> DrawSearchBackground(); // PNG
std::vector<std::uint8_t> DrawSearchButton();     // PNG with transparent corners
// JPEG; serialFamily: the programmer of the serial family, else the HID programmer.
std::vector<std::uint8_t> DrawLearningPicture(bool serialFamily);

} // namespace ir::mkdata
