#include "device/image/ChipImageDecoder.h"

#include "device/image/ChipCodeCompiler.h"
#include "device/image/ChipCodeReader.h"
#include "device/image/ChipPairs.h"
#include "device/image/ChipUnits.h"
#include "device/image/DeviceHeaderBlock.h"
#include "device/image/ReadBackKey.h"
#include "device/image/RemoteImageLayout.h"
#include "engine/EngineState.h"
#include "engine/Recognizer.h"
#include "engine/WaveHelpers.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <map>
#include <memory>

namespace ir::device {

using namespace ir::engine;
using core::Project;

namespace {

// Offsets of a chip protocol code without its length byte.
constexpr std::size_t kCodeStreamLength = kChipStreamLengthOffset - 1;
constexpr std::size_t kCodeStream = kChipStreamOffset - 1;
constexpr std::size_t kCodeCarrier = 1; // byte 2 of the code with its length byte

constexpr std::size_t kKeyAreaListTable = kImageKeyListTable - kDeviceHeaderSize;
constexpr std::size_t kKeyAreaCodeAddresses = kImageCodeAddresses - kDeviceHeaderSize;

// Keys that a list does not hold: left as they are.
constexpr std::int32_t kNotRead = std::numeric_limits<std::int32_t>::min();

// Where the key's bit lies in the list's bitmap (a key outside it has no code), or kNotRead.
// Lists of their own per slot hold each key where the builder put it; the others hold a tab's
// keys of both its slots by key id.
std::int32_t bitmapPosition(const Project& info, std::size_t slot, std::size_t d) {
    if (HasSplitKeyLists(info)) {
        const SlotKeyPlace place = PlaceSlotKey(info, slot, d);
        return place.list < 0 ? kNotRead : place.keyNumber - 1;
    }
    if (d >= info.Keys.size()) return -1;
    return std::int32_t{info.Keys[d].KeyId} - 1;
}

// Recognises read-back waves against library entries. An unmodulated protocol reaches the chip
// with its marks cut to 13 us and its spaces lengthened to match (ChipCodeCompiler.h), so its
// waves are recognised against a copy prepared the same way.
class KeyRecogniser {
  public:
    KeyRecogniser(ProtocolList& library, FormatDecoder& decoder) : library_(library), decoder_(decoder) {}

    bool Recognise(const Int32List& wave01us, std::int32_t libIndex, RecognitionResult& result) {
        const LibraryEntry& entry = library_[static_cast<std::size_t>(libIndex)];
        const std::int32_t carrierHz = entry.format->root().protocol().carrierHz;
        // The image tolerances DecodeChipImage set, lenient gaps as the decoder has them.
        const DecodeOptions options = DecodeOptions::of(decoder_);
        RecognitionResults results;
        if (carrierHz != 0) {
            results = DecodeWithEntry(library_, decoder_, wave01us, carrierHz, libIndex, options);
            if (results.empty()) return false;
        } else {
            results = DecodeWithEntry(prepared(libIndex), decoder_, wave01us, carrierHz, 0, options);
            if (results.empty()) return false;
            results.front().libIndex = libIndex;
        }
        result = std::move(results.front());
        return true;
    }

  private:
    ProtocolList& prepared(std::int32_t libIndex) {
        std::unique_ptr<ProtocolList>& list = prepared_[libIndex];
        if (!list) {
            list = std::make_unique<ProtocolList>();
            AppendLibraryEntry(library_[static_cast<std::size_t>(libIndex)], *list);
            ProtocolRecord& protocol = list->front().format->root().protocol();
            const std::string list2 = protocol.symbolLists[2];
            // The chip's copy of the alternating ones' list 3 is not part of the format.
            if (PrepareChipFormat(*list->front().format)) protocol.symbolLists[2] = list2;
            // A format with digits of its own went through a run-time protocol made from its
            // wave: those digits reach the chip unmodulated as well.
            for (const auto& frame : list->front().format->root().children()) {
                FrameRecord& fr = frame->frameData();
                fr.digit0List = UnmodulatedList(fr.digit0List);
                fr.digit1List = UnmodulatedList(fr.digit1List);
            }
        }
        return *list;
    }

