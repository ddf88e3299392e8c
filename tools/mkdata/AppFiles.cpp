/*
 * Builds the small files of a program folder from one source document. WriteAppFiles first parses
 * and checks every section: config.ini entries over the config defaults, the print header,
 * App.info lines, and the colour items with their schemes. The colour items are round-tripped
 * through WriteColorItems and ReadColorItems. Only then are files written. Each file is written,
 * read back and compared, and the chain stops at the first file that fails. For ini files already
 * in the folder, the user's values are kept and only missing keys are added.
 */
#include "AppFiles.h"

#include "ColorItemsFile.h"
#include "DataSourceError.h"
#include "SearchPictures.h"
#include "SourceDocument.h"
#include "TextSyntax.h"
#include "base/FileIo.h"
#include "base/IniFile.h"
#include "base/TextCodec.h"
#include "core/ConfigFile.h"

#include <QImage>
#include <chrono>
#include <cstdio>

namespace ir::mkdata {

namespace {

namespace fs = std::filesystem;

// Days since 1899-12-30 of "yyyy-mm-dd hh:mm:ss".
std::optional<double> dayNumber(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    // The %c catches anything after the seconds, so exactly six conversions means the text ended
    // there. For example, "2024-01-02 03:04:05x" gives seven conversions and is refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second,
                    &tail) != 6)
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    // year_month_day::ok rejects impossible days such as 30 February, which sscanf alone would
    // accept.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    const year_month_day epoch{std::chrono::year(1899), std::chrono::month(12), std::chrono::day(30)};
    const auto days = (sys_days(date) - sys_days(epoch)).count();
    // The day count plus the fraction of the day elapsed. For example, 1900-01-01 12:00:00 gives 2
    // days after the epoch plus 43200/86400, so 2.5.
    return static_cast<double>(days) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

// Reads one [scheme NAME] section into a ColorScheme, with one colour per role in ColorRoleNames
// order.
ColorScheme readScheme(const SourceDocument& doc, const SourceSection& section) {
    ColorScheme scheme;
    // substr(7) drops the "scheme " prefix that readColorItems matched, leaving NAME.
    scheme.name = section.name.substr(7);
    // The 19-byte limit is on the name after conversion to GB encoding, not on its UTF-8 length.
    if (scheme.name.empty() || base::utf8ToGb(scheme.name).size() > 19)
        throw DataSourceError(doc.file, section.line, "a scheme name has 1 to 19 bytes");
    const auto& roles = ColorRoleNames();
    for (std::size_t i = 0; i < roles.size(); ++i) {
        const SourceEntry* entry = section.entry(roles[i]);
        if (!entry)
            throw DataSourceError(doc.file, section.line, std::string("the scheme needs ") + roles[i]);
        unsigned r = 0, g = 0, b = 0;
        char tail = 0;
        // The tail check refuses trailing text, so "1,2,3x" fails, as does any value above 255.
        if (std::sscanf(entry->value.c_str(), "%u,%u,%u%c", &r, &g, &b, &tail) != 3 || r > 255 || g > 255 ||
            b > 255)
            throw DataSourceError(doc.file, entry->line, "a colour is r,g,b with values 0 .. 255");
        scheme.colors[i] = ColorValue(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                      static_cast<std::uint8_t>(b));
    }
    // Every role was found above, so a higher entry count means there are keys that are not roles.
    if (section.entries.size() != roles.size())
        throw DataSourceError(doc.file, section.line, "a scheme holds exactly the 19 colour roles");
    return scheme;
}

// Every scheme section is read in document order. If [ColorItems] appears more than once, the last
// one is used as the header.
ColorItems readColorItems(const SourceDocument& doc) {
    ColorItems items;
    const SourceSection* header = nullptr;
    for (const SourceSection& section : doc.sections) {
        if (section.name == "ColorItems") header = &section;
        if (section.name.rfind("scheme ", 0) == 0) items.schemes.push_back(readScheme(doc, section));
    }
    if (!header) throw DataSourceError(doc.file, 0, "no [ColorItems] section");
    RequireKnownKeys(doc, *header, {"author", "owner", "made", "selected"});
    items.author = header->value("author").value_or("");
    items.owner = header->value("owner").value_or("");
    const auto made = dayNumber(header->value("made").value_or(""));
    if (!made) throw DataSourceError(doc.file, header->line, "made is a date 'yyyy-mm-dd hh:mm:ss'");
    items.madeDays = *made;
    if (base::utf8ToGb(items.author).size() > 35 || base::utf8ToGb(items.owner).size() > 17)
        throw DataSourceError(doc.file, header->line, "the author has at most 35 bytes, the owner 17");
    // A missing selected defaults to the first scheme; the value must also index an existing
    // scheme, so a document with no schemes always fails here.
    const auto selected = ParseInteger(header->value("selected").value_or("0"), 0, 65535);
    if (items.schemes.empty() || !selected || static_cast<std::size_t>(*selected) >= items.schemes.size())
        throw DataSourceError(doc.file, header->line, "selected must name one of the schemes");
    items.selected = static_cast<std::uint16_t>(*selected);
    return items;
}

const SourceSection& sectionOf(const SourceDocument& doc, std::string_view name) {
    for (const SourceSection& section : doc.sections)
        if (section.name == name) return section;
    throw DataSourceError(doc.file, 0, "no [" + std::string(name) + "] section");
}

// Answers an error text, or an empty string on success. Errors from create_directories are not
// checked here; a folder that could not be made shows up as a failed write.
std::string writeBytes(const fs::path& file, std::span<const std::uint8_t> bytes) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (!base::writeFileAtomic(file, bytes)) return file.string() + ": cannot write the file";
    // Reading up to one byte more than was written lets a longer file fail the comparison instead
    // of matching on its first bytes.
    const auto back = base::readFileBytes(file, bytes.size() + 1);
    if (!back || !std::equal(back->begin(), back->end(), bytes.begin(), bytes.end()))
        return file.string() + ": does not read back as written";
    return {};
}

