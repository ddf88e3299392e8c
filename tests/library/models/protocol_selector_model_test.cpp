/*
 * Tests ProtocolSelectorModel against a library made from EntrySpec rows. It checks which entries
 * are offered, how a trimmed, case-insensitive filter picks among them in library order, which
 * chip text each row shows, and that choose() turns the current row into a library index, keeping
 * the earlier choice when there is no row.
 */
#include "library/models/ProtocolSelectorModel.h"

#include <gtest/gtest.h>

namespace ir::library {
namespace {

struct EntrySpec {
    std::uint8_t category;
    std::string showFlag;
    std::string id, description, entryName, chip;
};

// Each spec's entryName goes to the library entry's chipName, and chip goes to the protocol
// record's chipName. The rows later show one or the other.
engine::ProtocolList makeLibrary(const std::vector<EntrySpec>& specs) {
    engine::ProtocolList list;
    for (const EntrySpec& s : specs) {
        engine::LibraryEntry& e = list.emplace_back();
        e.category = s.category;
        e.showFlag = s.showFlag;
        e.chipName = s.entryName;
        engine::ProtocolRecord& p = e.format->root().protocol();
        p.protocolId = s.id;
        p.description = s.description;
        p.chipName = s.chip;
    }
    return list;
}

// Entries 3 (category 3), 4 (flag "0") and 5 (flag "1 " with a trailing space) never appear in the
// tests' rows.
const std::vector<EntrySpec> kEntries = {
    {1, "1", "PID0051", "NEC", " uPD6121 ", "x"},
    {2, "1", "PID0045", "RC5", "SAA3010", "y"},
    {0, "1", "PID9001", "My nec copy", "user", "MYCHIP"},
    {3, "1", "PID9999", "Learned NEC", "run", ""},
    {1, "0", "PID0052", "NEC hidden", "hidden", ""},
    {1, "1 ", "PID0053", "NEC blank flag", "b", ""},
    {1, "1", "PID0006", "Sony 12", "CXP", ""},
};

TEST(ProtocolSelectorModelTest, FilterListsOfferedEntriesInLibraryOrder) {
    const engine::ProtocolList lib = makeLibrary(kEntries);
    struct Case {
        std::string filter;
        std::vector<std::int32_t> indexes;
    };
    // The filter matches id, description and the entry's name. "upd" finds entry 0 through "
    // uPD6121 " and "user" finds entry 2, but "mychip", entry 2's protocol chip, finds nothing.
    // NEC entries 4 and 5 are never offered.
    const Case cases[] = {
        {"", {0, 1, 2, 6}}, {"  ", {0, 1, 2, 6}}, {"nec", {0, 2}}, {"NEC", {0, 2}},
        {" Nec ", {0, 2}},  {"pid00", {0, 1, 6}}, {"upd", {0}},    {"saa30", {1}},
        {"user", {2}},      {"mychip", {}},       {"zzz", {}},     {"PID0045", {1}},
    };
    ProtocolSelectorModel m(lib);
    for (const Case& c : cases) {
        m.setFilter(c.filter);
        std::vector<std::int32_t> got;
        for (const ProtocolSelectorRow& r : m.rows())
            got.push_back(r.libraryIndex);
        EXPECT_EQ(got, c.indexes) << "'" << c.filter << "'";
        // After each filter the current row goes to the first row, or to -1 when the list is
        // empty.
        EXPECT_EQ(m.currentRow(), c.indexes.empty() ? -1 : 0);
    }
}

// Category-0 entry 2 shows its protocol chip "MYCHIP". System entry 0 shows its entry name trimmed
// to "uPD6121".
TEST(ProtocolSelectorModelTest, RowsShowEntryNamesOfSystemAndChipNamesOfUserEntries) {
    const engine::ProtocolList lib = makeLibrary(kEntries);
    ProtocolSelectorModel m(lib);
    ASSERT_EQ(m.rows().size(), 4u);
    EXPECT_EQ(m.rows()[0], (ProtocolSelectorRow{0, "PID0051", "NEC", "uPD6121"}));
    EXPECT_EQ(m.rows()[2], (ProtocolSelectorRow{2, "PID9001", "My nec copy", "MYCHIP"}));
}

// Row 3 of the four unfiltered rows is library entry 6. setCurrentRow(4) is past the rows and
// gives -1, and choose() then returns nothing.
TEST(ProtocolSelectorModelTest, ChoosingTakesTheCurrentRowAndNeedsOne) {
    const engine::ProtocolList lib = makeLibrary(kEntries);
    ProtocolSelectorModel m(lib);
    EXPECT_EQ(m.selectedProtocol(), -1);
    m.setCurrentRow(3);
    EXPECT_EQ(m.choose(), 6);
    EXPECT_EQ(m.selectedProtocol(), 6);
    m.setFilter("zzz");
    EXPECT_EQ(m.choose(), std::nullopt);
    EXPECT_EQ(m.selectedProtocol(), 6); // an empty list leaves the earlier choice
    m.setFilter("");
    m.setCurrentRow(4);
    EXPECT_EQ(m.currentRow(), -1);
    EXPECT_EQ(m.choose(), std::nullopt);
    ProtocolSelectorModel fresh(lib);
    fresh.setFilter("none of them");
    EXPECT_EQ(fresh.choose(), std::nullopt);
    EXPECT_EQ(fresh.selectedProtocol(), -1);
}

} // namespace
} // namespace ir::library
