/*
 * Checks the format tree and what is derived from it: loading and saving the tab-indented outline,
 * finding frames and fields by id, and the counts and flags ProtocolFormat::Prepare computes.
 * Further tests cover the symbol, digit and parameter queries, the frame sequence for a repeat
 * count, segment expansion and how copy references resolve. Trees are built with the TestFormats
 * helpers, and tests call Prepare after building or editing before reading the fields it fills.
 */
#include "TestFormats.h"
#include "engine/FormatQueries.h"
#include "engine/ProtocolFormat.h"
#include "engine/TextHelpers.h"
#include "engine/internal/FieldQueries.h"
#include "engine/internal/FormatExpansions.h"

#include <gtest/gtest.h>

namespace ir::engine {
namespace {

using test::addData;
using test::addFixed;
using test::addFrame;
using test::setSymbols;

// One vector of level:name strings lets a test compare structure and names at once.
std::vector<std::string> names(const ProtocolFormat& format) {
    std::vector<std::string> out;
    for (const FormatNode* node : format.nodesInOrder())
        out.push_back(std::to_string(node->level()) + ":" + node->name());
    return out;
}

TEST(Outline, LevelsComeFromLeadingTabsAndSpaces) {
    ProtocolFormat format;
    // Each leading tab or space adds a level, so a space and a tab make level 2. A second level-0
    // line renames the root and keeps the frames read so far. The level-3 line is dropped, and
    // Tail falls under the last frame, Frame2.
    format.LoadOutline("First\r\n\tLead\r\n\t\tLeader\r\n \t用户码\r\n \tNot a frame\r\n Frame2\r\n"
                       "\t\t\tignored level 3\r\nSecond\r\n\t\tTail\r\n");
    EXPECT_EQ(names(format), (std::vector<std::string>{"0:Second", "1:Lead", "2:Leader", "2:用户码",
                                                       "2:Not a frame", "1:Frame2", "2:Tail"}));
    EXPECT_EQ(format.NodeCount(), 7);
    EXPECT_EQ(format.root().GetChild(1)->parent(), &format.root());
    // GetChild past the last frame gives null.
    EXPECT_EQ(format.root().GetChild(2), nullptr);
}

TEST(Outline, FieldLineBeforeAnyFrameEndsTheParse) {
    ProtocolFormat format;
    // The level-2 line has no frame above it, so reading stops and the later lines are skipped.
    format.LoadOutline("P\r\n\t\tField\r\n\tFrame\r\nLater\r\n");
    EXPECT_EQ(names(format), std::vector<std::string>{"0:P"});
}

TEST(Outline, SaveWritesTabsAndCrLfAndLoadsBack) {
    ProtocolFormat format;
    test::buildNecLike(format);
    const std::string text = format.SaveOutline();
    EXPECT_EQ(text,
              "NEC\r\n\tL\r\n\t\tF1\r\n\t\t用户码\r\n\t\t数据码\r\n\t\t反码\r\n\t\tF5\r\n\tR\r\n\t\tF6\r\n");
    ProtocolFormat loaded;
    loaded.LoadOutline(text);
    EXPECT_EQ(names(loaded), names(format));
}

TEST(Outline, LoadingReplacesTheWholeTree) {
    ProtocolFormat format;
    test::buildNecLike(format);
    format.LoadOutline("X\n\tY\n"); // a bare LF ends lines too
    EXPECT_EQ(names(format), (std::vector<std::string>{"0:X", "1:Y"}));
    // The protocol record is reset as well.
    EXPECT_EQ(format.root().protocol().protocolId, "");
}

TEST(FormatTree, FindFrameTakesFirstAndFindFieldTakesLastFrame) {
    ProtocolFormat format;
    FormatNode& a = addFrame(format, 7, "A");
    FormatNode& b = addFrame(format, 7, "B");
    FormatNode& fa = addFixed(format, a, 3, "1");
    addFixed(format, a, 4, "2");
    FormatNode& fb = addFixed(format, b, 3, "5");
    // Two frames share id 7: FindFrame gives the first, A, while FindField finds field 3 in the
    // later frame, B; FormatIdIndex agrees with both.
    EXPECT_EQ(format.FindFrame(7), &a);
    EXPECT_EQ(format.FindFrame(8), nullptr);
    EXPECT_EQ(format.FindField(3), &fb);
    EXPECT_NE(format.FindField(3), &fa);
    EXPECT_EQ(format.FindField(4)->fieldData().text, "2");
    EXPECT_EQ(format.FindField(9), nullptr);
    const FormatIdIndex index(format.root());
    EXPECT_EQ(index.frame(7), &a);
    EXPECT_EQ(index.field(3), &fb);
}

TEST(FormatTree, FieldsHaveNoChildrenAndRecordsMatchLevels) {
    ProtocolFormat format;
    FormatNode& frame = addFrame(format, 1, "A");
    FormatNode& field = addFixed(format, frame, 1, "1");
    // Fields take no children, and a node's record must match its kind in both directions.
    EXPECT_EQ(format.CreateNode(field, "deeper"), nullptr);
    EXPECT_THROW(field.setRecord(FrameRecord{}), std::invalid_argument);
    EXPECT_THROW((void)frame.fieldData(), std::bad_variant_access);
}

TEST(Prepare, NecLikeFormat) {
    ProtocolFormat format;
    test::buildNecLike(format);
    format.Prepare();
    EXPECT_EQ(format.symbols, (DurationGroups{{560, -560}, {560, -1690}}));
    EXPECT_TRUE(format.startsWithMark);
    EXPECT_FALSE(format.symbolLengthsDiffer);
    EXPECT_FALSE(format.singleDurationSymbols);
    // Leader 2 + 16 x 2 + 8 x 2 + 8 x 2 + stop 2 = 68; the repeat frame 4.
    EXPECT_EQ(format.outsideCount, 68);
    EXPECT_EQ(format.repeatPeriod, 4);
    EXPECT_TRUE(format.hasRepeat);
    EXPECT_FALSE(format.framesAfterRepeat);
    EXPECT_TRUE(format.copiesAfterRepeatOnly);
    EXPECT_TRUE(format.alternativePair.empty());
    // RepeatsForLength inverts the count: 68 + 3 * 4 gives 3, while one entry more or a length
    // under 68 gives -1.
    EXPECT_EQ(format.RepeatsForLength(68 + 3 * 4), 3);
    EXPECT_EQ(format.RepeatsForLength(68 + 3 * 4 + 1), -1);
    EXPECT_EQ(format.RepeatsForLength(60), -1);
}

TEST(Prepare, MultiplierScalesSymbolsOnlyAndSaturatesOpenLengths) {
    ProtocolFormat format;
    test::buildNecLike(format);
    format.root().protocol().multiplier = 3;
    setSymbols(format, {"560,-560", "560,-x"});
    format.Prepare();
    // Multiplier 3 turns 560 into 1680, while -x becomes -kOpenLength unmultiplied.
    EXPECT_EQ(format.symbols, (DurationGroups{{1680, -1680}, {1680, -kOpenLength}}));
    EXPECT_EQ(format.outsideCount, 68); // counting uses the lists as written
}

TEST(Prepare, NothingHappensWithoutSymbolZeroOrWithTooFewNodes) {
    ProtocolFormat format;
    test::buildNecLike(format);
    // A blank symbol 0 makes Prepare do nothing, as does a format of one frame without fields.
    setSymbols(format, {" ", "560,-1690"});
    format.Prepare();
    EXPECT_TRUE(format.symbols.empty());
    EXPECT_EQ(format.outsideCount, 0);

    ProtocolFormat small;
    setSymbols(small, {"560,-560"});
    addFrame(small, 1, "only");
    small.Prepare();
    EXPECT_TRUE(small.symbols.empty());
}

TEST(Prepare, SymbolScanStopsAtBlankPastFourAndCutsAfterLastFilled) {
    ProtocolFormat format;
    test::buildNecLike(format);
    // Blanks among the first four stay as empty groups, the scan stops at the blank in fifth
    // place, and nothing after the last filled list is kept.
    setSymbols(format, {"500", "600", "", "700", "", "800"});
    format.Prepare();
    EXPECT_EQ(format.symbols, (DurationGroups{{500}, {600}, {}, {700}}));
    EXPECT_TRUE(format.singleDurationSymbols);
}

TEST(Prepare, MergedCountsAcrossDigitsFieldsAndOwnLastDigit) {
    // Symbol 0 begins and ends with a mark, so each further digit adds two entries, not three.
    struct Case {
        const char* what;
        const char* ownDigit0;
        std::uint8_t lastDigitWithSymbols;
        const char* trailer;
        std::int32_t expected;
    };
    // Each digit is 500,-500,600 or 500,-1500,600, so three digits give 3 + 2 + 2. A trailer's 700
    // merges with the last 600, adding only -800. With lastDigitWithSymbols 0, the last digit uses
    // the frame's two-entry list, its 500 merging with the previous 600: 3 + 2 + 1 = 6. With 1 the
    // count stays 7.
    const Case cases[] = {
        {"3 digits", "", 1, nullptr, 3 + 2 + 2},
        {"mark of the trailer joins the last digit", "", 1, "700,-800", 7 + 1},
        {"last digit from the frame's own list", "500,-9000", 0, nullptr, 6},
        {"own list ignored when offset 91 is 1", "500,-9000", 1, nullptr, 7},
    };
    for (const Case& c : cases) {
        ProtocolFormat format;
        setSymbols(format, {"500,-500,600", "500,-1500,600"});
        FormatNode& frame = addFrame(format, 1, "A");
        frame.frameData().digit0List = c.ownDigit0;
        frame.frameData().digit1List = "500,-9500";
        frame.frameData().lastDigitWithSymbols = c.lastDigitWithSymbols;
        addFixed(format, frame, 1, "-100");
        addData(format, frame, 2, 3);
        if (c.trailer != nullptr) addFixed(format, frame, 3, c.trailer);
        format.Prepare();
        // The leading space adds one entry.
        EXPECT_EQ(format.outsideCount, c.expected + 1) << c.what;
        EXPECT_FALSE(format.hasRepeat) << c.what;
    }
}

TEST(Prepare, RepeatSectionFollowedByFrames) {
    ProtocolFormat format;
    setSymbols(format, {"500,-500", "500,-1500"});
    FormatNode& lead = addFrame(format, 1, "L");
    addFixed(format, lead, 1, "9000,-4500");
    FormatNode& rep = addFrame(format, 2, "R", true);
    addFixed(format, rep, 2, "100,-200,300,-400");
    FormatNode& end = addFrame(format, 3, "E");
    end.frameData().sameAsId = 1; // a copy: does not clear "copies after repeat only"
    // L gives 2 entries and E, a copy of frame 1, 2 more; the repeat frame's 4 form the period,
    // not part of the outside count.
    format.Prepare();
    EXPECT_TRUE(format.hasRepeat);
    EXPECT_TRUE(format.framesAfterRepeat);
    EXPECT_TRUE(format.copiesAfterRepeatOnly);
    EXPECT_EQ(format.repeatPeriod, 4);
    EXPECT_EQ(format.outsideCount, 4);

    end.frameData().sameAsId = -1;
    // With a field and no copy reference, E is a frame of its own after the repeat section.
    addFixed(format, end, 3, "1,-1");
    format.Prepare();
    EXPECT_FALSE(format.copiesAfterRepeatOnly);
}

TEST(Prepare, AlternativePairComesFromTheLastFrameWithOwnLists) {
    ProtocolFormat format;
    setSymbols(format, {"500,-500", "500,-1500"});
    FormatNode& a = addFrame(format, 1, "A");
    a.frameData().digit0List = "300,-300";
    a.frameData().digit1List = "300,-900";
    addData(format, a, 1, 4);
    FormatNode& b = addFrame(format, 2, "B");
    addData(format, b, 2, 4);
    format.Prepare();
    // B has no lists of its own, so the pair comes from A.
    EXPECT_EQ(format.alternativePair, (DurationGroups{{300, -300}, {300, -900}}));

    b.frameData().digit0List = "300,-300";
    // B, now the last frame with own lists, has an unparsable digit 1 list, and the pair is left
    // empty instead of coming from A.
    b.frameData().digit1List = "junk";
    format.Prepare();
    EXPECT_TRUE(format.alternativePair.empty());
}

TEST(SymbolQueries, CountBaseAndBitsPerDigit) {
    struct Case {
        std::initializer_list<const char*> lists;
        std::int32_t count, base, bits;
    };
    // {1, 2, blank, 4} has three filled lists yet base 2, so the base is not SymbolCount alone.
    // Three lists give base 4, nine give 16, and with no frames base and bits are 1.
    const Case cases[] = {
        {{"1", "2"}, 2, 2, 1},
        {{"1", "2", "", "4"}, 3, 2, 1},
        {{"1", "2", "3"}, 3, 4, 2},
        {{"1", "2", "3", "4"}, 4, 4, 2},
        {{"1", "2", "3", "4", "5"}, 5, 8, 4},
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 9, 16, 4},
        {{"1"}, 1, 1, 1},
    };
    for (const Case& c : cases) {
        ProtocolFormat format;
        addFrame(format, 1, "A");
        setSymbols(format, c.lists);
        EXPECT_EQ(SymbolCount(format), c.count);
        EXPECT_EQ(GetDigitBase(format), c.base) << c.count;
        EXPECT_EQ(GetBitsPerDigit(format), c.bits) << c.count;
    }
    ProtocolFormat noFrames;
    setSymbols(noFrames, {"1", "2", "3", "4"});
    EXPECT_EQ(GetDigitBase(noFrames), 1);
    EXPECT_EQ(GetBitsPerDigit(noFrames), 1);
}

TEST(SymbolQueries, SingleDurationAndStartsWithMarkStopAtFirstBlank) {
    ProtocolFormat format;
    // Both queries read only up to the first blank, so 700 and -700 behind one are not seen.
    setSymbols(format, {"500,-500", "", "700"});
    EXPECT_FALSE(HasSingleDurationSymbol(format));
    setSymbols(format, {"500,-500", "-700"});
    EXPECT_TRUE(HasSingleDurationSymbol(format));
    EXPECT_FALSE(format.SymbolsStartWithMark());
    setSymbols(format, {"500,-500", "", "-700"});
    EXPECT_TRUE(format.SymbolsStartWithMark());
}

TEST(FormatQueries, LargestFixedDurationOfTheFirstField) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"9000,-4500", 9000}, {"560,-x", 560}, {"-x", -1}, {"1|2", -1}, {"", -1}, {"-20000,300", 20000},
    };
    for (const auto& [list, expected] : cases) {
        ProtocolFormat format;
        addFixed(format, addFrame(format, 1, "A"), 1, list);
        EXPECT_EQ(LargestFixedDuration(format.root()), expected) << list;
    }
    ProtocolFormat data;
    addData(data, addFrame(data, 1, "A"), 1, 8);
    EXPECT_EQ(LargestFixedDuration(data.root()), -1);
    EXPECT_EQ(LargestFixedDuration(ProtocolFormat().root()), -1);
}

