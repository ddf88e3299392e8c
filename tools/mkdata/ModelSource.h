#pragma once
// A remote-control model as its source file describes it (data-src/models/*.model):
//
//   [model]
//   id = 0101              model id, four hexadecimal digits (names data/Model0101.hmt too)
//   name = NV-TV1          model name (at most 19 bytes in GB18030)
//   modelType = 0          chip model type 0 .. 255; 4 and 5 carry table1 and table2
//   deviceType = 0         0 HID programmers, 1 serial family, 2 both
//   pages = TV, DVD        one page name per tab (1 .. 5 tabs, 15 bytes each)
//   splitModel = no        yes: the key table is two halves, the second the shift layer
//   splitCount = 0         non-zero: the first splitCount entries are fixed, the rest learnable
//   grid = 4 x 12          columns x rows of the key area of the picture
//   body = 34383c          body colour of the picture, six hexadecimal digits (optional)
//   table1 = 00010001 ...  model types 4 and 5: 32-bit entries of model table 1, hexadecimal
//   table2 = 0001 ...      16-bit entries of model table 2, hexadecimal
//
//   [keys]                 one row per key table entry or picture-only button, in table order:
//   # name  key-id  KeyID  place  shape  flags...
//   POWER   1       0      0,0    round  color=red
//     key-id   1 .. 254; "none" = an empty entry (key id 0xFF); "-" = a button that is no entry
//              (the shift key, or a mark that cannot be selected)
//     KeyID    the default KeyID (keyname.ini column) 0 .. 65534, or "-" for none
//     place    "col,row" or "col,row,width,height" in grid cells (fractions allowed), "-" = no
//              button (hidden keys, empty entries, the shift halves of a split model)
//     shape    rect, round, pill, up, down, left, right (arrow polygons), or "-"
//     flags    learn, hidden, macro (kind -2), special (kind -3), shift (the shift button),
//              mark (a region that cannot be selected), label=TEXT (picture text when it
//              differs from the name), color=red|green|yellow|blue|orange|teal|grey
//
//   [keyset 0]             default key set GD0 (and [keyset 1] for GD1); one row per key:
//   # key-id  name  protocol  parameters (hexadecimal, as many as the protocol has)
//   1 POWER PID0051 04 FB 08

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ir::mkdata {

enum class ButtonShape : std::uint8_t { Rect, Round, Pill, ArrowUp, ArrowDown, ArrowLeft, ArrowRight };

enum class ButtonRole : std::uint8_t {
    Key,   // a key table entry
    Shift, // the shift button: a region of its own, no entry
    Mark,  // a printed mark the user cannot select, no entry
};

// Where a button lies, in grid cells.
struct CellPlace {
    double col = 0;
    double row = 0;
    double width = 1;
    double height = 1;
};

struct KeyDesign {
    std::string name;
    std::string label; // text on the picture
    ButtonRole role = ButtonRole::Key;
    bool emptyEntry = false; // key id 0xFF
    std::uint8_t keyId = 0;
    std::int32_t defaultKeyId = -1; // -1 = none
    std::optional<CellPlace> place;
    ButtonShape shape = ButtonShape::Rect;
    bool learnable = false;
    bool hidden = false;
    std::int8_t kind = -1; // -1 ordinary, -2 macro, -3 special
    std::string color;     // empty = the ordinary key colour
    std::int32_t line = 0;
};

struct KeySetKey {
    std::uint8_t keyId = 0;
    std::string name;
    std::string protocolId;
    std::vector<std::uint32_t> params;
    std::int32_t line = 0;
};

struct KeySetDesign {
    std::int32_t group = 0; // GD number
    std::vector<KeySetKey> keys;
    std::int32_t line = 0;
};

struct ModelDesign {
    std::string file;
    std::uint16_t modelId = 0;
    std::string name;
    std::uint8_t modelType = 0;
    std::uint8_t deviceType = 0;
    std::vector<std::string> pages;
    bool splitModel = false;
    std::uint8_t splitCount = 0;
    std::int32_t gridColumns = 4;
    std::int32_t gridRows = 10;
    std::uint32_t bodyRgb = 0x34383C;
    std::vector<std::uint32_t> table1;
    std::vector<std::uint16_t> table2;
    std::vector<KeyDesign> keys; // entries and picture-only buttons, in file order
    std::vector<KeySetDesign> keySets;

    // Key table entries (role Key), in table order.
    std::vector<const KeyDesign*> entries() const;
    // As the program decides it: from splitCount when it is set, else from the entry's flag.
    bool isLearnable(std::size_t entryIndex) const;
};

// Throws DataSourceError for anything the program could not hold or that contradicts itself
// (names too long, key ids outside 1 .. 254, a place outside the grid, a split model without two
// equal halves, tables on model types other than 4 and 5, ...).
ModelDesign ReadModelSource(const std::string& text, const std::string& file);

} // namespace ir::mkdata
