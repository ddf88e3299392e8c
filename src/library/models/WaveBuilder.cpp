#include "library/models/WaveBuilder.h"

#include "engine/internal/ExpressionError.h"
#include "engine/internal/FieldQueries.h"
#include "engine/FormatDecoder.h"
#include "engine/internal/FormatIdIndex.h"
#include "engine/ProtocolFormat.h"
#include "engine/TextHelpers.h"
#include "library/models/FormatTreeLookup.h"

#include <algorithm>
#include <array>

namespace ir::library {

using engine::FormatNode;
using engine::Int32List;

namespace {

enum class Writer : std::uint8_t { BaseN, Quaternary, Binary };

struct FrameState {
    std::int64_t periodUs = 0;
    bool ownLists = false;
    Int32List own0;
    Int32List own1;
    std::int64_t sumUs = 0;
    std::int32_t digitsBefore = 0;
};

class Run {
  public:
    Run(engine::FormatDecoder& d, engine::ProtocolFormat& f, const WaveBuilder::Options& o, WaveModel& m)
        : d_(d), format_(f), options_(o), model_(m), index_(f.root()) {
        const engine::ProtocolRecord& p = f.root().protocol();
        if (!engine::IsBlankText(p.symbolLists[4]))
            writer_ = Writer::BaseN;
        else if (!p.symbolLists[2].empty())
            writer_ = Writer::Quaternary;
        else
            writer_ = Writer::Binary;
    }

    std::uint32_t alternativeUsed = 0;

    void frame(const FormatNode& node, std::size_t position) {
        engine::FrameRecord& record = engine::FormatDecoder::Writable(node).frameData();
        const engine::ResolvedFrame source = engine::ResolveFrame(index_, node);
        FrameState state;
        state.periodUs = record.periodUs;
        if (record.lastDigitWithSymbols == 0 && !engine::IsBlankText(record.digit0List)) {
            state.own0 = engine::StrToIntList(record.digit0List, ',');
            state.own1 = engine::StrToIntList(record.digit1List, ',');
            state.ownLists = !state.own0.empty() && !state.own1.empty();
        }
        const auto first = static_cast<std::int32_t>(model_.durations.size());
        const auto& fields = source.fieldsOf->children();
        for (std::size_t k = 0; k < fields.size(); ++k)
            field(*fields[k], source.inverted, k + 1 == fields.size(), state);
        record.durationSumUs = static_cast<std::int32_t>(std::min<std::int64_t>(state.sumUs, engine::kOpenLength));
        std::string label = record.name;
        if (source.isCopy) {
            if (options_.chinese)
                label += source.inverted ? "-反码帧" : "-相同帧";
            else
                label += source.inverted ? "-RF" : "-SF";
        }
        segment(first, WaveModelSegment::Frame, static_cast<std::int32_t>(position), label, 0, 0);
    }

  private:
    void emit(std::int64_t us) {
        if (model_.durations.size() >= WaveBuilder::kMaxDurations) return;
        model_.durations.push_back(us * 10);
        model_.totalLength += (us < 0 ? -us : us) * 10;
    }

    void segment(std::int32_t first, WaveModelSegment::Kind kind, std::int32_t number, const std::string& label,
                 std::uint32_t value, std::int32_t bitCount) {
        if (model_.segments.size() >= WaveBuilder::kMaxDurations) return;
        WaveModelSegment& s = model_.segments.emplace_back();
        s.first = first;
        s.last = static_cast<std::int32_t>(model_.durations.size()) - 1;
        s.kind = kind;
        s.number = number;
        s.label = LeftChars(label, 12);
        s.value = value;
        s.bitCount = bitCount;
        s.digitBase = model_.digitBase;
    }

    std::int32_t base() const {
        switch (writer_) {
        case Writer::BaseN:
            return d_.digitBase;
        case Writer::Quaternary:
            return 4;
        case Writer::Binary:
            break;
        }
        return 2;
    }

    const Int32List* symbol(std::int32_t digit) const {
        const engine::DurationGroups& symbols = format_.symbols;
        return digit >= 0 && static_cast<std::size_t>(digit) < symbols.size() ? &symbols[digit] : nullptr;
    }

    void field(const FormatNode& node, bool frameInverted, bool lastField, FrameState& frame) {
        const engine::ResolvedField resolved = engine::ResolveField(index_, node);
        engine::FieldRecord& own = engine::FormatDecoder::Writable(node).fieldData();
        engine::FieldRecord& sent = engine::FormatDecoder::Writable(*resolved.node).fieldData();
        const bool inverted = frameInverted != resolved.inverted;
        std::string label = own.name;
        if (resolved.copy != nullptr) {
            if (options_.chinese)
                label = sent.name + (resolved.inverted ? "@反码" : "@同码");
            else
                label = sent.name + (resolved.inverted ? "@R" : "@S");
        }
        const auto first = static_cast<std::int32_t>(model_.durations.size());
        if (sent.isData()) {
            if (!engine::IsBlankText(sent.expression)) {
                try {
                    sent.value = d_.EvalField(sent);
                } catch (const engine::ExpressionError&) {
                    sent.value = 0;
                }
            }
            const std::int32_t n = engine::FieldDigitCount(sent);
            const std::uint32_t value = digits(sent, own.digitRange, resolved.copy != nullptr, n, inverted,
                                               lastField, frame);
            frame.digitsBefore += n;
            segment(first, WaveModelSegment::Field, own.id, label, value, n);
            return;
        }
        Int32List list;
        if (sent.text.find('|') != std::string::npos) {
            const engine::DurationGroups alternatives = engine::FixedFieldAlternatives(sent.text);
            if (!alternatives.empty()) {
                const std::uint32_t pick = options_.alternative < alternatives.size() ? options_.alternative : 0;
                alternativeUsed = pick;
                list = alternatives[pick];
            }
        } else {
            list = engine::StrToIntList(sent.text, ',');
        }
        std::int64_t sum = 0;
        for (const std::int32_t item : list) {
            std::int64_t v = item;
            // An open length fills the frame up to its period, never below nothing.
            const std::int64_t rest = std::max<std::int64_t>(frame.periodUs - frame.sumUs - sum, 0);
            if (item == engine::kOpenLength) v = rest;
            else if (item == engine::kOpenLengthSpace) v = -rest;
            if (inverted) v = -v;
            emit(v);
            sum += v < 0 ? -v : v;
        }
        frame.sumUs += sum;
        segment(first, WaveModelSegment::Field, own.id, label, 0, 0);
    }

