/*
 * Checks for end-to-end runs against a simulated remote: they put the remote into a programmed
 * state, run a Program or a Read through a Transfer, and compare the rig's memory or the bytes
 * read with what the sealed image implies. ProgramAndCheck takes a memory snapshot and a date-hour
 * before the Program starts, so CheckProgrammed can match the seal's stamp within that window and
 * demand unchanged bytes everywhere else. It hands back the sealed image, which ReadBackAndCheck
 * needs to find the header, the name block and the key area. Serial devices, numbered 100 and up,
 * differ from HID ones in the memory trailer, the padding and the rounding of reads to words.
 */
#include "ProgramChecks.h"

#include <ostream>

namespace ir::device::e2e {

namespace {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// Chips that keep the model id, high byte first, at address 8 instead of block-mode bytes.
bool ModelIdAt8(std::int32_t chipType) {
    return chipType == 1 || chipType == 2 || chipType == 4 || chipType == 5 || chipType == 7;
}

// A start past the end gives an empty slice, and the count is cut to what remains; with 10 bytes,
// from 8 and count 4 give 2 bytes.
ByteArray Slice(const ByteArray& bytes, std::size_t from, std::size_t count) {
    if (from > bytes.size()) return {};
    count = std::min(count, bytes.size() - from);
    return ByteArray(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                     bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// On a mismatch, the failure names what differed and shows both byte runs in hex.
AssertionResult SameBytes(const char* what, const ByteArray& got, const ByteArray& want) {
    if (got == want) return AssertionSuccess();
    return AssertionFailure() << what << ":\n  got  " << ToHex(got) << "\n  want " << ToHex(want);
}

// Rounds up to a multiple of 4: 5 becomes 8, while 8 and 0 stay as they are.
std::size_t CeilTo4(std::size_t n) {
    return (n + 3) / 4 * 4;
}

} // namespace

// gtest prints a remote kind by its name.
void PrintTo(const RemoteKind& kind, std::ostream* os) {
    *os << kind.name;
}

std::string RemoteKindName(const ::testing::TestParamInfo<RemoteKind>& info) {
    return info.param.name;
}

bool IsSerialDevice(std::int32_t device) {
    return device >= 100;
}

// A serial remote needs only its device number, while a HID remote also needs its chip and report
// length. error explains any failure.
bool StartRemote(SimRig& rig, const RemoteKind& kind, std::string& error) {
    return IsSerialDevice(kind.device) ? rig.StartSerial(kind.device, error)
                                       : rig.StartHid(kind.device, kind.chipHex, kind.reportLength, error);
}

bool PutProgrammedRemote(SimRig& rig, std::int32_t chipType, std::uint16_t modelId, std::uint16_t counter) {
    ByteArray header(kDeviceHeaderSize, 0x00);
    // The header is all zeros apart from one tab, the little-endian write counter and a check
    // byte: the low byte of 0xCC plus the sum of the first 28 header bytes.
    header[kHeaderTabCount] = 1;
    header[kHeaderWriteCounter] = static_cast<std::uint8_t>(counter & 0xFF);
    header[kHeaderWriteCounter + 1] = static_cast<std::uint8_t>(counter >> 8);
    std::uint32_t check = 0xCC;
    for (std::size_t i = 0; i < 28; ++i)
        check += header[i];
    header[kHeaderCheckByte] = static_cast<std::uint8_t>(check);
    // Chips listed by ModelIdAt8 take the id high byte first at address 8; others go through
    // PokeModelId. The header is written at 16 only if the id went in.
    const bool idPut = ModelIdAt8(chipType) ? rig.Poke(8, {static_cast<std::uint8_t>(modelId >> 8),
                                                           static_cast<std::uint8_t>(modelId & 0xFF)})
                                            : rig.PokeModelId(modelId);
    return idPut && rig.Poke(16, header);
}

// Taken before the Program starts, so the seal's date-hour lies between this stamp and the one
// CheckProgrammed takes afterwards.
BeforeProgram TakeBefore(SimRig& rig) {
    return {rig.Memory(), LocalDateHourNow()};
}

void StartProgram(Transfer& transfer, const RemoteKind& kind, const ByteArray& image, std::uint16_t modelId) {
    transfer.Start(MakeSettings(modelId, {{modelId, "RC-Test"}}, IsSerialDevice(kind.device)),
                   {TransferOperation::Program, image, {}});
}

AssertionResult ProgramAndCheck(SimRig& rig, Transfer& transfer, const RemoteKind& kind,
                                const ByteArray& image, std::uint16_t modelId, std::uint16_t previousCounter,
                                ByteArray& sealed) {
    const BeforeProgram before = TakeBefore(rig);
    StartProgram(transfer, kind, image, modelId);
    if (!transfer.RunToResult()) return AssertionFailure() << "the Program gave no result";
    return CheckProgrammed(rig, transfer.Log(), kind, image, before, previousCounter, sealed);
}

AssertionResult CheckProgrammed(SimRig& rig, const TransferLog& log, const RemoteKind& kind,
                                const ByteArray& image, const BeforeProgram& before,
                                std::uint16_t previousCounter, ByteArray& sealed) {
    const bool serial = IsSerialDevice(kind.device);
    // Taken first, so the window between the two stamps covers the moment the seal was written.
    const DeviceDateHour stampedAfter = LocalDateHourNow();
    if (!log.done) return AssertionFailure() << "the Program gave no result";
    if (!log.questions.empty()) return AssertionFailure() << "asked: " << log.questions[0];

    const ByteArray memory = rig.Memory();
    // Chips of type 1 and 4 leave the header out of the image's sum.
    const std::size_t sumFrom = kind.chipType == 1 || kind.chipType == 4 ? kDeviceHeaderSize : 0;
    // Empty when no stamp in the window, together with previousCounter, gives a sealed image equal
    // to memory from 16; the failure then shows the image as sealed at stampedAfter.
    sealed = MatchingSealedImage(memory, image, before.stamp, stampedAfter, previousCounter, sumFrom);
    if (sealed.empty()) {
        return AssertionFailure() << "the memory at address 16 is not the sealed image:\n  memory "
                                  << ToHex(Slice(memory, 16, image.size() + 4)) << "\n  image  "
                                  << ToHex(SealedImage(image, stampedAfter, previousCounter, sumFrom));
    }

    // Starting from the old memory means every byte that is not written below must come through
    // the Program unchanged.
    ByteArray expected = before.memory;
    if (serial) {
        ByteArray padded = sealed;
        // The serial image is padded with zeros to a multiple of 16; a 70-byte image becomes 80
        // bytes, ending at address 96, which is stored as 60 00 in bytes 2 and 3 of the trailer.
        padded.resize((padded.size() + 15) / 16 * 16, 0x00);
        // Only the low 16 bits of the sum of the padded bytes go into bytes 4 and 5 of the trailer
        // at address 0.
        std::uint32_t sum = 0;
        for (const std::uint8_t b : padded)
            sum += b;
        const std::size_t end = padded.size() + 16;
        const ByteArray trailer{0xFF,
                                0xFF,
                                static_cast<std::uint8_t>(end & 0xFF),
                                static_cast<std::uint8_t>(end >> 8),
                                static_cast<std::uint8_t>(sum & 0xFF),
                                static_cast<std::uint8_t>((sum >> 8) & 0xFF),
                                0xFF,
                                0xFF};
        std::copy(trailer.begin(), trailer.end(), expected.begin());
        // Groups 0 and 1 go to Program+Program; 2 and 3 keep what the remote had.
        expected[8] = kModeProgramProgram;
        expected[9] = kModeProgramProgram;
        std::copy(padded.begin(), padded.end(), expected.begin() + 16);
        if (log.value != 4) return AssertionFailure() << "result " << log.value << ", want 4";
    } else {
        // HID writes the image unpadded, and each packet carries up to 6 bytes. A 200-byte image
        // takes 34 packets, so the expected result is 4 × 35 = 140.
        if (kind.chipType == 3) std::fill_n(expected.begin() + 8, 4, kModeProgramProgram);
        std::copy(sealed.begin(), sealed.end(), expected.begin() + 16);
        const auto packets = static_cast<std::int32_t>((sealed.size() + 5) / 6);
        if (log.value != 4 * (packets + 1))
            return AssertionFailure() << "result " << log.value << ", want " << 4 * (packets + 1);
    }
    // Reports the first address that differs, with up to 16 bytes from there on each side.
    for (std::size_t at = 0; at < expected.size(); ++at) {
        if (memory[at] != expected[at]) {
            return AssertionFailure()
                   << "memory differs from address " << at << ":\n  got  " << ToHex(Slice(memory, at, 16))
                   << "\n  want " << ToHex(Slice(expected, at, 16));
        }
    }
    return AssertionSuccess();
}

AssertionResult ReadBackAndCheck(SimRig& rig, Transfer& transfer, const RemoteKind& kind,
                                 const ByteArray& sealed, const core::Project& original) {
    const bool serial = IsSerialDevice(kind.device);
    // The Read is given the original project's facts as the model already loaded, and no image.
    transfer.loadedFacts = FactsOf(original, 0, 0);
    TransferSettings settings = MakeSettings(original.ModelId, {{original.ModelId, "RC-Test"}}, serial);
    settings.projectModel = transfer.loadedFacts;
    transfer.Start(std::move(settings), {TransferOperation::ReadBack, {}, {}});
    if (!transfer.RunToResult()) return AssertionFailure() << "the Read gave no result";
    const TransferLog& log = transfer.Log();
    // The result must be positive and equal to the number of bytes read.
    if (log.value <= 0 || static_cast<std::size_t>(log.value) != log.bytes.size())
        return AssertionFailure() << "result " << log.value << " with " << log.bytes.size() << " bytes";
    // The serial family reads into the model already loaded.
    const std::vector<std::int32_t> wantLoads =
        serial ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{original.ModelId};
    if (log.loadedModels != wantLoads) return AssertionFailure() << "the Read loaded other models";

    const ByteArray& bytes = log.bytes;
    const ByteArray memory = rig.Memory();
    // The read bytes are laid out as the model-id block from memory 12, then the first 32 bytes of
    // the sealed image, then the name block at 36. The name block holds the name length plus 2
    // bytes for each protocol.
    if (auto same = SameBytes("model id", Slice(bytes, 0, 4), Slice(memory, 12, 4)); !same) return same;
    if (auto same = SameBytes("header", Slice(bytes, 4, 32), Slice(sealed, 0, 32)); !same) return same;
    const std::size_t nameOffset = ImageWord(sealed, kHeaderNameOffset);
    const std::size_t nameBytes = sealed[kHeaderNameLength] + 2u * sealed[kHeaderProtocolCount];
    if (auto same =
            SameBytes("name block", Slice(bytes, 36, nameBytes), Slice(sealed, nameOffset, nameBytes));
        !same)
        return same;
    // HID reads whole words.
    const std::size_t keyAreaAt = kConfigBlockSize + (serial ? nameBytes : CeilTo4(nameBytes));
    if (static_cast<std::size_t>(rig.pub.ExtKeyAreaPos) != keyAreaAt)
        return AssertionFailure() << "ExtKeyAreaPos " << rig.pub.ExtKeyAreaPos << ", want " << keyAreaAt;
    // The key area is compared with the sealed image from offset 32, and its length comes from the
    // records-end word minus the header size.
    const std::size_t records = ImageWord(sealed, kHeaderRecordsEnd) - kDeviceHeaderSize;
    if (bytes.size() != keyAreaAt + (serial ? records : CeilTo4(records)))
        return AssertionFailure() << bytes.size() << " bytes read";
    if (auto same = SameBytes("key area", Slice(bytes, keyAreaAt, records), Slice(sealed, 32, records));
        !same)
        return same;

    // Decoding works on a copy of the original project, so CompareTabs can show any tab that the
    // read changed.
    core::Project read = original;
    const std::string decoded = DecodeReadBytes(bytes, rig.pub.ExtKeyAreaPos, rig.pub.ChipType, read);
    if (!decoded.empty()) return AssertionFailure() << decoded;
    const std::string differences = CompareTabs(read, original);
    if (!differences.empty()) return AssertionFailure() << differences;
    return AssertionSuccess();
}

void ProgrammedRemote::SetUp() {
    // Each check below stops SetUp at once, so no test body runs against a remote that is not set
    // up.
    ASSERT_FALSE(Library().empty()) << "the shipped library did not build";
    std::string error;
    ASSERT_TRUE(StartRemote(rig, GetParam(), error)) << error;
    ASSERT_TRUE(PutProgrammedRemote(rig, GetParam().chipType, kModelId, kPreviousCounter));
    project = ProgrammedProject(kModelId, 3);
    image = BuildProjectImage(project);
    // The image must be longer than 200 bytes before the test uses it.
    ASSERT_GT(image.size(), 200u);
}

} // namespace ir::device::e2e