TEST(FormatQueries, TrueParamsSkipCopiesComputedAndToggles) {
    ProtocolFormat format;
    test::buildNecLike(format);
    FormatNode& lead = *format.root().GetChild(0);
    lead.GetChild(1)->fieldData().id = 0x102; // only the low byte is listed
    FormatNode& toggle = addData(format, lead, 7, 1, "翻转码");
    toggle.fieldData().type = kFieldTypeToggle;
    FormatNode& check = addData(format, lead, 8, 4, "校验码");
    check.fieldData().type = kFieldTypeComputed;
    // userParam 0 keeps field 9 out of the list.
    addData(format, lead, 9, 4, "hidden").fieldData().userParam = 0;
    FormatNode& dangling = addData(format, lead, 10, 2, "dangling");
    dangling.fieldData().copyOfId = 99; // a reference to nothing counts as none

    // Locale 1033 gives English names. The computed and hidden fields and the copy are left out.
    // The toggle stays with toggle set, and field 10 is listed because its copy points nowhere.
    const UserParameters params = GetTrueParams(format, true, 1033);
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(params[0].fieldId, 0x02);
    EXPECT_EQ(params[0].name, "User code");
    EXPECT_EQ(params[0].digitCount, 16);
    EXPECT_EQ(params[1].name, "Data code");
    EXPECT_EQ(params[2].name, "Turn code");
    EXPECT_TRUE(params[2].toggle);
    EXPECT_EQ(params[3].fieldId, 10);
    // The count is 3 where the list holds 4.
    EXPECT_EQ(CountTrueParams(format), 3);
    // Without translation, names stay as in the tree.
    EXPECT_EQ(GetTrueParams(format, false)[0].name, "用户码");
}

