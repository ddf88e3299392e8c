#pragma once
// The program folder's Help/: one help page per language and programmer family, from
// data-src/help, and the pictures of Help/images (ProgramPictures.h).
//
// Help opens Help/ + language text 50 (HID programmers) or 69 (serial family), so the page names
// are those texts of data-src/texts/messages.txt in each language: every name a text gives must
// have its page in data-src/help, and every page there must be named by a text (notes on the
// sources, *.md, are no pages).

#include <filesystem>
#include <string>
#include <vector>

namespace ir::mkdata {

// The language texts that name the help pages.
inline constexpr int kHelpTextHid = 50;
inline constexpr int kHelpTextSerial = 69;

// The pages are read whole; larger ones are refused.
inline constexpr std::size_t kMaxHelpPageBytes = 256 * 1024;

// The help page names of the texts in messages.txt, each once, in text and language order.
// Throws DataSourceError for a name that is no plain file name.
std::vector<std::string> HelpPageNames(const std::filesystem::path& messagesFile);

// Copies the help pages from helpDir to appDir/Help and writes Help/images/Start.JPG and
// Help/images/about.jpg, each atomically, and reads each back. Throws DataSourceError for a page
// missing, unnamed, empty or too large; answers the fault of a file that could not be written or
// did not read back, empty when all is well.
std::string WriteHelpFiles(const std::filesystem::path& messagesFile, const std::filesystem::path& helpDir,
                           const std::filesystem::path& appDir);

} // namespace ir::mkdata
