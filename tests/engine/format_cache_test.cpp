// The decoder's cached analysis of a format: the same expansions as ExpandSegments for every
// repeat count, and edits to the tree taking effect without rebinding.

#include "DecoderFormats.h"
#include "TestFormats.h"
#include "engine/FormatDecoder.h"
#include "engine/internal/FormatExpansions.h"
#include "engine/internal/FormatIdIndex.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ir::engine {
namespace {

using namespace test;

// Two binary symbols: a 560 mark, then a 560 or 1690 space.
const DurationGroups kNecSymbols = {{560, -560}, {560, -1690}};

// Frame L of the NEC-like format with its stop mark, as captured (no final gap).
Int32List necFrame(std::uint8_t addr, std::uint8_t cmd, std::uint8_t inv,
                   const Int32List& header = {9000, -4500}) {
    // Header, then three bytes of 8 base-2 digits each, then the stop mark.
    return join({header,
                 digitWave(digitsOf(addr, 8, 2, true), kNecSymbols),
                 digitWave(digitsOf(cmd, 8, 2, true), kNecSymbols),
                 digitWave(digitsOf(inv, 8, 2, true), kNecSymbols),
                 {560}});
}

// A format of every kind of segment: alternatives, own digit lists, copies with a range, a copy
// frame, fixed fields whose neighbours share a sign, and zeros.
void buildMixed(ProtocolFormat& format) {
    setSymbols(format, {"500,-500", "500,-1500"});
    FormatNode& a = addFrame(format, 1, "A");
    // Fields 1 and 2 meet on two spaces, field 4 offers two alternatives, field 5 holds a zero,
    // and field 6 is digits 6 down to 3 of field 3, inverted.
    addFixed(format, a, 1, "9000,-5000");
    addFixed(format, a, 2, "-500,560");
    addData(format, a, 3, 8);
    addFixed(format, a, 4, "100,-200|300,-400");
    addFixed(format, a, 5, "-60,0,50");
    FormatNode& part = addData(format, a, 6, 1);
    part.fieldData().invertedCopyId = 3;
    part.fieldData().digitRange = "6-3";
    FormatNode& r = addFrame(format, 2, "R", true);
    r.frameData().digit0List = "300,-300";
    r.frameData().digit1List = "300,-900";
    addData(format, r, 7, 4);
    // Both repeat frames end in an open space, written -x.
    addFixed(format, r, 8, "-700,400,-x");
    FormatNode& s = addFrame(format, 3, "S", true);
    addFixed(format, s, 9, "-300,2000,-x");
    FormatNode& e = addFrame(format, 4, "E");
    e.frameData().sameAsId = 1;
}

void expectSameExpansion(const SegmentExpansion& got, const FrameSequence& sequence,
                         const ExpandedSegments& segments) {
    // The index streamed into each failure names the entry that differs; segments compare with
    // their own ==.
    ASSERT_EQ(got.sequence.size(), sequence.size());
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        EXPECT_EQ(got.sequence[i].frame, sequence[i].frame) << i;
        EXPECT_EQ(got.sequence[i].repeatCopy, sequence[i].repeatCopy) << i;
        EXPECT_EQ(got.sequence[i].afterRepeat, sequence[i].afterRepeat) << i;
    }
    EXPECT_TRUE(got.segments == segments);
}

TEST(FormatCache, ExpansionsEqualExpandSegmentsForEveryRepeatCount) {
    const std::vector<std::pair<const char*, std::function<void(ProtocolFormat&)>>> formats = {
        {"pulse distance", [](ProtocolFormat& f) { buildPulseDistance(f); }},
        {"biphase", buildBiphase},
        {"trailing frames", buildTrailingFrames},
        {"units", buildUnitsRepeat},
        {"mixed", buildMixed},
    };
    for (const auto& [name, build] : formats) {
        ProtocolFormat format;
        build(format);
        SegmentExpansion reused; // one buffer for all counts, as the decoder keeps it
        for (const bool skipAfter : {false, true}) {
            // One buffer serves counts from 0 to 64, so entries left over from a longer expansion
            // would show as a mismatch. Each count runs with and without the frames after the
            // repeat section.
            for (const std::int32_t repeats : {0, 1, 2, 3, 8, 9, 17, 64}) {
                SCOPED_TRACE(std::string(name) + ", repeats " + std::to_string(repeats) +
                             (skipAfter ? ", skip after" : ""));
                FrameSequence sequence;
                ExpandedSegments segments;
                ExpandSegments(format, repeats, sequence, segments, skipAfter);
                CachedExpand(format, repeats, skipAfter, reused);
                expectSameExpansion(reused, sequence, segments);
                // CachedExpansion may give null, so a kept expansion is compared only when one
                // exists.
                if (const SegmentExpansion* kept = CachedExpansion(format, repeats, skipAfter))
                    expectSameExpansion(*kept, sequence, segments);
            }
        }
    }
}

