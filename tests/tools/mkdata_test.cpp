/*
 * Tests the mkdata tool that turns protocol text into the binary protocol library and back.
 * ReadProtocolText collects one or more text files into a LibrarySource, BuildLibraryImage lays
 * that out as image bytes, ReadLibraryImage reads an image back into a LibrarySource, and
 * WriteProtocolText dumps it as text. A round trip through text must give identical bytes, and the
 * engine's loader must read what the builder wrote. A library assembled byte by byte pins the file
 * layout, and the reader's faults must name their file and line. The command tests run the tools
 * on the shipped protocol sources in a per-test temporary folder and check that every protocol
 * decodes what it encodes, and that the starter protocols send their published waveforms.
 */
#include "PublishedWave.h"
#include "base/Compression.h"
#include "base/FileIo.h"
#include "engine/DigitHelpers.h"
#include "engine/EncodeFormatWave.h"
#include "engine/FormatDecoder.h"
#include "engine/FormatQueries.h"
#include "engine/ProtocolLibrary.h"
#include "mkdata/LibraryImage.h"
#include "mkdata/MkdataCommands.h"
#include "mkdata/ProtocolTextReader.h"
#include "mkdata/ProtocolTextWriter.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ir::mkdata {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::PublishedWave;

// Every text parsed here is named "test.txt", which is why fault messages below begin with that
// name. With allowLibrary false, a [library] section is refused.
LibrarySource parse(const std::string& text, bool allowLibrary = true) {
    LibrarySource library;
    ReadProtocolText(text, "test.txt", library, allowLibrary);
    return library;
}

// A protocol that uses every kind of value: quoted texts with outer blanks and escapes, GB18030
// text, non-zero reserved bytes and directory values, alternatives, copies with digit ranges, a
// computed field, a same-as frame and an outline name that differs from the record's name.
const char* const kRichSource = R"(# comment
[library]
name = "  spaced library "
reserved0 = 01020304
reserved41 = 00000000000007
reserved56 = ff0000000000000000000000000000000000000000000001

[protocol]
outline = Rich protocol (outline only)
id = PID0100
description = 测试 protocol
carrierHz = 38000
multiplier = 2
digitOrder = msb
symbol0 = 280,-280
symbol1 = 280,-840
symbol3 = 280,-1400
chipName = "tab\tand \"quote\"\\"
reserved0 = a5
reserved383 = deadbeef
dirChipName = CHIP-1
dirNote = a note # not a comment
dirShow = 0
dirCategory = 2
dirValue1 = -7
dirValue2 = 2147483647
dirReserved196 = 00ff00ff
dirReserved209 = 01000000000000
blockPrefix = -123456

[frame]
id = 5
name = Lead
digit0 = 300,-300
digit1 = 300,-900
lastDigitWithSymbols = no
periodUs = 110000
durationSumUs = 99
reserved96 = 7f

[field]
name = 引导码
outline = Leader (9 ms)
waveform = 9000,-4500|9000,-2250

[field]
name = Addr
digits = 8
value = -5

[field]
name = Cmd
digits = 12
type = toggle
user = no
durationSumUs = -3

[field]
name = Part
digits = 4
copyOf = 2
digitRange = 7-4

[field]
name = Inv
text = 03
data = yes
invertedCopyOf = 1
digitRange = 3

[field]
name = Sum
digits = 8
type = computed
expression = (1:0+2:0) AND 255

[field]
name = Odd
text = "not a list "
type = 9

[frame]
id = 2
name = Again
sameAs = 5
repeat = yes
periodUs = 110000

[field]
name = End
waveform = 560,-x

[protocol]
id = PID0101
description = "  second  "
carrierHz = 0
digitOrder = 7
symbol0 = 100,-100

[frame]
name = ""

[field]
name = ""
digits = 1
)";

TEST(MkdataText, TextToLibraryToTextBuildsIdenticalBytes) {
    // The bytes are compared, not the texts: the dumped text spells out every key, including those
    // that kRichSource leaves to their defaults, so the text differs from the source while the
    // image must not.
    const LibrarySource first = parse(kRichSource);
    const Bytes built = BuildLibraryImage(first);
    const std::string dumped = WriteProtocolText(ReadLibraryImage(built));
    const Bytes rebuilt = BuildLibraryImage(parse(dumped));
    EXPECT_EQ(rebuilt, built);
    // Dumping is a fixed point: the rebuilt library dumps to the same text.
    EXPECT_EQ(WriteProtocolText(ReadLibraryImage(rebuilt)), dumped);

    // The engine's loader reads what the builder wrote.
    engine::ProtocolList loaded;
    ASSERT_EQ(engine::ParseProtocolLibrary(built, loaded, false), engine::LibraryLoadResult::Ok);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].chipName, "CHIP-1");
    EXPECT_EQ(loaded[0].showFlag, "0");
    EXPECT_EQ(loaded[0].category, 2);
    const engine::FormatNode& root = loaded[0].format->root();
    EXPECT_EQ(root.name(), "Rich protocol (outline only)");
    EXPECT_EQ(root.protocol().description, "测试 protocol");
    EXPECT_EQ(root.protocol().chipName, "tab\tand \"quote\"\\");
    EXPECT_EQ(root.GetChild(0)->GetChild(0)->name(), "Leader (9 ms)");
    EXPECT_EQ(root.GetChild(0)->GetChild(0)->fieldData().name, "引导码");
    EXPECT_EQ(loaded[1].format->root().protocol().description, "  second  ");
    // Left out, the outline name is the description without the blanks that would set its level.
    EXPECT_EQ(loaded[1].format->root().name(), "second  ");
}

