/*
 * Decides what a double click on the waveform edits and supports that edit. findWaveEditTarget
 * maps a duration index to a field segment and then to its node in the format tree. parseHexValue
 * reads the typed value, and nextAlternative steps through a fixed field's "|" choices.
 */
#include "library/models/WaveFieldEdit.h"

#include "engine/DigitHelpers.h"
#include "engine/FormatNode.h"
#include "engine/FormatQueries.h"
#include "library/models/WaveScale.h"

namespace ir::library {

WaveEditTarget findWaveEditTarget(const WaveModel& model, engine::FormatNode& root,
                                  std::int32_t durationIndex) {
    WaveEditTarget target;
    // When several field segments cover the index, the last one wins.
    const std::int32_t s = segmentAtDuration(model.segments, WaveModelSegment::Field, durationIndex);
    if (s < 0) return target;
    // Segments keep the whole field id, so the field found is the one drawn.
    const std::int32_t id = model.segments[static_cast<std::size_t>(s)].number;
    engine::FormatNode* field = nullptr;
    // Only the direct children of each frame are searched, and the first node whose field id
    // matches is kept.
    for (const auto& frame : root.children())
        for (const auto& node : frame->children())
            if (field == nullptr && node->fieldData().id == id) field = node.get();
    if (field == nullptr) return target;
    const engine::FieldRecord& r = field->fieldData();
    target.field = field;
    target.prompt = r.name;
    // A field with either copy reference is never offered as a Value target.
    const bool copy = r.copyOfId != engine::kNoReference || r.invertedCopyId != engine::kNoReference;
    if (r.isData()) {
        if (r.isUserParam() && !copy && r.type != engine::kFieldTypeComputed) {
            target.kind = WaveEditTarget::Kind::Value;
            target.valueText =
                engine::FieldToHex(engine::FieldDigitCount(r), model.digitBase, false, r.value);
        }
    } else if (r.text.find('|') != std::string::npos) {
        target.kind = WaveEditTarget::Kind::Alternative;
    }
    // A field that fits neither kind comes back null, so a caller may test either kind or field.
    if (target.kind == WaveEditTarget::Kind::None) target.field = nullptr;
    return target;
}

std::optional<std::int64_t> parseHexValue(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // Sixteen hex digits fill 64 bits, so longer text is refused rather than overflowing.
    if (text.empty() || text.size() > 16) return std::nullopt;
    std::uint64_t v = 0;
    for (const char c : text) {
        int d = 0;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        v = v * 16 + static_cast<std::uint64_t>(d);
    }
    // Values of 0x8000000000000000 and above come back negative; e.g. FFFFFFFFFFFFFFFF gives -1.
    return static_cast<std::int64_t>(v);
}

std::uint32_t nextAlternative(std::uint32_t current, const engine::FormatNode& field) {
    const std::size_t count = engine::FixedFieldAlternatives(field.fieldData().text).size();
    // With 3 alternatives, 2 goes to 0; with none or one, the result is always 0.
    return current + 1 < count ? current + 1 : 0;
}

} // namespace ir::library