    ProtocolList& library_;
    FormatDecoder& decoder_;
    std::map<std::int32_t, std::unique_ptr<ProtocolList>> prepared_;
};

} // namespace

double ChipTypeTickUs(std::int32_t chipType, std::int32_t modelId) {
    if ((chipType == 4 || chipType == 5 || chipType == 7) && modelId == kModelId0707) return kTick0707Us;
    if (chipType == 8 || chipType == 9 || chipType == 100) return kTickType100Us;
    return kDefaultTickUs;
}

bool SplitMemoryImage(std::span<const std::uint8_t> image, ChipImageParts& parts) {
    parts = {};
    if (image.size() < kDeviceHeaderSize) return false;
    const std::size_t recordsEnd = ImageWord(image, kHeaderRecordsEnd);
    const std::size_t nameOffset = ImageWord(image, kHeaderNameOffset);
    const std::size_t nameLength = image[kHeaderNameLength];
    const std::size_t protocolCount = image[kHeaderProtocolCount];
    const std::size_t numbersAt = nameOffset + nameLength;
    if (recordsEnd < kDeviceHeaderSize || recordsEnd > image.size() ||
        numbersAt + 2 * protocolCount > image.size())
        return false;
    parts.header.assign(image.begin(), image.begin() + kDeviceHeaderSize);
    parts.keyArea.assign(image.begin() + kDeviceHeaderSize,
                         image.begin() + static_cast<std::ptrdiff_t>(recordsEnd));
    for (std::size_t p = 0; p < protocolCount; ++p)
        parts.protocolNumbers.push_back(ImageWord(image, numbersAt + 2 * p));
    return true;
}

std::vector<std::span<const std::uint8_t>> SplitImageTemplates(std::span<const std::uint8_t> keyArea,
                                                               std::size_t protocolCount) {
    std::vector<std::span<const std::uint8_t>> codes(protocolCount);
    for (std::size_t p = 0; p < protocolCount; ++p) {
        const std::size_t at = kKeyAreaCodeAddresses + 2 * p;
        if (at + 2 > keyArea.size()) continue;
        const std::uint32_t address = ImageWord(keyArea, at);
        if (address < kKeyAreaDeviceBase) continue;
        const std::size_t offset = address - kKeyAreaDeviceBase;
        if (offset >= keyArea.size()) continue;
        const std::size_t length = keyArea[offset];
        if (length < 1 || offset + length > keyArea.size()) continue;
        codes[p] = keyArea.subspan(offset + 1, length - 1);
    }
    return codes;
}

std::optional<Int32List> DecodePid0292Keys(std::span<const std::uint8_t> record,
                                           std::span<const std::uint8_t> code) {
    if (code.size() <= kCodeStreamLength) return std::nullopt;
    const std::size_t streamLength = code[kCodeStreamLength];
    if (kCodeStream + streamLength > code.size()) return std::nullopt;
    const std::span<const std::uint8_t> stream = code.subspan(kCodeStream, streamLength);
    std::size_t pairCount = 0;
    for (const std::uint8_t b : stream)
        if ((b & 0x80) == 0) pairCount = std::max<std::size_t>(pairCount, (b & 0x3Fu) + 1);
    std::size_t constant = kCodeStream + streamLength + kChipPairBytes * pairCount;
    std::size_t keyByte = 1;
    Int32List params;
    for (const std::uint8_t b : stream) {
        // Data chunks only: toggles carry no byte.
        if ((b & 0xE0) != 0x80) continue;
        if ((b & 0x10) != 0) {
            if (constant >= code.size()) return std::nullopt;
            params.push_back(code[constant++]);
        } else {
            if (keyByte >= record.size()) return std::nullopt;
            params.push_back(record[keyByte++]);
        }
    }
    return params;
}

namespace {

enum class KeyResult : std::uint8_t { NoCode, Decoded, NotRecognised, Raw };

// The protocols of one image and what turns a key record back into a key code.
class ImageKeyReader {
  public:
    ImageKeyReader(std::span<const std::uint16_t> protocolNumbers, std::span<const std::uint8_t> keyArea,
                   std::size_t protocolCount, double tickUs, const Project& info, ProtocolList& library,
                   FormatDecoder& decoder)
        : numbers_(protocolNumbers), codes_(SplitImageTemplates(keyArea, protocolCount)),
          libIndex_(protocolCount, -1), tickUs_(tickUs), modelType_(info.ModelType), modelId_(info.ModelId),
          library_(library), recogniser_(library, decoder) {
        for (std::size_t p = 0; p < protocolCount; ++p)
            libIndex_[p] = FindProtocolIn(library, ProtocolIdOfNumber(protocolNumbers[p]));
    }

