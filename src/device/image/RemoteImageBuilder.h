#pragma once
// Compiling the code slots of the project into the remote's memory image. The slots' keys are
// gathered into key lists and the protocols they use into a working list of copies; protocols
// the chip cannot express give way to run-time protocols made from each key's waveform; every
// used protocol is compiled once into a chip protocol code, and the image is laid out
// (RemoteImageLayout.h).
//
// Nothing below the GUI shows a window: the builder's error boxes go to the MessageReporter.

#include "core/MessageReporter.h"
#include "core/Project.h"
#include "device/image/ChipProtocolCode.h"
#include "device/image/DeviceHeaderBlock.h"
#include "device/image/RemoteImageLayout.h"
#include "engine/FormatDecoder.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ir::device {

inline constexpr std::string_view kImageErrorCaption = "Error";
inline constexpr std::string_view kNoCodeText = "Unknown error founded";
inline constexpr std::string_view kProtocolErrorSuffix = " error!";

struct RemoteImageSettings {
    std::int32_t modelType = 0;        // the model's ModelType; 8 is the chip of 100
    std::int32_t learnBaseAddress = 0; // the model's first learning block; 16 or less: none
    bool serialFamily = false;         // written by a serial programmer: padded to whole frames
    DeviceDateHour stamp;              // written into the header
};

// Compiles the slots of `info` into the remote's memory image. Library entries are copied, never
// changed; the decoder matches run-time protocols. Nothing, with one message through `reporter`,
// when no key has a code, a key's code cannot be placed, a protocol cannot be compiled, or the
// project does not fit the image's layout or the model's memory.
std::optional<engine::ByteArray> BuildRemoteImage(const core::Project& info,
                                                  const engine::ProtocolList& library,
                                                  engine::FormatDecoder& decoder,
                                                  const RemoteImageSettings& settings,
                                                  const core::MessageReporter& reporter);

// The steps, for tests.

// Key lists of the slots, every key's protocol appended to workList (library copies, run-time
// protocols for raw waves). keysPerList = the model's key count. A key with a code that no list
// can take (no model key of its own, an unknown library entry, a wave no run-time protocol
// decodes) is named in unplaced.
ImageKeyLists CollectImageKeys(const core::Project& info, const engine::ProtocolList& library,
                               engine::FormatDecoder& decoder, engine::ProtocolList& workList);

// The factory test image: workList emptied, every list 112 keys numbered 1..112; in list 0 key k
// sends PID0051 with 191, k's decimal digits read as hexadecimal, and k. False without PID0051.
bool MakeFactoryTestKeys(ImageKeyLists& keys, const engine::ProtocolList& library,
                         engine::ProtocolList& workList);

// Every protocol the chip cannot express leaves workList; its keys get run-time protocols made
// from their encoded waveforms. False, with the protocol's id, when a key's waveform cannot be
// made into a run-time protocol.
bool ReplaceUnusableProtocols(ImageKeyLists& keys, engine::ProtocolList& workList,
                              engine::FormatDecoder& decoder, std::string& failedId);

// One used protocol per distinct working-list index in order of first use, its keys in list and
// key order, with the constant flags set.
UsedProtocols CollectUsedProtocols(const ImageKeyLists& keys, const engine::ProtocolList& workList);

} // namespace ir::device