TEST(FormatQueries, DigitCountsAreBounded) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"8", 8}, {" 12 ", 12}, {"-3", 0}, {"abc", 0}, {"", 0}, {"99999999999999999999999", 64}, {"65", 64},
    };
    for (const auto& [text, expected] : cases) {
        FieldRecord field;
        field.text = text;
        EXPECT_EQ(FieldDigitCount(field), expected) << text;
    }
}

TEST(FrameSequence, RepeatSectionIsCopiedAndFramesAfterItMarked) {
    ProtocolFormat format;
    const FormatNode& l = addFrame(format, 1, "L");
    const FormatNode& r1 = addFrame(format, 2, "R1", true);
    const FormatNode& r2 = addFrame(format, 3, "R2", true);
    const FormatNode& e = addFrame(format, 4, "E");

    // With 3 repeats the two repeat frames appear three times, the later rounds marked repeatCopy,
    // and E after them is marked afterRepeat.
    const FrameSequence seq = BuildFrameSequence(format, 3, false);
    const std::vector<std::tuple<const FormatNode*, bool, bool>> expected{
        {&l, false, false}, {&r1, false, false}, {&r2, false, false}, {&r1, true, false},
        {&r2, true, false}, {&r1, true, false},  {&r2, true, false},  {&e, false, true},
    };
    ASSERT_EQ(seq.size(), expected.size());
    for (std::size_t i = 0; i < seq.size(); ++i) {
        EXPECT_EQ(seq[i].frame, std::get<0>(expected[i])) << i;
        EXPECT_EQ(seq[i].repeatCopy, std::get<1>(expected[i])) << i;
        EXPECT_EQ(seq[i].afterRepeat, std::get<2>(expected[i])) << i;
    }

    // Skipping the frames after the repeat section drops E, leaving 7 entries that end with R2.
    const FrameSequence skipped = BuildFrameSequence(format, 3, true);
    ASSERT_EQ(skipped.size(), 7u);
    EXPECT_EQ(skipped.back().frame, &r2);
    EXPECT_EQ(BuildFrameSequence(format, 0, false).size(), 4u); // below 1 counts as 1
}