    // record: byte 0 the protocol's index in the image, then the key bytes. Raw: the key's code
    // names no library protocol (a learned wave programmed through a run-time protocol) and comes
    // back as its wave. A run-time protocol on the unmodulated carrier stood in for an
    // unmodulated library protocol the chip cannot express: that protocol is looked for first.
    KeyResult Decode(std::span<const std::uint8_t> record, core::SlotKey& key, RawWave& raw) {
        const std::size_t p = record[0];
        if (p >= libIndex_.size()) return KeyResult::NoCode;
        if (libIndex_[p] < 0) {
            if (!rawWave(record, p, raw)) return KeyResult::NoCode;
            if (raw.carrierHz == 0 && recogniseUnmodulated(record, p, key)) return KeyResult::Decoded;
            return KeyResult::Raw;
        }
        const std::int32_t lib = libIndex_[p];
        const ProtocolFormat& format = *library_[static_cast<std::size_t>(lib)].format;
        const ProtocolRecord& protocol = format.root().protocol();
        if (numbers_[p] == kPidFromTwoBytes) {
            // The two key bytes lead the record; a list holding longer keys pads it after them.
            if (record.size() < 3) return KeyResult::NoCode;
            const Int32List params{record[1] + 256 * (record[2] % 64)};
            SetKeyCode(key, lib, protocol.protocolId, protocol.description, params);
            return KeyResult::Decoded;
        }
        if (numbers_[p] == kPidFromStream) {
            const std::optional<Int32List> params = DecodePid0292Keys(record, codes_[p]);
            if (!params) return KeyResult::NoCode;
            SetKeyCode(key, lib, protocol.protocolId, protocol.description, *params);
            return KeyResult::Decoded;
        }
        const Int32List wave = ChipCodeToWave(record, codes_[p], &format, tickUs_);
        if (wave.size() < 2) return KeyResult::NoCode;
        RecognitionResult result;
        if (!recogniser_.Recognise(RecognitionWave(wave), lib, result)) return KeyResult::NotRecognised;
        SetKeyCode(key, result);
        return KeyResult::Decoded;
    }

  private:
    // Codes of two or four symbols carry their whole timing; others need the library's format.
    // The marks come back as they were given, so the next Program compiles the same code.
    bool rawWave(std::span<const std::uint8_t> record, std::size_t p, RawWave& raw) const {
        const std::span<const std::uint8_t> code = codes_[p];
        const Int32List wave = ChipCodeToWave(record, code, nullptr, tickUs_, markExtraTicks());
        if (wave.size() < 2) return false;
        // As learned: same-sign durations merged, in 0.1 us, the closing gap kept.
        constexpr std::int32_t kLimit = std::numeric_limits<std::int32_t>::max() / 10;
        raw.durations01us = MergeSameSign(wave);
        for (std::int32_t& d : raw.durations01us)
            d = std::clamp(d, -kLimit, kLimit) * 10;
        const std::uint8_t carrierCode = code.size() > kCodeCarrier ? code[kCodeCarrier] : 0;
        raw.carrierHz = unmodulated(carrierCode, wave) ? 0 : ChipCarrierHz(carrierCode, modelType_, modelId_);
        return true;
    }

    // Model type 1 compiles every mark of a two-symbol code one tick longer.
    std::int32_t markExtraTicks() const { return ChipModelType(modelType_) == 1 ? 1 : 0; }

    // The chip's stand-in for an unmodulated code: its carrier, with every mark the short flash
    // (shorter than one period of that carrier, so no modulated wave has them).
    bool unmodulated(std::uint8_t carrierCode, const Int32List& waveUs) const {
        if (carrierCode != ChipCarrierCode(kUnmodulatedCarrierHz, modelType_, modelId_)) return false;
        constexpr std::int32_t kLongestFlashUs = 2 * kUnmodulatedMarkUs;
        return std::all_of(waveUs.begin(), waveUs.end(), [](std::int32_t d) { return d <= kLongestFlashUs; });
    }

