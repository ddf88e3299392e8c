// The code-number entry: what each kind of text finds, the test fills, and when the slot is
// replaced or asked about.

#include "KeyGridFixture.h"
#include "core/CodeNumberForm.h"
#include "core/FactoryDb.h"
#include "core/SlotEditing.h"
#include "core/SlotQueries.h"
#include "main/models/CodeEntryResolver.h"

using namespace ir::main;
using ir::core::testing::kPower;

namespace {

// Adds a factory database and a record of every id the user-database lookup was asked for to the
// shared key-grid setup.
class CodeEntryResolverTest : public ir::main::test::KeyGridFixture {
  protected:
    void SetUp() override {
        KeyGridFixture::SetUp();
        // The keys database is read only while the factory has no code numbers yet. The tests call
        // SetUp again for every case, and this keeps later calls from reading the file again.
        if (factory.CodeNumbers.empty()) {
            ir::engine::Int32List numbers;
            ASSERT_EQ(factory.LoadKeysDatabase(numbers,
                                               std::filesystem::path(IR_APP_DIR) / "data" / "keysData.rif"),
                      ir::core::FactoryDbResult::Ok);
            factory.CodeNumbers = numbers;
        }
        // Emptied on every SetUp, so that each case sees only the ids looked up since then.
        userIds.clear();
    }
    // Each call builds a new resolver over the setup's project, library, names and factory. The
    // lambda is the user-database lookup: it records every id it gets, and only the exact id "m12"
    // yields a record. That record holds one Power key on protocol pid51 with first parameter 4,
    // and the names MyBrand, TV and MyModel.
    CodeEntryResolver resolver() {
        return CodeEntryResolver(project, library, names, factory,
                                 [this](std::string_view id, ir::core::CodeKeys& keys, std::string& brand,
                                        std::string& device, std::string& model) {
                                     userIds.emplace_back(id);
                                     if (id != "m12") return false;
                                     keys.push_back(ir::core::testing::ProtocolKey("Power", 11, pid51, 4));
                                     brand = "MyBrand";
                                     model = "MyModel";
                                     device = "TV";
                                     return true;
                                 });
    }
    // Keys of the slot holding a protocol.
    int codes(std::int32_t slot) const { return ir::core::CountSlotKeys(project, slot); }

