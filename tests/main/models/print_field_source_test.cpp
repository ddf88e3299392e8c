/*
 * Checks how a print field name is answered from the project, the print header and the model name.
 * Supported forms include key names ("Deskey"), slot key sources ("Custom", "Shift", "Onpage"),
 * slot names ("Page"), brand, model and header lines. Each source text in the test project records
 * its own slot and key, so a wrong answer shows which entry was read. Hidden keys, slots past
 * SlotCount, key numbers outside the table and missing numbers all answer empty. A final test
 * checks that long values are cut without splitting a multi-byte character.
 */
#include "main/models/PrintFieldSource.h"

#include <gtest/gtest.h>

namespace ir::main {
namespace {

// Twenty model keys (key 7 hidden), four slots whose keys say where they sit: "s<slot>-<key>".
core::Project labelledProject(std::uint8_t splitCount) {
    // Four slots in two tabs with ten keys per grid, over a table of twenty keys in which key 7 is
    // hidden.
    core::Project p;
    p.SlotCount = 4;
    p.TabCount = 2;
    p.KeysPerGrid = 10;
    p.SplitCount = splitCount;
    for (int k = 0; k < 20; ++k) {
        core::ModelTableKey key;
        key.Name = "K" + std::to_string(k);
        key.Shown = k == 7 ? 0 : 1;
        p.Keys.push_back(key);
    }
    const char* names[] = {"TV", "DVD", "SAT", "AUX"};
    for (int d = 0; d < 4; ++d) {
        p.SlotName[d] = names[d];
        p.Brand[d] = "Brand of " + std::to_string(d);
        p.Model[d] = "Model of " + std::to_string(d);
        for (int k = 0; k < 20; ++k) {
            core::SlotKey key;
            key.Source = "s" + std::to_string(d) + "-" + std::to_string(k);
            p.SlotKeys[d].push_back(key);
        }
    }
    // A slot past the model's slot count that still holds keys must not print.
    p.SlotName[4] = "hidden";
    // Slot 4 copies slot 0's keys but lies past SlotCount, so any field that names slot 4 must
    // still answer empty.
    p.SlotKeys[4] = p.SlotKeys[0];
    return p;
}

// One row of the field table. name becomes the test's name, and splitCount feeds labelledProject.
struct FieldCase {
    const char* name;
    std::uint8_t splitCount;
    const char* field;
    const char* expected;
};

class PrintFieldTable : public ::testing::TestWithParam<FieldCase> {};

TEST_P(PrintFieldTable, AnswersTheField) {
    const FieldCase& c = GetParam();
    const core::Project project = labelledProject(c.splitCount);
    const PrintFieldSource fields(project, PrintHeader{"ACME", "1 Road", "555-1"}, "NV-DUO2");
    EXPECT_EQ(fields.value(c.field), c.expected);
}

// "Custom" is followed by the slot digit and then the key number: "Custom012" is slot 0, key 12.
// With splitCount 10, slot 0 answers only keys below 10, while slot 1 answers keys from 10 up and
// reads its entry at key minus 10, so "Custom113" gives "s1-3". A prefix such as "Company" matches
// anywhere in the field name.
INSTANTIATE_TEST_SUITE_P(
    Fields, PrintFieldTable,
    ::testing::Values(
        FieldCase{"DeskeyShown", 0, "Deskey3", "K3"}, FieldCase{"DeskeyHidden", 0, "Deskey7", ""},
        FieldCase{"DeskeyOutsideTable", 0, "Deskey20", ""}, FieldCase{"DeskeyNoNumber", 0, "Deskeyx", ""},
        FieldCase{"DeskeySignedNumber", 0, "Deskey-1", ""},
        FieldCase{"CustomSlotAndKey", 0, "Custom13", "s1-3"},
        FieldCase{"CustomTwoDigitKey", 0, "Custom012", "s0-12"},
        FieldCase{"CustomHiddenKey", 0, "Custom07", ""}, FieldCase{"CustomSlotPastCount", 0, "Custom42", ""},
        FieldCase{"CustomNoKeyNumber", 0, "Custom1", ""},
        FieldCase{"CustomSplitLowerSlot", 10, "Custom113", "s1-3"},
        FieldCase{"CustomSplitCodeSlotBeforeSplit", 10, "Custom09", "s0-9"},
        FieldCase{"CustomSplitCodeSlotPastSplit", 10, "Custom010", ""},
        FieldCase{"CustomSplitBelowSplitOnLowerSlot", 10, "Custom15", ""},
        FieldCase{"ShiftLayer", 0, "Shift12", "s1-12"}, FieldCase{"ShiftPastSlotKeys", 0, "Shift115", ""},
        FieldCase{"ShiftHiddenKey", 0, "Shift17", ""}, FieldCase{"PageName", 0, "Page2", "SAT"},
        FieldCase{"PagePastSlotCount", 0, "Page4", ""},
        FieldCase{"PageThenModelIsNoNumber", 0, "PageModel1", ""}, FieldCase{"Company", 0, "Company", "ACME"},
        FieldCase{"CompanyInsideName", 0, "theCompanyName", "ACME"},
        FieldCase{"Address", 0, "Address", "1 Road"}, FieldCase{"Contact", 0, "Contact", "555-1"},
        FieldCase{"Brand", 0, "Brand1", "Brand of 1"}, FieldCase{"ModelOfSlot", 0, "Model3", "Model of 3"},
        FieldCase{"ModelPastCount", 0, "Model9", ""}, FieldCase{"ModelName", 0, "NVSM", "NV-DUO2"},
        FieldCase{"OnPageOfItsSlot", 0, "Onpage113", "1"}, FieldCase{"OnPageHiddenKey", 0, "Onpage17", ""},
        FieldCase{"OnPageSlotPastCount", 0, "Onpage43", ""}, FieldCase{"OnPageNoKeyNumber", 0, "Onpage1", ""},
        FieldCase{"Unknown", 0, "Logo", ""}, FieldCase{"Empty", 0, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The input is one byte followed by 100 three-byte characters, 301 bytes in all. The cut stops at
// the last whole character that fits, 1 + 3 × 84 = 253 bytes, and keeps the value a prefix of the
// input.
TEST(PrintFieldSource, LongValuesAreCutAtACharacterBoundary) {
    const core::Project project = labelledProject(0);
    std::string company;
    for (int i = 0; i < 100; ++i)
        company += "\xE4\xB8\xAD"; // three bytes each: 255 is not a boundary after a lead byte
    company = "x" + company;
    const PrintFieldSource fields(project, PrintHeader{company, "", ""}, "");
    const std::string value = fields.value("Company");
    ASSERT_LE(value.size(), kMaxPrintFieldBytes);
    EXPECT_EQ(value.size(), 1u + 3u * 84u);
    EXPECT_EQ(value, company.substr(0, value.size()));
}

} // namespace
} // namespace ir::main
