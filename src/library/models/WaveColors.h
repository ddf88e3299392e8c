#pragma once
// The colour schemes of the waveform view, kept in Binn\ColorItems.clr beside the program file.
// Little-endian: a 72-byte header, then `count` entries of 100 bytes (name ShortString[19],
// 19 colours red + 256 green + 65536 blue, a flag byte, 3 reserved bytes).
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace ir::library {

inline constexpr std::size_t kColorCount = 19;
inline constexpr std::size_t kColorHeaderSize = 72;
inline constexpr std::size_t kColorEntrySize = 100;

// Roles of the 19 colours.
enum class WaveColor : std::uint8_t {
    Background = 0,
    Grid = 1,
    TimeLabel = 2,
    Level = 3,
    DurationLabel = 4,
    MarkerLines = 5,
    Title = 6,
    ProtocolText = 7,
    CodeText = 8,
    CountText = 9,
    MarkerText = 10,
    HoverLevel = 11,
    HoverLabel = 12,
    ScopeFrame = 13,
    FocusFrame = 14,
    BoxText = 15,
    FrameBox = 16,
    FieldBox = 17,
    DigitBox = 18,
};

struct ColorScheme {
    std::string name;
    std::array<std::uint32_t, kColorCount> colors{}; // 0x00BBGGRR
    std::uint8_t flag = 0;
    std::uint32_t color(WaveColor role) const { return colors[static_cast<std::size_t>(role)]; }
    static ColorScheme defaults();
};

struct ColorSchemeHeader {
    std::string author;
    double madeAt = 0; // days since 1899-12-30
    std::string owner;
    std::uint16_t count = 0;
    std::uint16_t selected = 0;
};

struct ColorSchemeFile {
    ColorSchemeHeader header;
    std::vector<ColorScheme> entries;

    // The entry at the selected index; the first entry when the index lies beyond the entries read,
    // the defaults when there is none.
    ColorScheme current() const;
    static ColorSchemeFile defaults(double now);

    // Reads the header and as many whole entries as the header counts and the data holds; false
    // when the data is shorter than the header.
    static bool parse(std::span<const std::uint8_t> bytes, ColorSchemeFile& out);
    std::vector<std::uint8_t> serialize() const; // count = entries written
};

// Where the schemes are kept, and the load-or-create of the program.
class WaveColorStore {
  public:
    enum class Source : std::uint8_t {
        Read,       // the file was read
        Created,    // it was missing and the defaults were written
        NotWritten, // it was missing and could not be written: defaults in memory only
        Damaged,    // it could not be read (shorter than its header): defaults in memory only
    };

    explicit WaveColorStore(std::filesystem::path programFolder);
    // programFolder/Binn/ColorItems.clr (the folder is not made here).
    std::filesystem::path fileName() const;

    Source load(ColorSchemeFile& out) const;
    bool save(const ColorSchemeFile& file) const;
    // load, then the selected entry.
    ColorScheme loadCurrent(Source* source = nullptr) const;

  private:
    std::filesystem::path folder_;
};

} // namespace ir::library