    ir::core::FactoryDb factory;
    std::vector<std::string> userIds;
};

TEST_F(CodeEntryResolverTest, EachTextFindsItsKind) {
    // Code number 12 in the form it is displayed in, so that a number typed as shown can be
    // checked against "s12".
    const std::string shown12 = ir::core::FormatCodeNumber(12, 0);
    struct Case {
        std::string typed;
        CodeEntryKind kind;
    };
    // Blank text is Empty. The two test-fill words match in any case and with spaces around them.
    // An "s" or "S" prefix followed by a known number is Found, and a bare number is NoMatch. A
    // non-digit after the prefix is BadNumber. "m12" is Found through the user database, while
    // "M12" finds nothing there.
    const Case cases[] = {
        {"", CodeEntryKind::Empty},
        {"  ", CodeEntryKind::Empty},
        {"zuvr", CodeEntryKind::TestFill},
        {" ZUVR ", CodeEntryKind::TestFill},
        {"kxqm", CodeEntryKind::FactoryTestFill},
        {"s12", CodeEntryKind::Found},
        {"S12", CodeEntryKind::Found},
        {shown12, CodeEntryKind::Found},
        {"12", CodeEntryKind::NoMatch},
        {"S", CodeEntryKind::NoMatch},
        {"s999999", CodeEntryKind::NoMatch},
        {"s1x", CodeEntryKind::BadNumber},
        {"m12", CodeEntryKind::Found},
        {"M12", CodeEntryKind::NoMatch},
        {"Z", CodeEntryKind::NoMatch},
    };
    // A fresh resolver per case. Per the check below, only "m12" and "M12" reached the
    // user-database lookup, and in the case they were typed.
    for (const Case& c : cases)
        EXPECT_EQ(resolver().resolve(c.typed).kind, c.kind) << c.typed;
    // The record id goes to the user database as typed.
    EXPECT_EQ(userIds, (std::vector<std::string>{"m12", "M12"}));
}

TEST_F(CodeEntryResolverTest, CodeSet12LoadsItsKeysAndTexts) {
    CodeEntryResolver r = resolver();
    // Uncommitted entry of set 12 into slot 0. It changes the slot without showing red and stores
    // the code number as typed. HistoryMark -1 is the value the key-grid tests take as the project
    // being marked changed.
    const CodeEntryOutcome out = r.apply(0, r.resolve("s12"), false);
    EXPECT_TRUE(out.slotChanged);
    EXPECT_FALSE(out.red);
    EXPECT_EQ(project.CodeNumber[0], "s12");
    EXPECT_GT(codes(0), 0);
    EXPECT_EQ(project.HistoryMark, -1);

    // The same set by its displayed number places the same codes.
    const auto first = project.SlotKeys[0];
    project.SlotKeys[2] = {};
    // Slot 0 is emptied first, so the comparison cannot pass on keys left over from the first
    // entry.
    ir::core::ClearSlot(project, 0, true);
    r.apply(0, r.resolve(ir::core::FormatCodeNumber(12, 0)), false);
    EXPECT_EQ(project.SlotKeys[0], first);
}

TEST_F(CodeEntryResolverTest, TheUserDatabaseRecordGivesItsNames) {
    CodeEntryResolver r = resolver();
    // The record found for "m12" sets the brand label, the slot's brand, model and device, and its
    // one key lands on Power with pid51 and parameter 4.
    const CodeEntryOutcome out = r.apply(0, r.resolve("m12"), false);
    EXPECT_EQ(out.brandLabel, "MyBrand");
    EXPECT_EQ(project.Brand[0], "MyBrand");
    EXPECT_EQ(project.Model[0], "MyModel");
    EXPECT_EQ(project.Device[0], "TV");
    EXPECT_EQ(project.SlotKeys[0][kPower].LibIndex, pid51);
    EXPECT_EQ(project.SlotKeys[0][kPower].Params[0], 4);
}

TEST_F(CodeEntryResolverTest, TestFillsFillEverySlotWhateverTheCase) {
    // Each typed word starts from a fresh setup, so one fill cannot carry over into the next.
    for (const char* typed : {"zuvr", "ZuVr", "kxqm"}) {
        SetUp();
        CodeEntryResolver r = resolver();
        // Entered into slot 1, yet the outcome reports all slots, and every slot up to SlotCount
        // is filled.
        const CodeEntryOutcome out = r.apply(1, r.resolve(typed), false);
        EXPECT_TRUE(out.allSlots) << typed;
        // The code number is stored in upper case whatever case was typed.
        const std::string upper = std::string(typed) == "kxqm" ? "KXQM" : "ZUVR";
        for (std::int32_t s = 0; s < project.SlotCount; ++s) {
            const auto slot = static_cast<std::size_t>(s);
            EXPECT_EQ(project.CodeNumber[slot], upper) << typed << s;
            EXPECT_GT(codes(s), 0) << typed << s;
            const auto& power = project.SlotKeys[slot][kPower];
            EXPECT_EQ(power.LibIndex, pid51) << typed << s;
            // In this model, Power's parameters follow the slot: Params[0] is the slot number, and
            // Params[2] is kPower + 1. Params[1] is s / 2, except that ZUVR above slot 0 gives 1.
            // For slot 1, "kxqm" gives Params[1] = 0 and "zuvr" gives 1.
            EXPECT_EQ(power.Params[0], s) << typed << s;
            // The model has macro keys: ZUVR gives slots above 0 the matrix (row 1, column 1 here).
            const bool matrix = upper == "ZUVR" && s > 0;
            EXPECT_EQ(power.Params[1], matrix ? 1 : s / 2) << typed << s;
            EXPECT_EQ(power.Params[2], kPower + 1) << typed << s;
        }
        EXPECT_EQ(project.HistoryMark, -1);
    }
}

TEST_F(CodeEntryResolverTest, ANumberThatIsNoNumberChangesNothing) {
    // Slot 0 holds a pid51 code on Power, so any change to it would show.
    give51(0, kPower, 1);
    CodeEntryResolver r = resolver();
    // Committed or not, a bad number shows red and leaves the slot alone. Only a committed entry
    // carries an error text.
    for (bool committed : {false, true}) {
        const CodeEntryOutcome out = r.apply(0, r.resolve("s1x"), committed);
        EXPECT_TRUE(out.red);
        EXPECT_EQ(out.error.empty(), !committed);
        EXPECT_FALSE(out.slotChanged);
        EXPECT_EQ(project.SlotKeys[0][kPower].LibIndex, pid51);
    }
}

TEST_F(CodeEntryResolverTest, NoMatchEmptiesTheSlotOnlyWhenCommitted) {
    struct Case {
        const char* typed;
        bool committed;
        bool cleared;
        const char* label;
    };
    const Case cases[] = {
        {"9", false, false, "????"}, {"99999", false, false, "????"},
        {"", false, false, ""},      {"99999", true, true, "????"},
        {"", true, true, ""},
    };
    for (const Case& c : cases) {
        SetUp();
        give51(0, kPower, 1);
        // The slot has a code number, so that clearing is also visible on it.
        project.CodeNumber[0] = "s12";
        CodeEntryResolver r = resolver();
        const CodeEntryOutcome out = r.apply(0, r.resolve(c.typed), c.committed);
        EXPECT_TRUE(out.red) << c.typed;
        EXPECT_EQ(out.brandLabel, c.label) << c.typed;
        EXPECT_EQ(out.slotChanged, c.cleared) << c.typed;
        EXPECT_EQ(project.SlotKeys[0][kPower].LibIndex, c.cleared ? -1 : pid51) << c.typed;
        EXPECT_EQ(project.CodeNumber[0], c.cleared ? "" : "s12") << c.typed;
    }
}

TEST_F(CodeEntryResolverTest, HandEditedCodesAreAskedAboutBeforeTheyGo) {
    struct Case {
        std::int32_t editedSlot; // -1 none
        std::int32_t entrySlot;
        const char* typed;
        bool committed;
        bool asks;
    };
    // A question comes only when a hand-edited slot would be replaced. Set 12 in slot 0 asks only
    // when slot 0 itself is edited. A test fill asks when any slot is edited, since it fills every
    // slot. An unmatched "99" asks only when committed, the one case where it clears the slot. A
    // bad number never asks, since it changes nothing.
    const Case cases[] = {
        {-1, 0, "s12", false, false}, {0, 0, "s12", false, true},  {2, 0, "s12", false, false},
        {2, 0, "zuvr", false, true},  {3, 0, "kxqm", false, true}, {0, 0, "99", false, false},
        {0, 0, "99", true, true},     {0, 0, "s1x", true, false},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.editedSlot >= 0) {
            give51(static_cast<std::size_t>(c.editedSlot), kPower, 1);
            // The slot gets both a code and the hand-edited state.
            project.SlotState[static_cast<std::size_t>(c.editedSlot)] = ir::core::kSlotEdited;
        }
        CodeEntryResolver r = resolver();
        EXPECT_EQ(r.needsQuestion(c.entrySlot, r.resolve(c.typed), c.committed), c.asks)
            << c.typed << c.editedSlot;
        // Once agreed, the rest of the entry goes on without asking.
        r.confirmSession();
        EXPECT_FALSE(r.needsQuestion(c.entrySlot, r.resolve(c.typed), c.committed));
        r.endSession();
        EXPECT_EQ(r.needsQuestion(c.entrySlot, r.resolve(c.typed), c.committed), c.asks);
    }
}

} // namespace