TEST(FormatCache, EditsTakeEffectWithoutRebinding) {
    // Each case pairs a wave that decodes only before the edit with one that decodes only after,
    // the decoder being bound once beforehand.
    struct Case {
        const char* edit;
        std::function<void(ProtocolFormat&)> apply;
        Int32List refusedAfter; // decoded before the edit
        Int32List acceptedAfter;
    };
    const auto field = [](ProtocolFormat& f, std::int32_t id) -> FieldRecord& {
        // FindField returns a const node; the record is edited in place so the decoder's bound
        // tree changes under it.
        return const_cast<FormatNode*>(f.FindField(id))->fieldData();
    };
    // Before an edit the copy field is ~0x34 = 0xCB. Pointing it at the address, or swapping the
    // ids it refers through, makes it ~0x12 = 0xED. A fixed address sends one 560,-560 pair in
    // place of its 8 digits.
    const std::vector<Case> cases = {
        {"leader text", [&](ProtocolFormat& f) { field(f, kLeaderId).text = "3000,-1500"; },
         necFrame(0x12, 0x34, 0xCB), necFrame(0x12, 0x34, 0xCB, {3000, -1500})},
        {"copy refers to another field",
         [&](ProtocolFormat& f) { field(f, kCopyId).invertedCopyId = kAddressId; },
         necFrame(0x12, 0x34, 0xCB), necFrame(0x12, 0x34, 0xED)},
        {"field becomes fixed",
         [&](ProtocolFormat& f) {
             FieldRecord& address = field(f, kAddressId);
             address.dataFlag = 0;
             address.text = "560,-560";
             f.Prepare(); // the counts of merged durations change with it
         },
         necFrame(0x12, 0x34, 0xCB),
         join({{9000, -4500, 560, -560},
               digitWave(digitsOf(0x34, 8, 2, true), kNecSymbols),
               digitWave(digitsOf(0xCB, 8, 2, true), kNecSymbols),
               {560}})},
        {"ids swapped under a reference",
         [&](ProtocolFormat& f) {
             FieldRecord& address = field(f, kAddressId);
             FieldRecord& command = field(f, kCommandId);
             address.id = kCommandId;
             command.id = kAddressId;
         },
         necFrame(0x12, 0x34, 0xCB), necFrame(0x12, 0x34, 0xED)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        ProtocolFormat format;
        buildPulseDistance(format, true);
        FormatDecoder decoder;
        decoder.SetFormat(&format);
        UserParameters params;
        ASSERT_TRUE(decoder.Decode(c.refusedAfter, params));
        ASSERT_FALSE(decoder.Decode(c.acceptedAfter, params));
        c.apply(format);
        EXPECT_FALSE(decoder.Decode(c.refusedAfter, params));
        EXPECT_TRUE(decoder.Decode(c.acceptedAfter, params));
        // The segments the format keeps are those of the edited tree.
        FrameSequence sequence;
        ExpandedSegments segments;
        // The segments the format keeps must equal a fresh single-repeat expansion of the edited
        // tree.
        const ExpandedSegments kept = ExpansionsOf(format).segments;
        ExpandSegments(format, 1, sequence, segments, false);
        EXPECT_TRUE(kept == segments);
    }
}

TEST(FormatCache, FramesAddedAfterADecodeAreExpanded) {
    ProtocolFormat format;
    buildPulseDistance(format, true);
    FormatDecoder decoder;
    decoder.SetFormat(&format);
    UserParameters params;
    const Int32List once = necFrame(1, 2, 0xFD);
    ASSERT_TRUE(decoder.Decode(once, params));
    // A frame after the repeat section: the same wave no longer has all it needs.
    FormatNode& tail = addFrame(format, 3, "T");
    addFixed(format, tail, 7, "3000,-20000");
    format.Prepare();
    EXPECT_FALSE(decoder.Decode(once, params));
    Int32List withTail = once;
    // The gap fills the rest of the frame period before the tail's 3000 mark; the tail's final
    // space is left off, as necFrame leaves off its own.
    withTail.push_back(fillGap(kNecPeriodUs, once));
    withTail.push_back(3000);
    EXPECT_TRUE(decoder.Decode(withTail, params));
    FrameSequence sequence;
    ExpandedSegments segments;
    const ExpandedSegments kept = ExpansionsOf(format).segments;
    ExpandSegments(format, 1, sequence, segments, false);
    EXPECT_TRUE(kept == segments);
}

// The format keeps the segments of the expansion each decode reads, also when something else
// wrote other segments into it between two decodes that read the same kept expansion.
TEST(FormatCache, SegmentsFollowEveryDecode) {
    ProtocolFormat format;
    buildPulseDistance(format, true);
    FormatDecoder decoder;
    decoder.SetFormat(&format);
    UserParameters params;
    const Int32List once = necFrame(1, 2, 0xFD);
    FrameSequence sequence;
    ExpandedSegments single;
    ExpandSegments(format, 1, sequence, single, false);
    ExpandedSegments twice;
    ExpandSegments(format, 2, sequence, twice, false);
    // One and two repeats expand differently, so the checks below can tell which segments are
    // kept.
    ASSERT_FALSE(single == twice);
    // Both writers replace the format's kept segments, which the assertion after each call
    // confirms.
    const std::vector<std::function<void()>> writers = {
        [&] { ExpandSegments(format, 2, sequence, twice, false); },
        [&] { format.Prepare(); },
    };
    for (std::size_t k = 0; k < writers.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(decoder.Decode(once, params));
        EXPECT_TRUE(ExpansionsOf(format).segments == single);
        writers[k]();
        ASSERT_FALSE(ExpansionsOf(format).segments == single);
        // This decode reads the same kept expansion as the first, yet must put the single-repeat
        // segments back.
        ASSERT_TRUE(decoder.Decode(once, params));
        EXPECT_TRUE(ExpansionsOf(format).segments == single);
    }
}

} // namespace
} // namespace ir::engine
