/*
 * Copies the help pages into the program's Help folder and writes two drawn pictures beside them.
 * The page names come from the English and Chinese forms of the help texts kHelpTextHid and
 * kHelpTextSerial in the messages file. Every non-.md file in the help source folder must be named
 * by one of them, and every named page must exist there. All source faults throw DataSourceError
 * before anything is written. Write faults stop at the first one and are returned as a message,
 * which is empty on success.
 */
#include "HelpFiles.h"

#include "DataSourceError.h"
#include "LanguageSources.h"
#include "ProgramPictures.h"
#include "base/FileIo.h"

#include <QImage>
#include <algorithm>
#include <set>

namespace ir::mkdata {

namespace {

namespace fs = std::filesystem;

// A name the shell can open inside Help/: no folder part, no characters Windows refuses.
bool isPlainFileName(const std::string& name) {
    if (name.empty() || name.size() > 100 || name.front() == '.' || name.back() == '.' || name.back() == ' ')
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 ||
               std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
    });
}

// An error from create_directories is ignored here; a folder that cannot be made shows up as a
// failed write. The file is then read back and compared byte for byte.
std::string writeChecked(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (!base::writeFileAtomic(file, std::span<const std::uint8_t>(bytes)))
        return file.string() + ": cannot write the file";
    const auto back = base::readFileBytes(file, bytes.size() + 1);
    if (!back || *back != bytes) return file.string() + ": does not read back as written";
    return {};
}

std::string writePicture(const fs::path& file, const std::vector<std::uint8_t>& bytes, int width,
                         int height) {
    if (bytes.empty()) return file.string() + ": the picture cannot be encoded";
    QImage image;
    // The picture is decoded with Qt and its size compared, so a picture that does not decode at
    // the expected size is never written.
    if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "JPG") || image.width() != width ||
        image.height() != height)
        return file.string() + ": does not decode at its size";
    return writeChecked(file, bytes);
}

} // namespace

std::vector<std::string> HelpPageNames(const fs::path& messagesFile) {
    std::vector<std::string> names;
    // seen[0] stands for kHelpTextHid and seen[1] for kHelpTextSerial. Names are kept once each in
    // order of first appearance, so the English and Chinese forms may share one file.
    bool seen[2] = {false, false};
    for (const LanguageText& text : ReadLanguageTexts(messagesFile.string())) {
        if (text.number != kHelpTextHid && text.number != kHelpTextSerial) continue;
        seen[text.number == kHelpTextSerial] = true;
        for (const std::string& name : {text.english, text.chinese}) {
            if (!isPlainFileName(name))
                throw DataSourceError(messagesFile.string(), text.line,
                                      "a help page name is a plain file name, not '" + name + "'");
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
    }
    if (!seen[0] || !seen[1])
        throw DataSourceError(messagesFile.string(), 0, "texts 50 and 69 name the help pages");
    return names;
}

std::string WriteHelpFiles(const fs::path& messagesFile, const fs::path& helpDir, const fs::path& appDir) {
    const std::vector<std::string> names = HelpPageNames(messagesFile);

    std::error_code ec;
    std::set<std::string> sources;
    // The loop stops at the first listing error, which the line after it then reports. Subfolders
    // and .md files are not counted as pages.
    for (fs::directory_iterator it(helpDir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() != ".md")
            sources.insert(it->path().filename().string());
    if (ec) throw DataSourceError(helpDir.string(), 0, "cannot list the help pages");
    for (const std::string& source : sources)
        if (std::find(names.begin(), names.end(), source) == names.end())
            throw DataSourceError((helpDir / source).string(), 0, "no help text (50 or 69) names this page");

    std::vector<std::vector<std::uint8_t>> pages;
    for (const std::string& name : names) {
        const fs::path source = helpDir / name;
        // A name ending in ".md" is never among the sources, so it is reported as missing here.
        if (!sources.count(name))
            throw DataSourceError(source.string(), 0, "missing: a help text names this page");
        auto bytes = base::readFileBytes(source, kMaxHelpPageBytes);
        // An empty or unreadable page fails here, as does one over kMaxHelpPageBytes.
        if (!bytes || bytes->empty())
            throw DataSourceError(source.string(), 0, "a help page is a readable file of 1 byte to 256 KiB");
        pages.push_back(std::move(*bytes));
    }

    const fs::path help = appDir / "Help";
    std::string fault;
    // Writing stops at the first fault: later pages and both pictures are then left unwritten.
    for (std::size_t i = 0; i < names.size() && fault.empty(); ++i)
        fault = writeChecked(help / names[i], pages[i]);
    if (fault.empty())
        fault = writePicture(help / "images" / "Start.JPG", DrawSplashPicture(), kSplashPictureWidth,
                             kSplashPictureHeight);
    if (fault.empty())
        fault = writePicture(help / "images" / "about.jpg", DrawAboutPicture(), kAboutPictureWidth,
                             kAboutPictureHeight);
    return fault;
}

} // namespace ir::mkdata