TEST(Segments, DataFieldsMergeFixedFieldsJoinAndAlternativesStandAlone) {
    ProtocolFormat format;
    setSymbols(format, {"500,-500", "500,-1500"});
    FormatNode& a = addFrame(format, 1, "A");
    addFixed(format, a, 1, "9000,-4500");
    addFixed(format, a, 2, "-500,560");
    addData(format, a, 3, 8);
    addData(format, a, 4, 8);
    addFixed(format, a, 5, "100,-200|300,-400");
    addFixed(format, a, 6, "-60,50");
    FormatNode& b = addFrame(format, 2, "B");
    b.frameData().digit0List = "300,-300";
    b.frameData().digit1List = "300,-900";
    addData(format, b, 7, 4);
    addData(format, b, 8, 2);
    addFixed(format, b, 9, "1,-1");

    FrameSequence seq;
    ExpandedSegments segs;
    // Fields 1 and 2 join with spaces summed, -4500 + -500 = -5000, and fields 3 and 4 merge into
    // 16 digits. The alternatives stand alone, their waveform taking the first alternative and
    // joining field 6: -200 + -60 = -260. B's data merge into 6 digits on its own lists, and its
    // fixed field is marked ownSymbols too.
    ExpandSegments(format, 1, seq, segs, false);
    ASSERT_EQ(seq.size(), 2u);
    ASSERT_EQ(segs.size(), 5u);
    EXPECT_FALSE(segs[0].data);
    EXPECT_EQ(segs[0].waveformUs, (Int32List{9000, -5000, 560}));
    EXPECT_TRUE(segs[1].data);
    EXPECT_EQ(segs[1].digitCount, 16);
    EXPECT_FALSE(segs[1].ownSymbols);
    EXPECT_EQ(segs[2].alternatives, (DurationGroups{{100, -200}, {300, -400}}));
    EXPECT_EQ(segs[2].waveformUs, (Int32List{100, -260, 50}));
    EXPECT_TRUE(segs[3].data);
    EXPECT_EQ(segs[3].digitCount, 6);
    EXPECT_TRUE(segs[3].ownSymbols);
    EXPECT_EQ(segs[4].waveformUs, (Int32List{1, -1}));
    EXPECT_TRUE(segs[4].ownSymbols);
    EXPECT_EQ(ExpansionsOf(format).segments.size(), segs.size());
}

