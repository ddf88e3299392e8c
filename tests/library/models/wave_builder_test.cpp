/*
 * Tests frame ordering and waveform building on small protocol formats made with the test helpers.
 * buildTreeFrameList turns a format tree and a repeat count into an ordered list of frames.
 * WaveBuilder::build turns the format and its Options into a WaveModel: signed durations of
 * alternating sign, plus labelled digit, field and frame segments. Numbers written in a fixed
 * field's text appear in the durations multiplied by ten. The binary symbols send digit 1 as
 * 1000,-3000 and digit 0 as 1000,-1000, and the tests read digits back by that off-time.
 */
#include "WaveFormats.h"
#include "engine/FormatDecoder.h"
#include "library/models/FormatTreeLookup.h"
#include "library/models/WaveBuilder.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace ir::library {
namespace {

using test::addData;
using test::addFixed;
using test::addFrame;

// Collects the labels of one segment kind in build order, so a test can check order and naming
// together.
std::vector<std::string> labels(const WaveModel& m, WaveModelSegment::Kind kind) {
    std::vector<std::string> out;
    for (const WaveModelSegment& s : m.segments)
        if (s.kind == kind) out.push_back(s.label);
    return out;
}

// Frames A, B (repeat flag), C, D (repeat flag), each one fixed field of its own length.
struct FlaggedFormat {
    engine::ProtocolFormat f;
    // Frames A to D get ids 1 to 4, and their fields get ids 10 to 13. Each fixed field sends ten
    // times its frame's position, so A gives 100,-100 and D gives 400,-400, and the durations
    // alone show the frame order.
    FlaggedFormat() {
        test::setBinarySymbols(f);
        const char* names[] = {"A", "B", "C", "D"};
        for (int i = 0; i < 4; ++i) {
            engine::FormatNode& fr = addFrame(f, i + 1, names[i]);
            fr.frameData().repeatFrame = (i == 1 || i == 3) ? 1 : 0;
            addFixed(f, fr, 10 + i, "F", std::to_string(10 * (i + 1)) + ",-" + std::to_string(10 * (i + 1)));
        }
    }
};

// One frame per letter; a letter followed by "*" has the repeat flag.
engine::ProtocolFormat framesFormat(const std::string& layout) {
    engine::ProtocolFormat f;
    test::setBinarySymbols(f);
    std::int32_t id = 0;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        if (layout[i] == '*') continue;
        engine::FormatNode& fr = addFrame(f, ++id, std::string(1, layout[i]));
        // Ids count letters only, skipping "*". In "AB*CD*", for example, B (id 2) and D (id 4)
        // get the flag because a "*" follows each of them.
        fr.frameData().repeatFrame = i + 1 < layout.size() && layout[i + 1] == '*' ? 1 : 0;
    }
    return f;
}