// Same contract as writeBytes, but it compares the text form of the saved ini with the text form
// of the loaded copy.
std::string writeIni(const fs::path& file, const base::IniFile& ini) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (!ini.saveAs(file)) return file.string() + ": cannot write the file";
    base::IniFile back;
    if (!back.load(file) || back.toText() != ini.toText())
        return file.string() + ": does not read back as written";
    return {};
}

// Staging the program folder again keeps what its user set there: an existing file's values stay
// and only the settings it lacks are added with their defaults.
base::IniFile keepingUserValues(const fs::path& file, const base::IniFile& defaults) {
    std::error_code ec;
    base::IniFile existing;
    // A missing or unreadable file gets the defaults as they are.
    if (!fs::is_regular_file(file, ec) || !existing.load(file)) return defaults;
    for (const std::string& section : defaults.sectionNames())
        for (const std::string& key : defaults.keyNames(section))
            if (!existing.valueExists(section, key))
                existing.writeString(section, key, defaults.value(section, key).value_or(""));
    return existing;
}

// Before writing, checks that the drawn picture encoded at all, fits within limit bytes and
// decodes at exactly width by height.
std::string writePicture(const fs::path& file, const std::vector<std::uint8_t>& bytes, int width, int height,
                         std::size_t limit) {
    if (bytes.empty()) return file.string() + ": the picture cannot be encoded";
    if (bytes.size() > limit) return file.string() + ": larger than the program reads";
    QImage image;
    if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size())) || image.width() != width ||
        image.height() != height)
        return file.string() + ": does not decode at its size";
    return writeBytes(file, bytes);
}

} // namespace

// Every DataSourceError comes from the parsing steps before the first write, so a source fault
// leaves appDir untouched.
std::string WriteAppFiles(const fs::path& sourceFile, const fs::path& appDir) {
    // The whole document is read up front. The pass below then rejects any section other than the
    // fixed names and the "scheme " sections.
    const SourceDocument doc = ReadSourceDocument(ReadSourceFile(sourceFile.string()), sourceFile.string(),
                                                  [](std::string_view) { return false; });
    for (const SourceSection& section : doc.sections)
        if (section.name != "config.ini" && section.name != "print.ini" && section.name != "App.info" &&
            section.name != "ColorItems" && section.name.rfind("scheme ", 0) != 0)
            throw DataSourceError(doc.file, section.line, "unknown section [" + section.name + "]");

    base::IniFile config;
    // The defaults are written first, so source entries override them key by key and defaults
    // remain for the rest.
    core::WriteConfigDefaults(config);
    for (const SourceEntry& entry : sectionOf(doc, "config.ini").entries)
        if (!config.writeString(core::kConfigSection, entry.key, entry.value))
            throw DataSourceError(doc.file, entry.line, "not a setting that fits one line");

    const SourceSection& printSection = sectionOf(doc, "print.ini");
    RequireKnownKeys(doc, printSection, {"company", "address", "contact"});
    base::IniFile print;
    // A missing print key is written as an empty value, so all three keys are always present.
    for (const char* key : {"company", "address", "contact"})
        print.writeString("Print", key, printSection.value(key).value_or(""));

    std::string appInfo;
    for (const SourceEntry& entry : sectionOf(doc, "App.info").entries)
        appInfo += entry.key + "=" + entry.value + "\r\n";
    // App.info is joined as CRLF-ended Name=Value lines and stored in GB encoding.
    const std::string appInfoBytes = base::utf8ToGb(appInfo);

    const ColorItems colors = readColorItems(doc);
    const std::vector<std::uint8_t> colorBytes = WriteColorItems(colors);
    const auto colorsBack = ReadColorItems(colorBytes);
    // The colour file must read back equal to what was parsed before anything is written;
    // otherwise the error is returned as a fault, not thrown.
    if (!colorsBack || !(*colorsBack == colors)) return "Binn/ColorItems.clr: does not read back as built";

    const fs::path data = appDir / "data";
    // Each step runs only while no fault has been found, so the first failing file stops the rest
    // and its text is returned.
    std::string fault = writeIni(appDir / "config.ini", keepingUserValues(appDir / "config.ini", config));
    if (fault.empty()) fault = writeIni(data / "print.ini", keepingUserValues(data / "print.ini", print));
    if (fault.empty())
        fault = writeBytes(
            data / "App.info",
            std::span(reinterpret_cast<const std::uint8_t*>(appInfoBytes.data()), appInfoBytes.size()));
    if (fault.empty()) fault = writeBytes(appDir / "Binn" / "ColorItems.clr", colorBytes);
    if (fault.empty())
        fault = writePicture(data / "backdefault.png", DrawSearchBackground(), kSearchBackgroundWidth,
                             kSearchBackgroundHeight, kMaxSearchBackgroundBytes);
    if (fault.empty())
        fault = writePicture(data / "defaultbtn.png", DrawSearchButton(), kSearchButtonWidth,
                             kSearchButtonHeight, kMaxSearchButtonBytes);
    if (fault.empty())
        fault = writePicture(data / "irlearning.jpg", DrawLearningPicture(false), kLearningPictureWidth,
                             kLearningPictureHeight, SIZE_MAX);
    if (fault.empty())
        fault = writePicture(data / "usblearning.jpg", DrawLearningPicture(true), kLearningPictureWidth,
                             kLearningPictureHeight, SIZE_MAX);
    return fault;
}

} // namespace ir::mkdata