TEST(Segments, CopiesUseTheirRangeAndCopyFramesTheirSourceFields) {
    ProtocolFormat format;
    setSymbols(format, {"500,-500", "500,-1500"});
    FormatNode& a = addFrame(format, 1, "A");
    addData(format, a, 1, 8);
    addFixed(format, a, 2, "7,-7");
    addData(format, a, 3, 1).fieldData().copyOfId = 1; // all 8 digits of field 1
    addFixed(format, a, 4, "8,-8");
    FormatNode& part = addData(format, a, 5, 1);
    part.fieldData().invertedCopyId = 1;
    part.fieldData().digitRange = "6-3";
    FormatNode& r = addFrame(format, 2, "R", true);
    r.frameData().invertedCopyId = 1;

    FrameSequence seq;
    ExpandedSegments segs;
    // Two repeats give A, R and a copy of R, and each sends A's fields.
    ExpandSegments(format, 2, seq, segs, false);
    std::vector<std::int16_t> digits;
    for (const ExpandedSegment& s : segs)
        if (s.data) digits.push_back(s.digitCount);
    // A's fields, then twice the fields of A again for the repeat frame; the trailing data of one
    // frame runs on into the next frame's first data field.
    EXPECT_EQ(digits, (std::vector<std::int16_t>{8, 8, 4 + 8, 8, 4 + 8, 8, 4}));
    EXPECT_TRUE(segs.back().afterRepeat == false);
}