TEST(MkdataText, DirectoryAndHeaderValuesLandAtTheirOffsets) {
    const Bytes built = BuildLibraryImage(parse(kRichSource));
    // at copies count bytes from offset in the built image. The offsets follow the layout: an
    // 80-byte header, then one 216-byte directory entry per protocol.
    const auto at = [&](std::size_t offset, std::size_t count) {
        return Bytes(built.begin() + static_cast<std::ptrdiff_t>(offset),
                     built.begin() + static_cast<std::ptrdiff_t>(offset + count));
    };
    // reserved0 = 01020304 fills header bytes 0 to 3.
    EXPECT_EQ(at(0, 4), (Bytes{1, 2, 3, 4}));
    // reserved41 is seven bytes starting at 41, so its last byte, 07, lands at 47.
    EXPECT_EQ(at(47, 1), (Bytes{7}));
    // reserved56 is 24 bytes starting at 56: its first byte ff lands at 56 and its last byte 01 at
    // 79, the header's final byte.
    EXPECT_EQ(at(56, 1), (Bytes{0xFF}));
    EXPECT_EQ(at(79, 1), (Bytes{1}));
    // dirReserved196 lands at offset 196 of the first directory entry, which begins at 80.
    EXPECT_EQ(at(80 + 196, 4), (Bytes{0, 0xFF, 0, 0xFF}));
    // dirValue1 and dirValue2 are 32-bit little-endian at entry offsets 200 and 204: -7 is F9 FF
    // FF FF and 2147483647 is FF FF FF 7F.
    EXPECT_EQ(at(80 + 200, 8), (Bytes{0xF9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
    // dirCategory = 2 lands at 208, and the first byte of dirReserved209 (01) at 209.
    EXPECT_EQ(at(80 + 208, 2), (Bytes{2, 1}));
    // -123456 before the first block, which follows the two directory entries.
    EXPECT_EQ(at(80 + 2 * 216, 4), (Bytes{0xC0, 0x1D, 0xFE, 0xFF}));
}

TEST(MkdataText, LeftOutKeysTakeTheirDefaults) {
    const LibrarySource library = parse(R"(
[protocol]
id = PID0001
description = Minimal
carrierHz = 38000
digitOrder = lsb
symbol0 = 500,-500
[frame]
name = F
[field]
name = Lead
waveform = 9000,-4500
[field]
name = D
digits = 8
[field]
name = NotD
digits = 8
invertedCopyOf = 1
[field]
name = T
digits = 1
type = toggle
[frame]
name = G
)");
    ASSERT_EQ(library.entries.size(), 1u);
    const EntrySource& entry = library.entries[0];
    // With no dirShow and no dirCategory keys, a protocol is shown ("1") and falls in the system
    // category.
    EXPECT_EQ(entry.dirShow, "1");
    EXPECT_EQ(entry.dirCategory, engine::kCategorySystem);
    const engine::FormatNode& root = entry.format->root();
    EXPECT_EQ(root.name(), "Minimal");
    EXPECT_EQ(root.protocol().multiplier, 1);
    // digitOrder = lsb is stored as 1.
    EXPECT_EQ(root.protocol().digitOrder, 1);

    const engine::FrameRecord& f = root.GetChild(0)->frameData();
    // Left out, a frame's id is its position (F is 0, G is 1), and -1 marks an absent same-as or
    // inverted-copy link.
    EXPECT_EQ(f.id, 0);
    EXPECT_EQ(f.sameAsId, -1);
    EXPECT_EQ(f.invertedCopyId, -1);
    EXPECT_EQ(f.lastDigitWithSymbols, 1);
    EXPECT_EQ(f.repeatFrame, 0);
    EXPECT_EQ(root.GetChild(1)->frameData().id, 1);

    struct Expected {
        std::int32_t id;
        std::string text;
        std::uint8_t data;
        std::uint8_t type;
        std::uint8_t user;
        std::int32_t invertedCopyOf;
    };
    // Field ids count from 0 within the frame. A waveform makes a fixed, non-data field. digits
    // makes a data field whose text is the digit count. A data field is a user parameter unless it
    // is an inverted copy (NotD has user 0). The toggle field keeps user 1.
    const Expected expected[] = {{0, "9000,-4500", 0, engine::kFieldTypeFixed, 0, -1},
                                 {1, "8", 1, engine::kFieldTypeData, 1, -1},
                                 {2, "8", 1, engine::kFieldTypeData, 0, 1},
                                 {3, "1", 1, engine::kFieldTypeToggle, 1, -1}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const engine::FormatNode& node = *root.GetChild(0)->GetChild(i);
        const engine::FieldRecord& d = node.fieldData();
        SCOPED_TRACE(d.name);
        EXPECT_EQ(node.name(), d.name);
        EXPECT_EQ(d.id, expected[i].id);
        EXPECT_EQ(d.text, expected[i].text);
        EXPECT_EQ(d.dataFlag, expected[i].data);
        EXPECT_EQ(d.type, expected[i].type);
        EXPECT_EQ(d.userParam, expected[i].user);
        EXPECT_EQ(d.copyOfId, -1);
        EXPECT_EQ(d.invertedCopyId, expected[i].invertedCopyOf);
    }
    // Only D counts: Lead is fixed, NotD copies D, and T is a toggle, so the count is 1 even
    // though T has user set.
    EXPECT_EQ(engine::CountTrueParams(*entry.format), 1);
}

// A protocol head that the error cases below extend or break.
const char* const kHead = "[protocol]\nid = PID0001\ndescription = X\ncarrierHz = 38000\ndigitOrder = lsb\n"
                          "symbol0 = 500,-500\n";
// The smallest protocol the reader accepts: the head, one frame and one field.
const std::string kSmallest = std::string(kHead) + "[frame]\nname = F\n[field]\nname = A\ndigits = 1\n";

TEST(MkdataText, FaultsNameTheirLine) {
    const std::string head = kHead;
    const std::string frame = head + "[frame]\nname = F\n";
    const struct {
        std::string text;
        std::int32_t line;
        std::string says;
    } cases[] = {
        {frame + "colour = red\n", 9, "unknown key \"colour\""},
        {head + "descripton = typo\n", 7, "unknown key"},
        {frame + "name = G\n", 9, "duplicate key \"name\" (first at line 8)"},
        {"[protocol]\nid = PID0001\ncarrierHz = 1\ndigitOrder = lsb\nsymbol0 = 1\n", 1,
         "needs \"description\""},
        {frame + "[field]\nname = ABCDEFGHIJK\ndigits = 1\n", 10,
         "11 bytes long in GB18030; it holds at most 10"},
        // Six Chinese characters are 12 bytes in GB18030, though only six characters.
        {frame + "[field]\nname = 用户码用户码\ndigits = 1\n", 10, "12 bytes long"},
        {"[protocol]\nid = PID12\n", 2, "PID and four digits"},
        {"[protocol]\nid = pid0001\n", 2, "PID and four digits"},
        {"[protocol]\nid = PID00A1\n", 2, "PID and four digits"},
        {frame + "[field]\nname = A\ndigits = 1\n" + head, 13, "PID0001 is already used at test.txt:1"},
        {head + "[field]\nname = A\ndigits = 1\n", 7, "[field] before any [frame]"},
        {"[frame]\nname = F\n", 1, "[frame] before any [protocol]"},
        {"name = F\n", 1, "before any section"},
        {"[proto]\n", 1, "unknown section [proto]"},
        {head + "carrierHz = 38000\n", 7, "duplicate key"},
        {"[protocol]\nid = PID0001\ndescription = X\ncarrierHz = 600000\n", 4, "from 0 to 500000"},
        {frame + "[field]\nname = A\ndigits = 65\n", 11, "from 1 to 64"},
        {frame + "[field]\nname = A\ndigits = eight\n", 11, "whole number"},
        {frame + "periodUs = -1\n", 9, "periodUs must be a whole number"},
        {head + "dirCategory = 3\n", 7, "from 0 to 2"},
        {head + "reserved383 = 00112\n", 7, "8 hex digits"},
        {head + "symbol1 = 500,,-500\n", 7, "durations in us"},
        {frame + "[field]\nname = A\nwaveform = 500,-500|\n", 11, "alternatives joined by |"},
        {frame + "digit0 = 1|2\n", 9, "durations in us"},
        {frame + "repeat = maybe\n", 9, "one of no, yes"},
        {frame + "[field]\nname = A\ndigits = 1\ndata = no\n", 11, "digits is for data fields"},
        {frame + "[field]\nname = A\ndigits = 1\nwaveform = 1\n", 12, "only one of"},
        {frame + "[field]\nname = A\n", 9, "needs \"digits\", \"waveform\" or \"text\""},
        {frame + "[field]\nid = 3\nname = A\ndigits = 1\n", 10, "this field's id is 0"},
        {frame + "[field]\nname = A\ndigits = 1\ncopyOf = 4\n", 12, "names field 4"},
        {frame + "[field]\nname = A\ndigits = 1\ncopyOf = 0\n", 12, "names the node itself"},
        {frame + "sameAs = 9\n[field]\nname = A\ndigits = 1\n", 9, "names frame 9"},
        {frame + "[field]\nname = A\ndigits = 1\ndigitRange = 1-2-3\n", 12, "digitRange"},
        {frame + "[field]\nname = A\ndigits = 1\ntype = computed\n", 12, "needs an expression"},
        {frame + "[field]\nname = A\ndigits = 1\nexpression = 0:0\n", 12, "only computed fields"},
        {frame + "outline = \" lead\"\n", 9, "must not start with a blank"},
        {frame + "outline = \"two\\nlines\"\n", 9, "one line"},
        {head + "[frame]\nname = \"open\n", 8, "must end in a quote"},
        {head + "[frame]\nname = \"a\\qb\"\n", 8, "unknown escape"},
        {head + "[frame]\nname = \"\\xff\"\n", 8, "not UTF-8"},
        {head, 1, "has no [frame]"},
        {head + "[frame]\nname = F\n[frame]\nid = 0\nname = G\n", 10, "frame id 0 is already used at line 7"},
        {head + "[frame]\nname = F\n", 1, "needs at least two frames and fields"},
        {head + "symbol0 = \"\"\n", 7, "duplicate key"},
        {"[protocol]\nid = PID0001\ndescription = X\ncarrierHz = 1\ndigitOrder = lsb\nsymbol0 = \" \"\n", 6,
         "symbol0 must not be blank"},
        {"[library]\n[library]\n", 2, "a second [library] section"},
        {"key without equals\n", 1, "expected \"key = value\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LibrarySource library;
        try {
            ReadProtocolText(c.text, "test.txt", library, true);
            ADD_FAILURE() << "no error";
        } catch (const ProtocolTextError& e) {
            // The line is checked both through line() and as the "test.txt:<line>: " prefix at the
            // start of the message.
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("test.txt:" + std::to_string(c.line) + ": ", 0), 0u)
                << e.what();
        }
    }
}

TEST(MkdataText, LibrarySectionOnlyWhereAllowedAndIdsUniqueAcrossFiles) {
    LibrarySource library;
    // The reader refuses a [library] section when allowLibrary is false, even before any protocol.
    EXPECT_THROW(ReadProtocolText("[library]\nname = x\n", "a.txt", library, false), ProtocolTextError);

    const std::string one = kSmallest;
    // One LibrarySource collects a.txt, b.txt and c.txt, so protocol ids are checked across files,
    // and a repeat names the file and line of the first use.
    ReadProtocolText(one, "a.txt", library, false);
    std::string lower = one;
    // kSmallest holds "PID0001" only once, so a single replace yields a distinct id.
    lower.replace(lower.find("PID0001"), 7, "PID0002");
    ReadProtocolText(lower, "b.txt", library, false);
    try {
        ReadProtocolText(one, "c.txt", library, false);
        ADD_FAILURE() << "duplicate id across files accepted";
    } catch (const ProtocolTextError& e) {
        EXPECT_EQ(e.file(), "c.txt");
        EXPECT_NE(std::string(e.what()).find("already used at a.txt:1"), std::string::npos) << e.what();
    }
}

// ---- a library written byte by byte from the file layout ----

void put(Bytes& to, std::size_t offset, std::initializer_list<std::uint8_t> bytes) {
    // put writes bytes at offset without growing the vector: each record is sized before it is
    // filled.
    std::copy(bytes.begin(), bytes.end(), to.begin() + static_cast<std::ptrdiff_t>(offset));
}

// A ShortString of ASCII text: length byte, then the characters.
void putText(Bytes& to, std::size_t offset, const std::string& text) {
    // The length byte is the text's size as one byte, so these helpers suit texts of at most 255
    // bytes.
    to[offset] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), to.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

Bytes handMadeLibrary() {
    // The outline has one CRLF-ended line per node, with a tab for each level: root, frame and
    // field. It totals 7 + 5 + 5 = 17 bytes.
    const std::string outline = "Proto\r\n\tFr\r\n\t\tA\r\n";
    Bytes root(442, 0);
    // Byte 0 of the 442-byte root record is the protocol's reserved0, dumped as "reserved0 = 5a".
    put(root, 0, {0x5A});
    // The id takes its length byte plus 7 characters, so the description " lead" starts at 9.
    putText(root, 1, "PID0042");
    putText(root, 9, " lead");
    // 0x9470 little-endian is 38000.
    put(root, 40, {0x70, 0x94, 0x00, 0x00}); // 38000 Hz
    put(root, 44, {0x02, 0x00});
    // symbol0 starts at 46 and symbol1 at 67, so each symbol slot is 21 bytes. The 16 slots run to
    // byte 381, and the chip name follows at 387.
    putText(root, 46, "500,-500");
    putText(root, 67, "500,-1500");
    put(root, 382, {0x00});
    putText(root, 387, "chip");

    Bytes frame(98, 0);
    // The frame record starts with its id, 7, as 32-bit little-endian, and the name follows at 4.
    put(frame, 0, {0x07, 0x00, 0x00, 0x00});
    putText(frame, 4, "F");
    // 0xFFFFFFFF is -1: no sameAs and no invertedCopyOf, matching the dumped frame.
    put(frame, 17, {0xFF, 0xFF, 0xFF, 0xFF});
    put(frame, 21, {0xFF, 0xFF, 0xFF, 0xFF});
    put(frame, 91, {0x01});
    // 0x0186A0 is 100000 us, the dumped periodUs.
    put(frame, 92, {0xA0, 0x86, 0x01, 0x00}); // 100000 us
    put(frame, 97, {0x01});

    Bytes field(136, 0);
    // Bytes 0 to 3 of the 136-byte field record hold its id, left at 0. The name is at 4, and the
    // digit count as text ("8") is at 15.
    putText(field, 4, "A");
    putText(field, 15, "8");
    put(field, 46, {0x01});
    // Two -1 links, dumped as copyOf = -1 and invertedCopyOf = -1.
    put(field, 47, {0xFF, 0xFF, 0xFF, 0xFF});
    put(field, 51, {0xFF, 0xFF, 0xFF, 0xFF});
    put(field, 61, {0x05});
    // The field's value, 0x2A = 42, as 8 bytes little-endian.
    put(field, 62, {0x2A, 0, 0, 0, 0, 0, 0, 0});
    put(field, 70, {0x01});

    // A block starts with the outline's length as 2 bytes (17, 0), then the outline text, then the
    // root, frame and field records back to back: 2 + 17 + 442 + 98 + 136 = 695 bytes.
    Bytes block = {static_cast<std::uint8_t>(outline.size()), 0x00};
    block.insert(block.end(), outline.begin(), outline.end());
    block.insert(block.end(), root.begin(), root.end());
    block.insert(block.end(), frame.begin(), frame.end());
    block.insert(block.end(), field.begin(), field.end());
    EXPECT_EQ(block.size(), 2u + 17 + 442 + 98 + 136);

    Bytes header(80, 0);
    put(header, 0, {0xAA, 0xBB, 0xCC, 0xDD});
    // Header bytes 4 to 7 hold the number of protocols, 1 here; DamagedImagesAreRefused raises it
    // to 9.
    put(header, 4, {0x01, 0x00, 0x00, 0x00});
    putText(header, 8, "Lib");
    // The stored total is the whole file: 80 + 216 + 4 + 695 = 995 = 0x03E3, written as E3 03
    // followed by six zero bytes.
    const std::size_t total = 80 + 216 + 4 + block.size();
    put(header, 48,
        {static_cast<std::uint8_t>(total), static_cast<std::uint8_t>(total >> 8), 0, 0, 0, 0, 0, 0});

    Bytes dir(216, 0);
    // A directory entry starts with its block's size, 695 = 0x02B7, as 2 bytes little-endian.
    put(dir, 0, {static_cast<std::uint8_t>(block.size()), static_cast<std::uint8_t>(block.size() >> 8)});
    putText(dir, 2, "CHIP");
    putText(dir, 34, "n");
    putText(dir, 163, "1");
    // dirReserved196 at 196, dirValue1 = 5 at 200, dirValue2 = -2 at 204 and dirCategory = 2 at
    // 208, matching kHandMadeText.
    put(dir, 196, {0x01, 0x02, 0x03, 0x04});
    put(dir, 200, {0x05, 0x00, 0x00, 0x00});
    put(dir, 204, {0xFE, 0xFF, 0xFF, 0xFF});
    put(dir, 208, {0x02});

    Bytes file = header;
    file.insert(file.end(), dir.begin(), dir.end());
    // The 4-byte block prefix 0x11223344, which dumps as blockPrefix = 287454020.
    for (const std::uint8_t b : {0x44, 0x33, 0x22, 0x11})
        file.push_back(b);
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

// The dump writes every key in a fixed order, including empty symbols and -1 links, so this text
// must match the dump character for character.
const char* const kHandMadeText = R"([library]
name = Lib
reserved0 = aabbccdd

[protocol]
outline = Proto
id = PID0042
description = " lead"
carrierHz = 38000
multiplier = 2
digitOrder = msb
symbol0 = 500,-500
symbol1 = 500,-1500
symbol2 = ""
symbol3 = ""
symbol4 = ""
symbol5 = ""
symbol6 = ""
symbol7 = ""
symbol8 = ""
symbol9 = ""
symbol10 = ""
symbol11 = ""
symbol12 = ""
symbol13 = ""
symbol14 = ""
symbol15 = ""
chipName = chip
reserved0 = 5a
dirChipName = CHIP
dirNote = n
dirShow = 1
dirCategory = 2
dirValue1 = 5
dirValue2 = -2
dirReserved196 = 01020304
blockPrefix = 287454020

[frame]
outline = Fr
id = 7
name = F
sameAs = -1
invertedCopyOf = -1
digit0 = ""
digit1 = ""
lastDigitWithSymbols = yes
periodUs = 100000
repeat = yes
durationSumUs = 0

[field]
outline = A
id = 0
name = A
digits = 8
data = yes
type = data
user = yes
copyOf = -1
invertedCopyOf = -1
digitRange = ""
value = 42
expression = ""
durationSumUs = 0
)";

TEST(MkdataText, HandMadeLibraryDumpsAndBuildsBack) {
    const Bytes file = handMadeLibrary();
    EXPECT_EQ(WriteProtocolText(ReadLibraryImage(file)), kHandMadeText);
    // Building the fully spelled-out text gives back the hand-laid bytes, so every key maps to
    // exactly the offset used in handMadeLibrary.
    EXPECT_EQ(BuildLibraryImage(parse(kHandMadeText)), file);
}

TEST(MkdataText, DamagedImagesAreRefused) {
    Bytes file = handMadeLibrary();
    Bytes wrongSize = file;
    // Flipping a bit of the stored total makes it disagree with the file's real length of 995.
    wrongSize[48] ^= 1;
    EXPECT_THROW(ReadLibraryImage(wrongSize), LibraryImageError);
    Bytes bigCount = file;
    // Nine protocols would need nine directory entries, more than the file holds.
    bigCount[4] = 9;
    EXPECT_THROW(ReadLibraryImage(bigCount), LibraryImageError);
    Bytes bigBlock = file;
    // A block size of 0xFFFF in the directory runs past the end of the file.
    bigBlock[80] = 0xFF;
    bigBlock[81] = 0xFF;
    EXPECT_THROW(ReadLibraryImage(bigBlock), LibraryImageError);
    // Ten bytes cannot hold even the 80-byte header.
    EXPECT_THROW(ReadLibraryImage(Bytes(10, 0)), LibraryImageError);
}

// ---- the commands and the shipped sources ----

class MkdataCommandsTest : public ::testing::Test {
  protected:
    // Each test gets a folder named after itself under the system temp folder. The folder is
    // removed first, so that leftovers from an earlier run cannot affect the result.
    void SetUp() override {
        dir_ =
            fs::temp_directory_path() /
            ("mkdata_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "src");
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write(const std::string& name, const std::string& text) {
        // The unnamed ofstream is closed at the end of the statement, so the file is complete
        // before the next call reads it.
        std::ofstream(dir_ / "src" / name) << text;
    }
    // The shipped protocol sources built into dir_ and loaded from there.
    ::testing::AssertionResult loadShippedLibrary(engine::ProtocolList& library) {
        if (RunProtocolsCommand(fs::path(IR_SOURCE_DIR) / "data-src" / "protocols", dir_, out_, err_,
                                false) != kExitOk)
            return ::testing::AssertionFailure() << err_.str();
        // The protocols command writes the library as sys02.lib directly into the output folder.
        if (engine::LoadProtocolLibrary(dir_ / "sys02.lib", library) != engine::LibraryLoadResult::Ok)
            return ::testing::AssertionFailure() << "sys02.lib does not load";
        return ::testing::AssertionSuccess();
    }

    fs::path dir_;
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(MkdataCommandsTest, ShippedSourcesBuildALibraryWhoseTextBuildsItAgain) {
    const fs::path source = fs::path(IR_SOURCE_DIR) / "data-src" / "protocols";
    ASSERT_EQ(RunProtocolsCommand(source, dir_ / "data", out_, err_, false), kExitOk) << err_.str();

    engine::ProtocolList library;
    ASSERT_EQ(engine::LoadProtocolLibrary(dir_ / "data" / "sys02.lib", library),
              engine::LibraryLoadResult::Ok);
    ASSERT_GE(library.size(), 3u);
    const auto bytes = base::readFileBytes(dir_ / "data" / "sys02.lib");
    ASSERT_TRUE(bytes);
    // sys02.lib is zlib-compressed. It is inflated, with kMaxInflatedLibrary as the size limit, so
    // that the raw image can go through the text round trip.
    const base::InflateResult inflated =
        base::inflateAll(*bytes, base::ZFormat::Zlib, engine::kMaxInflatedLibrary);
    ASSERT_TRUE(inflated.ok());
    EXPECT_EQ(BuildLibraryImage(parse(WriteProtocolText(ReadLibraryImage(inflated.data)))), inflated.data);

    // The command also writes MyProtocol.lib, which must load and hold no protocols.
    engine::ProtocolList user;
    EXPECT_EQ(engine::LoadProtocolLibrary(dir_ / "data" / "MyProtocol.lib", user),
              engine::LibraryLoadResult::Ok);
    EXPECT_TRUE(user.empty());

    // The shapes of NEC, RC5 and Sony12: NEC is a 68-duration frame then a 4-duration ditto; RC5
    // and Sony12 are one repeated frame.
    const struct {
        const char* id;
        std::int32_t parameters;
        std::int32_t outside;
        std::int32_t repeat;
    } starters[] = {{"PID0051", 3, 68, 4}, {"PID0045", 3, 0, 0}, {"PID0003", 2, 0, 26}};
    for (const auto& s : starters) {
        SCOPED_TRACE(s.id);
        const std::int32_t index = engine::FindProtocolIn(library, s.id);
        ASSERT_GE(index, 0);
        const engine::ProtocolFormat& format = *library[static_cast<std::size_t>(index)].format;
        EXPECT_EQ(engine::CountTrueParams(format), s.parameters);
        EXPECT_FALSE(format.symbols.empty());
        EXPECT_TRUE(format.hasRepeat);
        EXPECT_EQ(format.outsideCount, s.outside);
        if (s.repeat > 0) EXPECT_EQ(format.repeatPeriod, s.repeat);
    }
}

TEST_F(MkdataCommandsTest, EveryShippedProtocolDecodesWhatItEncodes) {
    engine::ProtocolList library;
    ASSERT_TRUE(loadShippedLibrary(library));
    for (engine::LibraryEntry& entry : library) {
        engine::ProtocolFormat& format = *entry.format;
        SCOPED_TRACE(format.root().protocol().protocolId);
        // The digit base and each parameter's digit count bound the values a parameter may take.
        const std::int32_t base = engine::GetDigitBase(format);
        engine::Int32List values;
        for (const engine::UserParameter& p : engine::GetTrueParams(format, false)) {
            // Values that differ per parameter and use the high digits too.
            const std::int64_t limit = std::int64_t{engine::MaxDigitValue(p.digitCount, base)} + 1;
            // For two 8-bit binary parameters, the limit is 256: 0x5A5A5A5 % 256 = 165, then
            // (0x5A5A5A5 + 37) % 256 = 202.
            values.push_back(
                static_cast<std::int32_t>((0x5A5A5A5 + 37 * std::int64_t(values.size())) % limit));
        }
        engine::FormatDecoder encoder;
        std::int32_t toggle = 0;
        engine::Int32List wave = engine::EncodeFormatWave(encoder, toggle, format, values);
        ASSERT_FALSE(wave.empty());
        // A capture ends with the last mark: the silence after it is never measured.
        if (wave.back() < 0) wave.pop_back();

        engine::FormatDecoder decoder;
        decoder.SetFormat(&format);
        engine::UserParameters found;
        ASSERT_TRUE(decoder.Decode(wave, found));
        engine::Int32List decoded;
        for (const engine::UserParameter& p : found)
            if (!p.toggle) decoded.push_back(static_cast<std::int32_t>(p.value));
        EXPECT_EQ(decoded, values);
    }
}

TEST_F(MkdataCommandsTest, StartersSendThePublishedWaveforms) {
    engine::ProtocolList library;
    ASSERT_TRUE(loadShippedLibrary(library));

    // NEC1 {38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m,(16,-4,1,^108m)*), D=4 S=251 F=8.
    PublishedWave nec({{564, -564}, {564, -1692}});
    // 9024 and -4512 are 16 and -8 units of 564. The third argument is true for lsb-first NEC and
    // Sony12 and false for RC5, which is marked msb. 0xF7 is ~8 in 8 bits.
    nec.durations({9024, -4512})
        .digits(4, 8, true)
        .digits(251, 8, true)
        .digits(8, 8, true)
        .digits(0xF7, 8, true);
    // The stop mark, then the frame padded to 108 ms; then the ditto (16, -4, 1 units) padded to
    // 108 ms again.
    nec.durations({564}).extent(108000).durations({9024, -2256, 564}).extent(108000);
    // RC5 {36k,msb,889}<1,-1|-1,1>((1,~F:1:6,T:1,D:5,F:6,^114m)*), D=5 F=35 T=0: the first
    // parameter is the field bit and T, 2 = binary 10.
    PublishedWave rc5({{889, -889}, {-889, 889}});
    // With F = 35, below 64, the bit ~F:1:6 is 1.
    rc5.durations({889})
        .digits(1, 1, false)
        .digits(0, 1, false)
        .digits(5, 5, false)
        .digits(35, 6, false)
        .extent(114000);
    // Sony12 {40k,600}<1,-1|2,-1>(4,-1,F:7,D:5,^45m)*, F=21 D=3.
    PublishedWave sony({{600, -600}, {1200, -600}});
    // 2400 and -600 are the lead's 4 and -1 units of 600.
    sony.durations({2400, -600}).digits(21, 7, true).digits(3, 5, true).extent(45000);

    const struct {
        const char* id;
        std::int32_t carrierHz;
        engine::Int32List values;
        engine::Int32List wave;
    } starters[] = {{"PID0051", 38400, {4, 251, 8}, nec.wave()},
                    {"PID0045", 36000, {2, 5, 35}, rc5.wave()},
                    {"PID0003", 40000, {21, 3}, sony.wave()}};
    for (const auto& s : starters) {
        SCOPED_TRACE(s.id);
        const std::int32_t index = engine::FindProtocolIn(library, s.id);
        ASSERT_GE(index, 0);
        engine::ProtocolFormat& format = *library[static_cast<std::size_t>(index)].format;
        // The carrier must match the published notation too: 38.4k, 36k and 40k.
        EXPECT_EQ(format.root().protocol().carrierHz, s.carrierHz);
        engine::FormatDecoder encoder;
        std::int32_t toggle = 0;
        EXPECT_EQ(engine::EncodeFormatWave(encoder, toggle, format, s.values), s.wave);
    }
}

TEST_F(MkdataCommandsTest, BadSourceStopsWithFileAndLineAndWritesNothing) {
    write("a.txt", kSmallest);
    write("b.txt", kSmallest);
    EXPECT_EQ(RunProtocolsCommand(dir_ / "src", dir_ / "data", out_, err_), kExitInput);
    EXPECT_NE(err_.str().find("b.txt:2: protocol id PID0001 is already used at"), std::string::npos)
        << err_.str();
    // A bad source stops the build before anything is written, so no earlier library is
    // half-replaced.
    EXPECT_FALSE(fs::exists(dir_ / "data" / "sys02.lib"));
}

TEST_F(MkdataCommandsTest, LibraryNameComesFromLibraryTxtAndFilesAreReadByName) {
    std::string second = kSmallest;
    second.replace(second.find("PID0001"), 7, "PID0002");
    // b.txt is written first, yet PID0001 from a.txt comes out first: files are read in name
    // order. notes.md would fail as protocol text, so only the .txt files are read.
    write("b.txt", second);
    write("a.txt", kSmallest);
    write("library.txt", "[library]\nname = Mine\n");
    write("notes.md", "[protocol]\n");
    // One-digit stand-ins send too little to decode: the round-trip check is not this test's.
    ASSERT_EQ(RunProtocolsCommand(dir_ / "src", dir_ / "data", out_, err_, false), kExitOk) << err_.str();

    const auto bytes = base::readFileBytes(dir_ / "data" / "sys02.lib");
    ASSERT_TRUE(bytes);
    const LibrarySource library =
        ReadLibraryImage(base::inflateAll(*bytes, base::ZFormat::Zlib, engine::kMaxInflatedLibrary).data);
    EXPECT_EQ(library.name, "Mine");
    ASSERT_EQ(library.entries.size(), 2u);
    EXPECT_EQ(library.entries[0].format->root().protocol().protocolId, "PID0001");
    EXPECT_EQ(library.entries[1].format->root().protocol().protocolId, "PID0002");
}

TEST_F(MkdataCommandsTest, LibrarySectionOutsideLibraryTxtAndEmptyFoldersAreInputErrors) {
    // An empty source folder and a missing one are both input errors.
    EXPECT_EQ(RunProtocolsCommand(dir_ / "src", dir_ / "data", out_, err_), kExitInput);
    EXPECT_EQ(RunProtocolsCommand(dir_ / "missing", dir_ / "data", out_, err_), kExitInput);
    write("a.txt", "[library]\nname = x\n");
    EXPECT_EQ(RunProtocolsCommand(dir_ / "src", dir_ / "data", out_, err_), kExitInput);
    EXPECT_NE(err_.str().find("a.txt:1: [library] may only appear in library.txt"), std::string::npos)
        << err_.str();
}

TEST_F(MkdataCommandsTest, DumpPrintsTheTextAndRefusesWhatIsNoLibrary) {
    // The hand-made image is compressed the way the library is stored, so that the dump command
    // can inflate and print it.
    const Bytes file = engine::DeflateProtocolLibrary(handMadeLibrary());
    ASSERT_TRUE(base::writeFileAtomic(dir_ / "hand.lib", file));
    ASSERT_EQ(RunDumpCommand(dir_ / "hand.lib", out_, err_), kExitOk) << err_.str();
    EXPECT_NE(out_.str().find(kHandMadeText), std::string::npos);
    EXPECT_EQ(err_.str(), "");

    // A missing file and a file that is not zlib data are both input errors.
    EXPECT_EQ(RunDumpCommand(dir_ / "none.lib", out_, err_), kExitInput);
    ASSERT_TRUE(base::writeFileAtomic(dir_ / "plain.lib", std::string_view("not zlib")));
    EXPECT_EQ(RunDumpCommand(dir_ / "plain.lib", out_, err_), kExitInput);
}

} // namespace
} // namespace ir::mkdata