    // The unmodulated library protocols, as the chip sends them, against the key's wave.
    bool recogniseUnmodulated(std::span<const std::uint8_t> record, std::size_t p, core::SlotKey& key) {
        const Int32List wave =
            RecognitionWave(ChipCodeToWave(record, codes_[p], nullptr, tickUs_, markExtraTicks()));
        for (std::size_t lib = 0; lib < library_.size(); ++lib) {
            const auto& format = library_[lib].format;
            if (!format || format->root().protocol().carrierHz != 0) continue;
            RecognitionResult result;
            if (!recogniser_.Recognise(wave, static_cast<std::int32_t>(lib), result)) continue;
            SetKeyCode(key, result);
            return true;
        }
        return false;
    }

    std::span<const std::uint16_t> numbers_;
    std::vector<std::span<const std::uint8_t>> codes_;
    std::vector<std::int32_t> libIndex_;
    double tickUs_;
    std::int32_t modelType_;
    std::int32_t modelId_;
    ProtocolList& library_;
    KeyRecogniser recogniser_;
};

// Keys before the key's bit in the bitmap.
std::size_t recordOrdinal(std::span<const std::uint8_t> bitmap, std::int32_t position) {
    const auto byte = static_cast<std::size_t>(position / 8);
    std::size_t ordinal = 0;
    for (std::size_t b = 0; b < byte; ++b)
        ordinal += static_cast<std::size_t>(std::popcount(bitmap[b]));
    const auto below = static_cast<std::uint8_t>(bitmap[byte] & ((1u << (position % 8)) - 1));
    return ordinal + static_cast<std::size_t>(std::popcount(below));
}

} // namespace

bool DecodeChipImage(std::span<const std::uint16_t> protocolNumbers, std::span<const std::uint8_t> keyArea,
                     std::span<const std::uint8_t> header, Project& info, std::int32_t chipType,
                     ProtocolList& library, FormatDecoder& decoder) {
    if (header.size() < kDeviceHeaderSize) return true;
    const std::size_t protocolCount =
        std::min<std::size_t>(header[kHeaderProtocolCount], protocolNumbers.size());
    decoder.SetTolerances(kImageSpaceTolerance, kImageMarkTolerance, kImageLongTolerance);
    ImageKeyReader reader(protocolNumbers, keyArea, protocolCount, ChipTypeTickUs(chipType, info.ModelId),
                          info, library, decoder);
    bool allRecognised = true;
    const std::size_t slots = std::min<std::size_t>(info.SlotCount, kMaxKeyLists);
    for (std::size_t s = 0; s < slots; ++s) {
        const std::size_t entry = kKeyAreaListTable + kKeyListEntryBytes * s;
        if (info.CodeSetId[s] != -1 || entry + kKeyListEntryBytes > keyArea.size()) continue;
        const std::uint32_t address = ImageWord(keyArea, entry);
        const std::size_t recordLength = keyArea[entry + 2];
        if (recordLength == 0 || header[kHeaderKeyCounts + s] == 0) continue;
        if (address < kKeyAreaDeviceBase + kKeyBitmapBytes || address - kKeyAreaDeviceBase > keyArea.size())
            continue;
        const std::size_t first = address - kKeyAreaDeviceBase;
        const std::span<const std::uint8_t> bitmap =
            keyArea.subspan(first - kKeyBitmapBytes, kKeyBitmapBytes);
        info.CodeNumber[s] = kReadBackCodeNumber;

        std::vector<core::SlotKey>& keys = info.SlotKeys[s];
        for (std::size_t d = 0; d < keys.size(); ++d) {
            core::SlotKey& key = keys[d];
            const std::int32_t position = bitmapPosition(info, s, d);
            if (position == kNotRead) continue;
            if (position < 0 || static_cast<std::size_t>(position / 8) >= kKeyBitmapBytes ||
                (bitmap[static_cast<std::size_t>(position / 8)] & (1u << (position % 8))) == 0) {
                key.LibIndex = -1;
                continue;
            }
            const std::size_t at = first + recordLength * recordOrdinal(bitmap, position);
            RawWave raw;
            const KeyResult result = at + recordLength <= keyArea.size()
                                         ? reader.Decode(keyArea.subspan(at, recordLength), key, raw)
                                         : KeyResult::NoCode;
            if (result != KeyResult::Decoded) key.LibIndex = -1;
            if (result == KeyResult::NotRecognised) allRecognised = false;
            if (result == KeyResult::Raw) {
                // The wave list stays exactly as long as the slot's keys.
                info.SlotWaves[s].resize(keys.size());
                info.SlotWaves[s][d] = std::move(raw);
            }
        }
    }
    return allRecognised;
}

} // namespace ir::device