// Flagged frames are gathered into one block placed where the first flagged frame stands, and the
// block is sent once per repeat. Each repeated frame gets repeatIndex 0 to repeats-1, and each
// unflagged frame carries the repeat count. With "AB*C" and 3 repeats, B is sent three times with
// indexes 0, 1, 2, and A and C carry 3. With zero repeats the tree order is kept: "AB*CD*" gives
// ABCD, not ABDC.
TEST(FrameListTest, FlaggedFramesAreRepeatedAsOneBlockAtTheFirstFlag) {
    struct Case {
        std::string frames;
        std::uint8_t repeats;
        std::string order;
        std::vector<std::uint8_t> indexes;
    };
    const Case cases[] = {
        {"AB*C", 0, "ABC", {0, 0, 0}},
        {"AB*C", 3, "ABBBC", {3, 0, 1, 2, 3}},
        {"AB*CD*", 0, "ABCD", {0, 0, 0, 0}},
        {"AB*CD*", 1, "ABDC", {1, 0, 0, 1}},
        {"AB*CD*", 2, "ABDBDC", {2, 0, 0, 1, 1, 2}},
        {"ABC", 2, "ABC", {2, 2, 2}},
        {"A*B*", 2, "ABAB", {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const engine::ProtocolFormat f = framesFormat(c.frames);
        const FrameList list = buildTreeFrameList(f.root(), c.repeats);
        std::string order;
        std::vector<std::uint8_t> indexes;
        for (const FrameListItem& item : list) {
            order += item.frame->frameData().name;
            indexes.push_back(item.repeatIndex);
        }
        EXPECT_EQ(order, c.order) << c.frames << " " << int(c.repeats);
        EXPECT_EQ(indexes, c.indexes) << c.frames << " " << int(c.repeats);
    }
}

// Frames and fields are looked up separately by id. Id 12 is C's field, so the frame lookup finds
// nothing; id 3 is a frame, so the field lookup finds nothing.
TEST(FrameListTest, FindsFramesAndFieldsByIdInTreeOrder) {
    FlaggedFormat ff;
    EXPECT_EQ(findFrameNode(ff.f.root(), 3)->frameData().name, "C");
    EXPECT_EQ(findFieldNode(ff.f.root(), 12)->parent()->frameData().name, "C");
    EXPECT_EQ(findFrameNode(ff.f.root(), 12), nullptr);
    EXPECT_EQ(findFieldNode(ff.f.root(), 3), nullptr);
}

TEST(WaveBuilderTest, RepeatsSendTheFlaggedBlockWithFrameSegments) {
    FlaggedFormat ff;
    engine::FormatDecoder d;
    WaveBuilder b(d, ff.f);
    const WaveModel once = b.build({});
    // Sent once, the total length 2000 is the sum of the absolute durations: 2 × (100 + 200 + 300
    // + 400).
    EXPECT_EQ(once.durations, (std::vector<std::int64_t>{100, -100, 200, -200, 300, -300, 400, -400}));
    EXPECT_EQ(once.totalLength, 2000);
    WaveBuilder::Options o;
    o.repeats = 2;
    const WaveModel twice = b.build(o);
    EXPECT_EQ(twice.durations,
              (std::vector<std::int64_t>{100, -100, 200, -200, 400, -400, 200, -200, 400, -400, 300, -300}));
    EXPECT_EQ(labels(twice, WaveModelSegment::Frame),
              (std::vector<std::string>{"A", "B", "D", "B", "D", "C"}));
    // Frame segments cover their own durations and are numbered by position.
    const WaveModelSegment& fifth = twice.segments[2 * 4 + 1];
    EXPECT_EQ(fifth.kind, WaveModelSegment::Frame);
    EXPECT_EQ(fifth.number, 4);
    EXPECT_EQ(fifth.first, 8);
    EXPECT_EQ(fifth.last, 9);
}

struct RangeCase {
    std::uint8_t digitOrder;
    std::string range;
    std::vector<int> digits; // as sent
    std::vector<std::string> digitLabels;
    std::uint32_t value;
};

// Source field U holds 0xA5 in 8 digits, and frame B's field copies it restricted to a digit
// range. A range gives the same digits whichever way round it is written. Digit order 0 sends the
// highest digit first, and order 1 the lowest. For order 0, range "0-3" takes the low four bits
// 0101, so the value is 5. A range reaching digit 8 sends nothing and leaves the field empty.
TEST(WaveBuilderTest, DigitRangesOfACopyInBothOrders) {
    // 0xA5 = 1010 0101; a copy of it sends the range.
    const RangeCase cases[] = {
        {0, "", {1, 0, 1, 0, 0, 1, 0, 1}, {"D7", "D6", "D5", "D4", "D3", "D2", "D1", "D0"}, 0xA5},
        {1, "", {1, 0, 1, 0, 0, 1, 0, 1}, {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7"}, 0xA5},
        {0, "0-3", {0, 1, 0, 1}, {"D3", "D2", "D1", "D0"}, 0x5},
        {0, "3-0", {0, 1, 0, 1}, {"D3", "D2", "D1", "D0"}, 0x5},
        {1, "0-3", {1, 0, 1, 0}, {"D0", "D1", "D2", "D3"}, 0x5},
        {1, "3-0", {1, 0, 1, 0}, {"D0", "D1", "D2", "D3"}, 0x5},
        {0, "4-7", {1, 0, 1, 0}, {"D3", "D2", "D1", "D0"}, 0xA},
        {1, "5", {1}, {"D0"}, 0x1},
        {0, "4-8", {}, {}, 0}, // beyond the 8 digits: nothing is sent
    };
    for (const RangeCase& c : cases) {
        engine::ProtocolFormat f;
        test::setBinarySymbols(f);
        f.root().protocol().digitOrder = c.digitOrder;
        engine::FormatNode& a = addFrame(f, 1, "A");
        addData(f, a, 1, "U", 8, 0xA5);
        engine::FormatNode& b = addFrame(f, 2, "B");
        engine::FormatNode& copy = addFixed(f, b, 2, "C", "");
        copy.fieldData().dataFlag = 1;
        copy.fieldData().copyOfId = 1;
        copy.fieldData().digitRange = c.range;
        engine::FormatDecoder d;
        WaveBuilder builder(d, f);
        const WaveModel m = builder.build({});
        std::vector<int> sent;
        // Frame A's eight digits fill durations 0 to 15, so the copy's digits start at 16. A digit
        // counts as 1 when its off-time is -3000.
        for (std::size_t i = 16; i + 1 < m.durations.size(); i += 2)
            sent.push_back(m.durations[i + 1] == -3000 ? 1 : 0);
        EXPECT_EQ(sent, c.digits) << int(c.digitOrder) << " " << c.range;
        std::vector<std::string> dl = labels(m, WaveModelSegment::Digit);
        // The first eight digit labels belong to U in frame A and are dropped.
        dl.erase(dl.begin(), dl.begin() + 8);
        EXPECT_EQ(dl, c.digitLabels) << c.range;
        // The last segment is frame B's, so the copy's field segment is the one before it.
        const WaveModelSegment& field = m.segments[m.segments.size() - 2];
        ASSERT_EQ(field.kind, WaveModelSegment::Field);
        EXPECT_EQ(field.label, "U@S");
        EXPECT_EQ(field.value, c.value) << c.range;
        EXPECT_EQ(field.empty(), c.digits.empty());
    }
}

// With a 1000 period, the header sends 1000,-2000 and "x" fills the rest of the 10000: 10000 -
// 3000 gives 7000. "-x" gives the same fill as an off-time. In "50,-x", the 500 is spent first,
// leaving -6500. With a 200 period, the 2000 is already exceeded, so the fill is 0. Frame R
// inverts A, so it repeats A's durations with every sign flipped.
TEST(WaveBuilderTest, OpenLengthsFillTheFramePeriodAndInvertedCopiesNegate) {
    struct Case {
        std::int32_t periodUs;
        std::string fill;
        std::vector<std::int64_t> durations;
    };
    const Case cases[] = {
        {1000, "x", {1000, -2000, 7000}},
        {1000, "-x", {1000, -2000, -7000}},
        {200, "-x", {1000, -2000, 0}}, // a period already spent leaves nothing
        {1000, "50,-x", {1000, -2000, 500, -6500}},
    };
    for (const Case& c : cases) {
        engine::ProtocolFormat f;
        test::setBinarySymbols(f);
        engine::FormatNode& a = addFrame(f, 1, "A");
        a.frameData().periodUs = c.periodUs;
        addFixed(f, a, 1, "H", "100,-200");
        addFixed(f, a, 2, "T", c.fill);
        engine::FormatNode& r = addFrame(f, 2, "R");
        r.frameData().invertedCopyId = 1;
        r.frameData().periodUs = c.periodUs;
        engine::FormatDecoder d;
        const WaveModel m = WaveBuilder(d, f).build({});
        std::vector<std::int64_t> expected = c.durations;
        for (const std::int64_t v : c.durations)
            expected.push_back(-v);
        EXPECT_EQ(m.durations, expected) << c.fill;
        EXPECT_EQ(labels(m, WaveModelSegment::Frame), (std::vector<std::string>{"A", "R-RF"}));
        // durationSumUs is the sum of the absolute durations divided by ten; for the first case,
        // (1000 + 2000 + 7000) / 10 = 1000.
        std::int64_t sumUs = 0;
        for (const std::int64_t v : c.durations)
            sumUs += std::abs(v) / 10;
        EXPECT_EQ(a.frameData().durationSumUs, sumUs) << c.fill;
    }
}

// V is an inverted copy of U, and frame S is the same as A, so both the fields and their labels
// appear twice. Copies are labelled with the source name plus a suffix, and the suffix changes
// with the chinese option.
TEST(WaveBuilderTest, CopiedFieldsAndFramesAreLabelledInTheChosenLanguage) {
    engine::ProtocolFormat f;
    test::setBinarySymbols(f);
    engine::FormatNode& a = addFrame(f, 1, "A");
    addData(f, a, 1, "U", 2, 0b10);
    engine::FormatNode& inv = addFixed(f, a, 2, "V", "");
    inv.fieldData().dataFlag = 1;
    inv.fieldData().invertedCopyId = 1;
    addFrame(f, 2, "S").frameData().sameAsId = 1;
    engine::FormatDecoder d;
    WaveBuilder b(d, f);
    WaveModel m = b.build({});
    EXPECT_EQ(labels(m, WaveModelSegment::Field), (std::vector<std::string>{"U", "U@R", "U", "U@R"}));
    EXPECT_EQ(labels(m, WaveModelSegment::Frame), (std::vector<std::string>{"A", "S-SF"}));
    // U sends 1,0; its inverted copy 0,1.
    EXPECT_EQ(m.durations, (std::vector<std::int64_t>{1000, -3000, 1000, -1000, 1000, -1000, 1000, -3000,
                                                      1000, -3000, 1000, -1000, 1000, -1000, 1000, -3000}));
    // Each field's digit segments come before the field's own segment, so U sits at index 2 after
    // its two digits, and V sits at index 5.
    ASSERT_EQ(m.segments[2].label, "U");
    EXPECT_EQ(m.segments[2].value, 0b10u);
    EXPECT_EQ(m.segments[5].value, 0b01u);
    EXPECT_EQ(m.codeValueText(), "2 1 ");
    WaveBuilder::Options o;
    o.chinese = true;
    m = b.build(o);
    EXPECT_EQ(labels(m, WaveModelSegment::Field)[1], "U@反码");
    EXPECT_EQ(labels(m, WaveModelSegment::Frame)[1], "S-相同帧");
}

// R inverts every digit of A, including those of A's inverted copy. U's 10 becomes 01, and V's 01
// becomes 10.
TEST(WaveBuilderTest, AnInvertedFrameCopyInvertsTheDigitsOfItsSource) {
    engine::ProtocolFormat f;
    test::setBinarySymbols(f);
    engine::FormatNode& a = addFrame(f, 1, "A");
    addData(f, a, 1, "U", 2, 0b10);
    engine::FormatNode& inv = addFixed(f, a, 2, "V", "");
    inv.fieldData().dataFlag = 1;
    inv.fieldData().invertedCopyId = 1;
    addFrame(f, 2, "R").frameData().invertedCopyId = 1;
    engine::FormatDecoder d;
    const WaveModel m = WaveBuilder(d, f).build({});
    std::vector<std::uint32_t> values;
    for (const WaveModelSegment& s : m.segments)
        if (s.kind == WaveModelSegment::Field) values.push_back(s.value);
    // A: U = 10, its inverted copy 01; R inverts both again: 01, and the copy is sent plain: 10.
    EXPECT_EQ(values, (std::vector<std::uint32_t>{0b10, 0b01, 0b01, 0b10}));
    EXPECT_EQ(labels(m, WaveModelSegment::Frame), (std::vector<std::string>{"A", "R-RF"}));
}

// The frame's digits are X then Y, that is 1,1,1,0,1. The odd positions take list 3 (2000,-3000)
// whatever their value, while the 2nd and 4th use the binary symbols.
TEST(WaveBuilderTest, ThirdListSendsEveryOtherOne) {
    engine::ProtocolFormat f;
    test::setBinarySymbols(f);
    f.root().protocol().symbolLists[3] = "200,-300";
    engine::FormatNode& a = addFrame(f, 1, "A");
    addData(f, a, 1, "X", 1, 1);
    addData(f, a, 2, "Y", 4, 0b1101);
    engine::FormatDecoder d;
    const WaveModel m = WaveBuilder(d, f).build({});
    EXPECT_EQ(m.digitBase, 2);
    // Bits of the frame 1, 1, 1, 0, 1: the 1st, 3rd and 5th digits of the frame use list 3.
    EXPECT_EQ(m.durations,
              (std::vector<std::int64_t>{2000, -3000, 1000, -3000, 2000, -3000, 1000, -1000, 2000, -3000}));
}

// Alternatives in a fixed field are separated by "|". An index past the last one falls back to
// alternative 0, so both 3 and 99 use 10,-10, sent as 100,-100.
TEST(WaveBuilderTest, AlternativesOfAFixedFieldFollowTheIndex) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {99, 0}};
    for (const auto& [asked, used] : cases) {
        engine::ProtocolFormat f;
        test::setBinarySymbols(f);
        engine::FormatNode& a = addFrame(f, 1, "A");
        addFixed(f, a, 1, "T", "10,-10|20,-20|30,-30");
        engine::FormatDecoder d;
        WaveBuilder b(d, f);
        WaveBuilder::Options o;
        o.alternative = asked;
        const WaveModel m = b.build(o);
        EXPECT_EQ(b.alternativeUsed(), used);
        const std::int64_t us = 10 * (used + 1);
        EXPECT_EQ(m.durations, (std::vector<std::int64_t>{us * 10, -us * 10})) << asked;
    }
}

// An empty tree still gives the header texts. A root with a single frame that has no fields
// produces no segments.
TEST(WaveBuilderTest, ATreeOfTwoNodesOrFewerGivesOnlyTheHeader) {
    engine::ProtocolFormat f;
    test::setBinarySymbols(f);
    engine::FormatDecoder d;
    WaveModel m = WaveBuilder(d, f).build({});
    EXPECT_TRUE(m.durations.empty());
    EXPECT_EQ(m.levelCountText(), "0");
    EXPECT_EQ(m.protocolText(), "PID0900 Test");
    addFrame(f, 1, "A");
    m = WaveBuilder(d, f).build({});
    EXPECT_TRUE(m.segments.empty());
}

} // namespace
} // namespace ir::library
