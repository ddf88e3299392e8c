/*
 * Formats the waveform model's header texts and field box labels, and cuts UTF-8 text to a number
 * of code points.
 */
#include "library/models/WaveModel.h"

#include "engine/DigitHelpers.h"

#include <cstdio>

namespace ir::library {

std::string leftChars(const std::string& utf8, std::size_t count) {
    std::size_t i = 0;
    std::size_t chars = 0;
    while (i < utf8.size() && chars < count) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        std::size_t len = 1;
        // The lead byte gives the sequence length. A stray continuation byte counts as one
        // character, and a sequence cut off by the end stops at the text's size.
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        i = std::min(utf8.size(), i + len);
        ++chars;
    }
    return utf8.substr(0, i);
}

std::string WaveModel::protocolText() const {
    if (!hasFormat) return {};
    return leftChars(protocolId + " " + description, 26);
}

std::string WaveModel::codeValueText() const {
    std::string text;
    std::int32_t previous = -1;
    bool any = false;
    for (const WaveModelSegment& s : segments) {
        if (s.kind != WaveModelSegment::Field || s.bitCount == 0) continue;
        // A second pass over the same fields (a copied frame) is not listed again.
        if (any && s.number <= previous) break;
        text += engine::FieldToHex(s.bitCount, s.digitBase, false, s.value) + " ";
        previous = s.number;
        any = true;
    }
    return text;
}

std::string WaveModel::carrierText() const {
    if (!carrierHz) return {};
    char buf[32];
    // E.g. 38000 Hz prints as 38.0KHz.
    std::snprintf(buf, sizeof buf, "%.1fKHz", *carrierHz / 1000.0);
    return buf;
}

std::string WaveModel::levelCountText() const {
    return std::to_string(durations.size());
}

std::string WaveModel::fieldBoxText(const WaveModelSegment& segment) const {
    // A field with no bits shows only its label.
    if (segment.bitCount == 0) return segment.label;
    return segment.label + ":" +
           engine::FieldToHex(segment.bitCount, segment.digitBase, false, segment.value);
}

} // namespace ir::library
