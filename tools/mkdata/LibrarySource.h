#pragma once
// A protocol library as the readable sources describe it: the formats plus every directory and
// header value of the file, so that a library read from text and written again comes out byte
// for byte the same.

#include "engine/ProtocolFormat.h"
#include "engine/ProtocolLibrary.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ir::mkdata {

// Where a piece of a source was read, for messages.
struct SourcePlace {
    std::string file;
    std::int32_t line = 0;
};

// One library entry: its format and its directory entry.
struct EntrySource {
    std::unique_ptr<engine::ProtocolFormat> format = std::make_unique<engine::ProtocolFormat>();
    std::string dirChipName; // ShortString[31]; the protocol selector shows and searches it
    std::string dirNote;     // ShortString[128]; the program does not read it
    std::string dirShow = "1";
    std::uint8_t dirCategory = engine::kCategorySystem;
    std::int32_t dirValue1 = 0; // directory offset 200, not read by the program
    std::int32_t dirValue2 = 0; // directory offset 204, not read by the program
    std::array<std::uint8_t, 4> dirReserved196{};
    std::array<std::uint8_t, 7> dirReserved209{};
    std::int32_t blockPrefix = 0; // the Int32 before the format block
    SourcePlace place;            // the [protocol] line
};

struct LibrarySource {
    std::string name; // ShortString[32]
    std::array<std::uint8_t, 4> reserved0{};
    std::array<std::uint8_t, 7> reserved41{};
    std::array<std::uint8_t, 24> reserved56{};
    std::optional<SourcePlace> librarySection; // the [library] line once one was read
    std::vector<EntrySource> entries;
};

} // namespace ir::mkdata