    // Sends the digits of a data field; returns the digits sent read in the base.
    std::uint32_t digits(const engine::FieldRecord& data, const std::string& rangeText, bool isCopy, std::int32_t n,
                         bool inverted, bool lastField, FrameState& frame) {
        if (n <= 0) return 0;
        const std::int32_t b = base();
        if (b < 2 || b > 36) return 0;
        std::array<std::uint8_t, engine::kMaxFieldDigits> valueDigits{};
        if (writer_ == Writer::Binary) {
            const auto bits = static_cast<std::uint64_t>(data.value);
            for (std::int32_t p = 0; p < n; ++p)
                valueDigits[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>((bits >> p) & 1);
        } else {
            auto rest = static_cast<std::uint32_t>(data.value);
            for (std::size_t p = 0; rest != 0 && p < valueDigits.size(); ++p) {
                valueDigits[p] = static_cast<std::uint8_t>(rest % static_cast<std::uint32_t>(b));
                rest /= static_cast<std::uint32_t>(b);
            }
        }
        std::int32_t low = 0;
        std::int32_t high = n - 1;
        // The digit range narrows what a copy sends; a range that does not fit sends nothing.
        if (isCopy && !engine::IsBlankText(rangeText)) {
            std::int32_t a = 0;
            std::int32_t z = 0;
            if (engine::ParseRange(rangeText, a, z) && a >= 0) {
                low = a;
                high = z;
                if (high > n - 1) return 0;
            }
        }
        const bool lsbFirst = d_.digitOrder == 1;
        const std::int32_t count = high - low + 1;
        std::uint64_t value = 0;
        std::uint64_t weight = 1;
        for (std::int32_t j = 0; j < count; ++j) {
            const std::int32_t position = lsbFirst ? low + j : high - j;
            std::int32_t digit = valueDigits[static_cast<std::size_t>(position)];
            if (inverted) digit = b - 1 - digit;
            const Int32List* wave = nullptr;
            if (writer_ == Writer::Binary) {
                if (lastField && j == count - 1 && frame.ownLists)
                    wave = digit == 0 ? &frame.own0 : &frame.own1;
                else if (digit == 0)
                    wave = symbol(0);
                else if (d_.alternatingOne && (frame.digitsBefore + j + 1) % 2 == 1)
                    wave = symbol(3);
                else
                    wave = symbol(1);
            } else {
                wave = symbol(digit);
            }
            const auto first = static_cast<std::int32_t>(model_.durations.size());
            if (wave != nullptr) {
                for (const std::int32_t us : *wave) {
                    emit(us);
                    frame.sumUs += us < 0 ? -std::int64_t{us} : us;
                }
            }
            const auto sentDigit = static_cast<std::uint64_t>(std::clamp(digit, 0, 35));
            if (lsbFirst) {
                value += sentDigit * weight;
                weight *= static_cast<std::uint64_t>(b);
            } else {
                value = value * static_cast<std::uint64_t>(b) + sentDigit;
            }
            const std::int32_t k = position - low;
            segment(first, WaveModelSegment::Digit, k, "D" + std::to_string(k), static_cast<std::uint32_t>(digit), 1);
        }
        return static_cast<std::uint32_t>(value);
    }

    engine::FormatDecoder& d_;
    engine::ProtocolFormat& format_;
    const WaveBuilder::Options& options_;
    WaveModel& model_;
    engine::FormatIdIndex index_;
    Writer writer_ = Writer::Binary;
};

} // namespace

WaveBuilder::WaveBuilder(engine::FormatDecoder& decoder, engine::ProtocolFormat& format)
    : decoder_(decoder), format_(format) {}

WaveModel WaveBuilder::build(const Options& options) {
    WaveModel model;
    alternativeUsed_ = 0;
    decoder_.SetFormat(&format_);
    const engine::ProtocolRecord& p = format_.root().protocol();
    model.hasFormat = true;
    model.protocolId = p.protocolId;
    model.description = LeftChars(p.description, 18);
    if (p.carrierHz != 0) model.carrierHz = p.carrierHz;
    // A protocol with at most one frame and no field has nothing to send.
    if (format_.NodeCount() <= 2) return model;
    model.digitBase = decoder_.digitBase;
    Run run(decoder_, format_, options, model);
    const FrameList frames = BuildTreeFrameList(format_.root(), options.repeats);
    for (std::size_t s = 0; s < frames.size(); ++s)
        run.frame(*frames[s].frame, s);
    alternativeUsed_ = run.alternativeUsed;
    return model;
}

} // namespace ir::library
