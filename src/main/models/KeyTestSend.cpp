/*
 * Builds the packets that send one grid key to the device as a test. planTestSend looks up the
 * slot key, then picks a path. A macro key sends the key at k of each slot in turn, a key with a
 * library index sends its protocol code, and any other key sends the slot's learned raw wave. The
 * code programmer gets device code encoded directly, while other devices get a single-key packet
 * from MakeUsbAKey. A nonzero errorText is a message id, and packets built before the failure stay
 * in the plan.
 */
#include "main/models/KeyTestSend.h"

#include "core/ModelRecord.h"
#include "core/TextIds.h"
#include "device/image/SingleKeyPacket.h"
#include "engine/DeviceRawCode.h"
#include "engine/EngineState.h"
#include "engine/UserProtocols.h"

#include <optional>
#include <utility>

namespace ir::main {

namespace {

const core::SlotKey* keyAt(const core::Project& project, std::int32_t slot, std::int32_t k) {
    // Gives null for a bad slot, a negative k or a k past the slot's keys, and the caller then
    // sends nothing.
    if (!core::IsSlotIndex(slot) || k < 0) return nullptr;
    const auto& keys = project.SlotKeys[static_cast<std::size_t>(slot)];
    return static_cast<std::size_t>(k) < keys.size() ? &keys[static_cast<std::size_t>(k)] : nullptr;
}

// A single-key packet of the entry, or the refusal's text.
std::int32_t packetOf(engine::ProtocolList& library, std::int32_t libIndex, const engine::Int32List& params,
                      std::vector<engine::ByteArray>& packets) {
    device::SingleKey key;
    key.protocolIndex = libIndex;
    key.params = params;
    key.raw = false;
    key.mode = device::kTransmitSearchMode;
    // On either refusal nothing is appended to packets.
    if (!device::MakeUsbAKey(library, key)) return core::msg::kLearnedNotConvertible;
    if (key.packet.size() > device::kMaxSingleKeyPacket) return core::msg::kCodeTooLongToSend;
    packets.push_back(std::move(key.packet));
    return 0;
}

std::int32_t protocolKey(const core::SlotKey& key, engine::EngineState& engine, std::int32_t deviceIndex,
                         std::vector<engine::ByteArray>& packets) {
    const engine::Int32List values(key.Params.begin(), key.Params.end());
    if (deviceIndex == kDeviceCodeProgrammer) {
        std::optional<engine::ByteArray> code = engine::EncodeProtocolToDevice(
            engine.ProtocolLib, engine.IRDecoder, engine.ToggleState, key.LibIndex, values);
        if (!code) return core::msg::kLearnedNotConvertible;
        packets.push_back(std::move(*code));
        return 0;
    }
    return packetOf(engine.ProtocolLib, key.LibIndex, values, packets);
}

std::int32_t rawKey(const core::Project& project, std::int32_t slot, std::int32_t k,
                    engine::EngineState& engine, std::int32_t deviceIndex,
                    std::vector<engine::ByteArray>& packets) {
    const auto& waves = project.SlotWaves[static_cast<std::size_t>(slot)];
    // A missing or empty wave yields neither a packet nor an error, so the plan comes back empty
    // with errorText 0.
    if (static_cast<std::size_t>(k) >= waves.size()) return 0;
    const engine::RawWave& wave = waves[static_cast<std::size_t>(k)];
    if (wave.durations01us.empty()) return 0;
    if (deviceIndex == kDeviceCodeProgrammer) {
        std::optional<engine::ByteArray> code = engine::RawWaveToDeviceCode(wave);
        if (!code) return core::msg::kLearnedNotConvertible;
        packets.push_back(std::move(*code));
        return 0;
    }
    // Other devices need the wave recognised as a user protocol in a throwaway library. Each value
    // keeps its low 32 bits, so 0xFFFFFFFF becomes -1. The temporary library is freed on both the
    // success and the failure path.
    engine::ProtocolList temporary;
    const std::optional<engine::ProtocolCode> code =
        engine::WaveToUserProtocol(engine.IRDecoder, wave.durations01us, wave.carrierHz, temporary);
    std::int32_t result = core::msg::kLearnedNotConvertible;
    if (code) {
        engine::Int32List params;
        for (std::int64_t v : code->values)
            params.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
        result = packetOf(temporary, code->libIndex, params, packets);
    }
    engine::FreeProtocolLibrary(temporary);
    return result;
}

} // namespace

TestSendPlan planTestSend(const core::Project& project, std::int32_t slot, std::int32_t k,
                          engine::EngineState& engine, std::int32_t deviceIndex) {
    TestSendPlan plan;
    const core::SlotKey* key = keyAt(project, slot, k);
    if (key == nullptr) return plan;
    // A key counts as a macro only when the project has macro keys and model key k has the macro
    // kind.
    const bool macroKey = project.HasMacroKeys != 0 && static_cast<std::size_t>(k) < project.Keys.size() &&
                          project.Keys[static_cast<std::size_t>(k)].Kind == core::kKeyKindMacro;
    if (macroKey) {
        const core::SlotKey* first = keyAt(project, 0, k);
        // Slot 0's key must have its macro enabled, or the plan stays empty with macro false.
        if (first == nullptr || first->MacroEnabled == 0) return plan;
        plan.macro = true;
        // Steps run from slot 0 and stop at the first slot key without a library index or at the
        // first error. With codes in slots 0 and 1 and LibIndex -1 in slot 2, two packets are
        // sent.
        for (std::int32_t s = 0; s < project.SlotCount && core::IsSlotIndex(s); ++s) {
            const core::SlotKey* step = keyAt(project, s, k);
            if (step == nullptr || step->LibIndex < 0) break;
            plan.errorText = protocolKey(*step, engine, deviceIndex, plan.packets);
            if (plan.errorText != 0) break;
        }
        return plan;
    }
    // A negative library index marks a learned raw wave.
    plan.errorText = key->LibIndex >= 0 ? protocolKey(*key, engine, deviceIndex, plan.packets)
                                        : rawKey(project, slot, k, engine, deviceIndex, plan.packets);
    return plan;
}

} // namespace ir::main
