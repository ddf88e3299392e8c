// The encoder's labelled output, which the waveform view shows as it comes.
#include "TestFormats.h"
#include "engine/EncodeFormatWave.h"
#include "engine/FormatDecoder.h"
#include "engine/ProtocolFormat.h"
#include "engine/internal/FormatCodec.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ir::engine {
namespace {

using test::addData;
using test::addFixed;
using test::addFrame;
using test::setSymbols;

std::vector<const FormatNode*> everyFrame(const ProtocolFormat& format) {
    std::vector<const FormatNode*> frames;
    for (const auto& frame : format.root().children())
        frames.push_back(frame.get());
    return frames;
}

std::vector<std::string> labelsOf(const LabelledWave& wave, std::uint8_t kind) {
    std::vector<std::string> out;
    for (const LabelledSegment& s : wave.segments)
        if (s.kind == kind) out.push_back(s.label);
    return out;
}

const LabelledSegment* fieldSegment(const LabelledWave& wave, std::int32_t id) {
    for (const LabelledSegment& s : wave.segments)
        if (s.kind == WaveSegment::Field && s.number == id) return &s;
    return nullptr;
}

// Encodes with address 0x1234 and data 0x5A through EncodeLabelledWave, then builds the same code
// through the decoder's own path so that the two duration lists can be compared.
TEST(LabelledWave, NecLikeIsLabelledByFrameFieldAndDigitOverTheEncodersDurations) {
    ProtocolFormat format;
    test::buildNecLike(format);
    FormatDecoder decoder;
    decoder.SetFormat(&format);
    // The values must be set before EncodeLabelledWave runs, because the labelled wave and the
    // later BuildSegments call both read them from this decoder.
    decoder.SetValues({0x1234, 0x5A}, false);
    const LabelledWave wave = EncodeLabelledWave(decoder, format, everyFrame(format), {});

    // With one repeat, BuildSegments' raw output should be the same single pass that the labelled
    // wave holds, so the equality below can hold.
    StateOf(decoder).repeatCount = 1;
    ASSERT_TRUE(decoder.BuildSegments());
    EXPECT_EQ(wave.durationsUs, StateOf(decoder).rawOutput);
    EXPECT_EQ(wave.digitBase, 2);
    EXPECT_EQ(labelsOf(wave, WaveSegment::Frame), (std::vector<std::string>{"L", "R"}));
    // The labels come in wave order, and an unnamed field gives "". The copy field takes its
    // source's name with the "@R" suffix.
    EXPECT_EQ(labelsOf(wave, WaveSegment::Field),
              (std::vector<std::string>{"", "用户码", "数据码", "数据码@R", "", ""}));

    // One expected field: its id, its first and last duration index (both inclusive), the value it
    // sends and how many digits it has.
    struct FieldCase {
        std::int32_t id;
        std::int32_t first;
        std::int32_t last;
        std::uint32_t value;
        std::int32_t digitCount;
    };
    // Leader 2 durations, then 2 per digit.
    const FieldCase fields[] = {
        {1, 0, 1, 0, 0},      {2, 2, 33, 0x1234, 16}, {3, 34, 49, 0x5A, 8},
        {4, 50, 65, 0xA5, 8}, {5, 66, 67, 0, 0},
    };
    // Field 2 starts after the two leader durations. Its 16 digits take 32 durations, so it spans
    // 2 to 2+32-1 = 33. Field 3's 8 digits then take 34 to 49. Field 4 sends 0xA5, which is 0x5A
    // with every bit inverted, across 50 to 65.
    for (const FieldCase& c : fields) {
        const LabelledSegment* s = fieldSegment(wave, c.id);
        ASSERT_NE(s, nullptr) << c.id;
        EXPECT_EQ(s->first, c.first) << c.id;
        EXPECT_EQ(s->last, c.last) << c.id;
        EXPECT_EQ(s->value, c.value) << c.id;
        EXPECT_EQ(s->digitCount, c.digitCount) << c.id;
    }
    // The address's digits, most significant first: 0x1234 = 0001 0010 ...
    std::vector<std::string> digitLabels;
    std::vector<std::uint32_t> digits;
    for (const LabelledSegment& s : wave.segments) {
        // Field 3 starts at 34, so only field 2's sixteen digits pass this filter.
        if (s.kind != WaveSegment::Digit || s.first >= 34) continue;
        digitLabels.push_back(s.label);
        digits.push_back(s.value);
        // Each digit covers exactly one mark and one space.
        EXPECT_EQ(s.last, s.first + 1);
        EXPECT_EQ(s.digitCount, 1);
    }
    ASSERT_EQ(digitLabels.size(), 16u);
    // The digit labels count down, so the most significant digit is sent first.
    EXPECT_EQ(digitLabels.front(), "D15");
    EXPECT_EQ(digitLabels.back(), "D0");
    // The digits of 0x1234 are the bits 0001 0010 0011 0100, in that order.
    EXPECT_EQ(digits, (std::vector<std::uint32_t>{0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0}));
}

// The expected field list follows the frames in order. Frame A gives "U" and its inverted copy
// "U@R". Frame S repeats A's fields, and W, a copy of field 1, gives "U@S". Frame R repeats A's
// fields again.
TEST(LabelledWave, CopiesAreLabelledInTheChosenLanguage) {
    struct Case {
        bool chinese;
        std::vector<std::string> fields;
        std::vector<std::string> frames;
    };
    const Case cases[] = {
        {false, {"U", "U@R", "U", "U@R", "U@S", "U", "U@R"}, {"A", "S-SF", "I", "R-RF"}},
        {true, {"U", "U@反码", "U", "U@反码", "U@同码", "U", "U@反码"}, {"A", "S-相同帧", "I", "R-反码帧"}},
    };
    for (const Case& c : cases) {
        ProtocolFormat format;
        setSymbols(format, {"560,-560", "560,-1690"});
        FormatNode& a = addFrame(format, 1, "A");
        addData(format, a, 1, 2, "U");
        // Field V is labelled with the name of field 1, which it inverts, and not with its own
        // name "V".
        addData(format, a, 2, 2, "V").fieldData().invertedCopyId = 1;
        addFrame(format, 2, "S").frameData().sameAsId = 1;
        FormatNode& i = addFrame(format, 3, "I");
        addData(format, i, 3, 2, "W").fieldData().copyOfId = 1;
        // A frame that names itself as its inverted copy keeps the plain label "I", with no
        // suffix.
        i.frameData().invertedCopyId = 3; // itself: counts as none
        addFrame(format, 4, "R").frameData().invertedCopyId = 1;
        FormatDecoder decoder;
        LabelOptions options;
        options.chineseSuffixes = c.chinese;
        const LabelledWave wave = EncodeLabelledWave(decoder, format, everyFrame(format), options);
        EXPECT_EQ(labelsOf(wave, WaveSegment::Field), c.fields) << c.chinese;
        EXPECT_EQ(labelsOf(wave, WaveSegment::Frame), c.frames) << c.chinese;
    }
}

// The labelled wave keeps the whole field id, the whole name and every frame number. The decoder's
// segments keep only the low byte of the id and the first twelve characters of the name.
TEST(LabelledWave, WholeIdsPositionsAndLabelsWhereTheDeviceSegmentsKeepOneByteAndTwelve) {
    ProtocolFormat format;
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& a = addFrame(format, 1, "A");
    addData(format, a, 0x1FF, 4, "ABCDEFGHIJKLMNOP").fieldData().value = 9;
    FormatDecoder decoder;
    // Three hundred pointers to the same frame, so frame numbers run past what a byte can hold.
    const std::vector<const FormatNode*> frames(300, &*format.root().children().front());
    const LabelledWave wave = EncodeLabelledWave(decoder, format, frames, {});
    const LabelledSegment* field = fieldSegment(wave, 0x1FF);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->label, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(wave.segments.back().kind, WaveSegment::Frame);
    // Frame numbers count from zero, so the 300th frame is 299.
    EXPECT_EQ(wave.segments.back().number, 299);

    StateOf(decoder).repeatCount = 1;
    ASSERT_TRUE(decoder.BuildSegments());
    ASSERT_GE(StateOf(decoder).segments.size(), 5u);
    // The id 0x1FF keeps only its low byte, 0xFF.
    EXPECT_EQ(StateOf(decoder).segments[4].number, 0xFF);
    // The sixteen-character name is cut to its first twelve characters.
    EXPECT_EQ(StateOf(decoder).segments[4].name, "ABCDEFGHIJKL");
}

TEST(LabelledWave, AFailingCheckExpressionSendsZeroAndTheRestOfTheWave) {
    ProtocolFormat format;
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& a = addFrame(format, 1, "A");
    FormatNode& check = addData(format, a, 1, 2, "K");
    check.fieldData().expression = "(1+";
    check.fieldData().value = 3;
    addData(format, a, 2, 2, "U").fieldData().value = 1;
    addFixed(format, a, 3, "").fieldData().name = "E";
    FormatDecoder decoder;
    const LabelledWave wave = EncodeLabelledWave(decoder, format, everyFrame(format), {});
    // Field K's two digits are both 0, giving 560,-560 twice. Field U's value 1 in two digits
    // gives 0 then 1, that is 560,-560 then 560,-1690. Fixed field E adds no durations.
    EXPECT_EQ(wave.durationsUs, (Int32List{560, -560, 560, -560, 560, -560, 560, -1690}));
    ASSERT_NE(fieldSegment(wave, 1), nullptr);
    // The expression "(1+" cannot be evaluated, so field K sends 0 and not its value 3.
    EXPECT_EQ(fieldSegment(wave, 1)->value, 0u);
    EXPECT_EQ(fieldSegment(wave, 2)->value, 1u);
    // A field that sends nothing is still shown, as an empty segment.
    ASSERT_NE(fieldSegment(wave, 3), nullptr);
    // The empty segment is marked by first being greater than last.
    EXPECT_GT(fieldSegment(wave, 3)->first, fieldSegment(wave, 3)->last);
    // The decoder's own Encode reports a failure, even though the labelled wave was still built.
    EXPECT_FALSE(decoder.Encode().ok);
}

TEST(LabelledWave, AnAlternativeBeyondTheLastSendsTheFirst) {
    // Each pair is (alternative asked, alternative used by the first field). The first field has
    // three alternatives, so 3 and 99 fall back to 0.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {99, 0}};
    for (const auto& [asked, used] : cases) {
        ProtocolFormat format;
        setSymbols(format, {"560,-560", "560,-1690"});
        FormatNode& a = addFrame(format, 1, "A");
        addFixed(format, a, 1, "10,-10|20,-20|30,-30");
        addFixed(format, a, 2, "40,-40|50,-50");
        FormatDecoder decoder;
        LabelOptions options;
        options.alternative = asked;
        const LabelledWave wave = EncodeLabelledWave(decoder, format, everyFrame(format), options);
        // For example, used 2 picks "30,-30" from the first field.
        const std::int32_t first = 10 * static_cast<std::int32_t>(used + 1);
        // The second field has only two alternatives, so an asked value of 2 falls back to its
        // first one, 40.
        const std::int32_t second = asked < 2 ? 40 + 10 * static_cast<std::int32_t>(asked) : 40;
        EXPECT_EQ(wave.durationsUs, (Int32List{first, -first, second, -second})) << asked;
        // The used alternative is the last "|" field's.
        EXPECT_EQ(wave.alternativeUsed, asked < 2 ? asked : 0u) << asked;
    }
}

} // namespace
} // namespace ir::engine
