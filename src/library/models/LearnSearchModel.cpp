/*
 * Learning search model: a wave learned from the appliance's remote is decoded, and its best
 * reading is stored on the active search key. The candidate list is then filtered again by every
 * learned key. buildLearnKeys must run first so that a key is active, because learnWave and both
 * applyLearnedCode overloads do nothing without one. dropActiveKey takes a key's code off again.
 * The learning mode, its reset on reconnection and the guide line are kept beside the key state.
 */
#include "library/models/LearnSearchModel.h"

#include "core/DecodeRetries.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"

#include <cstdio>

namespace ir::library {

LearnSearchModel::LearnSearchModel(SearchData data) : CodeSearchModel(std::move(data)) {
    // A learned key may hold a single frame, which cannot tell apart protocols that differ only
    // in their repeat part.
    compareFirstFrames_ = true;
}

void LearnSearchModel::buildLearnKeys(std::int32_t pictureWidth) {
    buildKeys(pictureWidth);
    // No wave animation, and key 0 becomes active so a learned wave has a target straight away.
    picture_.setShowRushing(false);
    picture_.setActive(0);
}

bool LearnSearchModel::learnWave(const engine::Int32List& durations, std::int32_t carrierHz,
                                 engine::FormatDecoder& decoder, const core::CoreState& core,
                                 const core::MessageReporter& reporter) {
    // Checked before decoding, so no decode runs when there is nowhere to store the result.
    if (!picture_.hasActive()) return false;
    const engine::RecognitionResults results =
        core::DecodeWaveWithRetries(data_.library, decoder, durations, carrierHz, true, core, reporter);
    if (results.empty()) return false;
    // Toggle parameters are left out; only the remaining values of the first result go on the key,
    // in order.
    std::vector<std::int64_t> values;
    for (const engine::UserParameter& p : results.front().parameters)
        if (!p.toggle) values.push_back(p.value);
    applyLearnedCode(results.front().libIndex, values);
    return true;
}

void LearnSearchModel::applyLearnedCode(std::int32_t libIndex, const engine::Int32List& params) {
    // Widens each value to 64 bits and shares the other overload's checks and storing.
    applyLearnedCode(libIndex, std::vector<std::int64_t>(params.begin(), params.end()));
}

void LearnSearchModel::applyLearnedCode(std::int32_t libIndex, const std::vector<std::int64_t>& params) {
    // An unknown library index, like a missing active key, leaves every key and the list
    // unchanged.
    if (!picture_.hasActive() || libIndex < 0 || static_cast<std::size_t>(libIndex) >= data_.library.size())
        return;
    SearchKeyCode code;
    code.libIndex = libIndex;
    std::string text;
    for (std::size_t i = 0; i < params.size() && i < kSearchKeyParams; ++i) {
        // Only the low 32 bits are kept; %02X pads to at least two digits, so 5 gives "05 " and
        // 0x1A3 gives "1A3 ".
        const auto low = static_cast<std::uint32_t>(params[i]);
        code.params[i] = static_cast<std::int32_t>(low);
        char hex[16];
        std::snprintf(hex, sizeof hex, "%02X ", low);
        text += hex;
    }
    // Values past kSearchKeyParams are dropped above, so the count never exceeds it.
    code.paramCount = static_cast<std::int32_t>(std::min(params.size(), kSearchKeyParams));
    picture_.setKeyCode(picture_.active(), code);
    picture_.setKeyChecked(picture_.active(), true);
    // Runs after the code and the tick are set, so the filter sees the new key.
    refreshCandidates();
    // For example, protocol id "P1" with values 5 and 0x1A3 gives "P1 05 1A3 ".
    lastLearned_ =
        data_.library[static_cast<std::size_t>(libIndex)].format->root().protocol().protocolId + " " + text;
}

bool LearnSearchModel::dropActiveKey() {
    if (!picture_.hasActive()) return false;
    const std::int32_t active = picture_.active();
    SearchKeyCode code = picture_.keyCode(active);
    // Read before clearing: true when the key held a code or was ticked.
    const bool had = code.hasCode() || picture_.keyChecked(active);
    // Only libIndex is reset; the stored params stay in the code.
    code.libIndex = -1;
    picture_.setKeyCode(active, code);
    picture_.setKeyChecked(active, false);
    refreshCandidates();
    return had;
}

bool LearnSearchModel::pressKey(std::int32_t i) {
    picture_.setActive(i);
    return picture_.keyCode(i).hasCode();
}

bool LearnSearchModel::connectionChanged(bool connected) {
    // Only a connect while learning is on switches it off; a disconnect leaves the mode as it is.
    const bool off = connected && learning_ != Learning::Off;
    if (off) learning_ = Learning::Off;
    return off;
}

LearnSearchModel::Guide LearnSearchModel::guide(bool connected, bool serialModel,
                                                const core::CoreState& core) const {
    Guide guide;
    if (connected) {
        if (picture_.hasActive()) {
            // The modulo keeps any active index inside the default key table.
            const std::string name(
                kDefaultSearchKeys[static_cast<std::size_t>(picture_.active()) % kDefaultSearchKeyCount]
                    .name);
            guide.text = core::GetLangMessage(core, core::msg::kPressOriginalKey, {name});
        }
        return guide;
    }
    guide.warning = true;
    guide.text = core::GetLangMessage(core, serialModel ? core::msg::kSerialNotConnected
                                                        : core::msg::kHidNotConnected);
    return guide;
}

} // namespace ir::library