TEST(References, CyclesAndDanglingReferencesResolveOneLevel) {
    ProtocolFormat format;
    setSymbols(format, {"500,-500", "500,-1500"});
    FormatNode& a = addFrame(format, 1, "A");
    // A and B copy each other, C copies a missing frame and itself, fields 10 and 11 copy each
    // other, and field 12 is its own inverted copy.
    a.frameData().sameAsId = 2;
    addFixed(format, a, 1, "100,-100");
    FormatNode& b = addFrame(format, 2, "B");
    b.frameData().sameAsId = 1;
    addFixed(format, b, 2, "200,-200,300,-300");
    FormatNode& c = addFrame(format, 3, "C");
    c.frameData().sameAsId = 99;
    c.frameData().invertedCopyId = 3; // itself
    addData(format, c, 10, 4).fieldData().copyOfId = 11;
    addData(format, c, 11, 6).fieldData().copyOfId = 10;
    addData(format, c, 12, 2).fieldData().invertedCopyId = 12;

    format.Prepare();
    // A sends B's 4 durations, B sends A's 2, C its own 6 + 4 + 2 digits of two durations each.
    EXPECT_EQ(format.outsideCount, 4 + 2 + 2 * 12);

    // Dangling and self references leave C sending its own fields and not counted as a copy.
    EXPECT_EQ(ResolveFrame(format, c).fieldsOf, &c);
    EXPECT_FALSE(ResolveFrame(format, c).isCopy);
    EXPECT_EQ(ResolveFrame(format, a).fieldsOf, &b);
    // Field 10 resolves one level to field 11 and its 6 digits, without following 11 back to 10.
    const ResolvedField r10 = ResolveField(format, *c.GetChild(0));
    EXPECT_EQ(r10.node, c.GetChild(1));
    EXPECT_EQ(r10.digitCount, 6);
    // A field that copies itself resolves to no copy.
    EXPECT_EQ(ResolveField(format, *c.GetChild(2)).copy, nullptr);

    FrameSequence seq;
    ExpandedSegments segs;
    ExpandSegments(format, 1, seq, segs, false);
    ASSERT_EQ(segs.size(), 2u);
    // A's and B's swapped durations join into one fixed segment; C's three data fields merge into
    // 12 digits.
    EXPECT_EQ(segs[0].waveformUs, (Int32List{200, -200, 300, -300, 100, -100}));
    EXPECT_EQ(segs[1].digitCount, 12);
}

} // namespace
} // namespace ir::engine
