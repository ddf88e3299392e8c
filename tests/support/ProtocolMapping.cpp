#include "support/ProtocolMapping.h"

#include <functional>
#include <optional>
#include <set>

namespace ir::testsupport {

namespace {

constexpr const char* kFlipper = "flipper-irdb-cc0";
constexpr const char* kArduino = "Arduino-IRremote";
constexpr const char* kSigrok = "sigrok-dumps";

using Stated = std::map<std::string, std::int64_t>;
using Values = std::vector<ExpectedValue>;
// The values one format must give back; nullopt when that format cannot carry the stated signal.
using ValuesFn = std::function<std::optional<Values>(const Stated&)>;

struct Candidate {
    std::string protocolId;
    ValuesFn values;
};

struct Row {
    std::string source;
    std::string protocol;
    std::vector<Candidate> candidates;
    std::string note;
};

// --- partly known numbers ---------------------------------------------------------------------

constexpr ExpectedValue kFree{0, 0};

std::uint64_t widthMask(int width) {
    return width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
}

ExpectedValue known(std::int64_t v) {
    return {v, ~std::uint64_t{0}};
}

ExpectedValue stated(const Stated& s, const char* name) {
    const auto it = s.find(name);
    return it == s.end() ? kFree : known(it->second);
}

bool isKnown(const ExpectedValue& v, int width) {
    return (v.mask & widthMask(width)) == widthMask(width);
}

// width bits of v from bit shift up.
ExpectedValue bitsOf(const ExpectedValue& v, int shift, int width) {
    const std::uint64_t m = widthMask(width);
    return {static_cast<std::int64_t>((static_cast<std::uint64_t>(v.value) >> shift) & m),
            (v.mask >> shift) & m};
}

ExpectedValue inverted(const ExpectedValue& v, int width) {
    const std::uint64_t m = widthMask(width);
    return {static_cast<std::int64_t>(~static_cast<std::uint64_t>(v.value) & m), v.mask & m};
}

// low | high << shift; the two must not overlap.
ExpectedValue joined(const ExpectedValue& low, const ExpectedValue& high, int shift) {
    return {static_cast<std::int64_t>(static_cast<std::uint64_t>(low.value) |
                                      (static_cast<std::uint64_t>(high.value) << shift)),
            low.mask | (high.mask << shift)};
}

ExpectedValue xored(const ExpectedValue& a, const ExpectedValue& b) {
    return {a.value ^ b.value, a.mask & b.mask};
}

// False only when both bytes are known and b is not the inverse of a.
bool invertedPair(const ExpectedValue& a, const ExpectedValue& b) {
    if (!isKnown(a, 8) || !isKnown(b, 8)) return true;
    return ((a.value ^ b.value) & 0xFF) == 0xFF;
}

// Nothing stated: any values do.
Values orAnything(Values v) {
    for (const auto& e : v)
        if (e.mask != 0) return v;
    return {};
}

// --- NEC and Samsung: four bytes as sent ------------------------------------------------------

using BytesFn = std::function<std::optional<Values>(const Stated&)>;

// Formats whose fourth byte is the inverted third: their parameters are the first three bytes.
const std::set<std::string> kThreeByteNec = {"PID0051", "PID0207", "PID0208",
                                             "PID0200", "PID0201", "PID0202"};

std::vector<Candidate> necFamily(const BytesFn& bytes, std::initializer_list<const char*> ids) {
    std::vector<Candidate> out;
    for (const char* id : ids) {
        const bool three = kThreeByteNec.count(id) != 0;
        out.push_back({id, [bytes, three](const Stated& s) -> std::optional<Values> {
                           const auto b = bytes(s);
                           if (!b) return std::nullopt;
                           if (!three) return *b;
                           if (!invertedPair((*b)[2], (*b)[3])) return std::nullopt;
                           return Values{(*b)[0], (*b)[1], (*b)[2]};
                       }});
    }
    return out;
}

// NEC with the 9 ms leader: the formats with a ditto (PID0051, PID0295), without repeat
// (PID0207, PID0211) and repeating the frame (PID0208, PID0210).
std::vector<Candidate> nec(const BytesFn& bytes) {
    return necFamily(bytes, {"PID0051", "PID0207", "PID0208", "PID0295", "PID0211", "PID0210"});
}
std::vector<Candidate> necFourBytesFirst(const BytesFn& bytes) {
    return necFamily(bytes, {"PID0295", "PID0211", "PID0210", "PID0051", "PID0207", "PID0208"});
}
// The 4.5 ms leader of Samsung remotes: NECx and Samsung32.
std::vector<Candidate> samsung(const BytesFn& bytes) {
    return necFamily(bytes, {"PID0203", "PID0204", "PID0200", "PID0201", "PID0202"});
}

std::optional<Values> flipperNecBytes(const Stated& s) {
    const ExpectedValue a = stated(s, "address");
    const ExpectedValue c = stated(s, "command");
    return Values{bitsOf(a, 0, 8), inverted(bitsOf(a, 0, 8), 8), bitsOf(c, 0, 8),
                  inverted(bitsOf(c, 0, 8), 8)};
}

std::optional<Values> flipperNecExtBytes(const Stated& s) {
    const ExpectedValue a = stated(s, "address");
    const ExpectedValue c = stated(s, "command");
    return Values{bitsOf(a, 0, 8), bitsOf(a, 8, 8), bitsOf(c, 0, 8), bitsOf(c, 8, 8)};
}

std::optional<Values> flipperSamsungBytes(const Stated& s) {
    const ExpectedValue a = stated(s, "address");
    const ExpectedValue c = stated(s, "command");
    return Values{bitsOf(a, 0, 8), bitsOf(a, 0, 8), bitsOf(c, 0, 8), inverted(bitsOf(c, 0, 8), 8)};
}

// IRremote prints an address up to 0xFF when the second address byte is the convention's
// (the inverse for NEC, a copy for Samsung), but also a 16-bit address whose high byte is 0; the
// raw data, where given, tells the two apart.
ExpectedValue secondAddressByte(const Stated& s, bool copy) {
    const ExpectedValue a = stated(s, "address");
    if (a.value > 0xFF) return bitsOf(a, 8, 8);
    const ExpectedValue raw = stated(s, "raw-data");
    if (isKnown(raw, 64) && bitsOf(raw, 8, 8).value == 0) return known(0);
    return copy ? bitsOf(a, 0, 8) : inverted(bitsOf(a, 0, 8), 8);
}

// IRremote's NEC: the address as above, the command one byte and its inverse.
std::optional<Values> arduinoNecBytes(const Stated& s) {
    const ExpectedValue a = stated(s, "address");
    const ExpectedValue c = stated(s, "command");
    if (!isKnown(a, 64) || !isKnown(c, 64)) return Values(4, kFree);
    return Values{bitsOf(a, 0, 8), secondAddressByte(s, false), bitsOf(c, 0, 8),
                  inverted(bitsOf(c, 0, 8), 8)};
}

// Onkyo: NEC timing with a 16-bit command (low byte first) and the NEC address convention.
std::optional<Values> arduinoOnkyoBytes(const Stated& s) {
    const ExpectedValue a = stated(s, "address");
    const ExpectedValue c = stated(s, "command");
    if (!isKnown(a, 64) || !isKnown(c, 64)) return Values(4, kFree);
    return Values{bitsOf(a, 0, 8), secondAddressByte(s, false), bitsOf(c, 0, 8), bitsOf(c, 8, 8)};
}

// Apple: the fixed address 0x87EE, then the command and the address IRremote prints (a device id).
std::optional<Values> arduinoAppleBytes(const Stated& s) {
    return Values{known(0xEE), known(0x87), bitsOf(stated(s, "command"), 0, 8),
                  bitsOf(stated(s, "address"), 0, 8)};
}

// IRremote's Samsung: the address as above (an 8-bit address is sent twice); a command up to 0xFF
// is sent with its inverse, a larger one as two bytes.
std::optional<Values> arduinoSamsungBytes(const Stated& s) {
    const ExpectedValue a = stated(s, "address");
    const ExpectedValue c = stated(s, "command");
    if (!isKnown(a, 64) || !isKnown(c, 64)) return Values(4, kFree);
    const ExpectedValue fourth = c.value <= 0xFF ? inverted(bitsOf(c, 0, 8), 8) : bitsOf(c, 8, 8);
    return Values{bitsOf(a, 0, 8), secondAddressByte(s, true), bitsOf(c, 0, 8), fourth};
}

std::optional<Values> unstatedBytes(const Stated&) {
    return Values(4, kFree);
}

// --- 42-bit NEC (Aiwa) ------------------------------------------------------------------------

// 13-bit address: D = its low 8 bits, S = its high 5 bits.
std::optional<Values> aiwaValues(const ExpectedValue& address13, const ExpectedValue& command8) {
    return Values{bitsOf(address13, 0, 8), bitsOf(address13, 8, 5), bitsOf(command8, 0, 8)};
}

std::vector<Candidate> aiwa(std::function<std::optional<Values>(const Stated&)> values) {
    return {{"PID0216", values}, {"PID0217", values}};
}

std::optional<Values> flipperNec42(const Stated& s) {
    return aiwaValues(bitsOf(stated(s, "address"), 0, 13), bitsOf(stated(s, "command"), 0, 8));
}

// NEC42ext: 26 address bits and 16 command bits as sent; Aiwa carries them only when the second
// halves are the inverted first halves.
std::optional<Values> flipperNec42Ext(const Stated& s) {
    const ExpectedValue a = stated(s, "address");
    const ExpectedValue c = stated(s, "command");
    const ExpectedValue a0 = bitsOf(a, 0, 13);
    const ExpectedValue a1 = bitsOf(a, 13, 13);
    const ExpectedValue c0 = bitsOf(c, 0, 8);
    const ExpectedValue c1 = bitsOf(c, 8, 8);
    if (isKnown(a, 26) && a1.value != inverted(a0, 13).value) return std::nullopt;
    if (!invertedPair(c0, c1)) return std::nullopt;
    return aiwaValues(a0, c0);
}

// --- RC5, RC6 ---------------------------------------------------------------------------------

// Our first RC5 parameter: the field bit (1 for commands 0-63) then the toggle.
ExpectedValue rc5Control(const ExpectedValue& fieldBit, const ExpectedValue& toggle) {
    return joined(bitsOf(toggle, 0, 1), bitsOf(fieldBit, 0, 1), 1);
}

// A 7-bit command's field bit: the inverted bit 6.
ExpectedValue fieldBitOf(const ExpectedValue& command7) {
    return inverted(bitsOf(command7, 6, 1), 1);
}

// Flipper RC5 sends the field bit 1 and RC5X 0; the files give no toggle.
ValuesFn flipperRc5(int fieldBit) {
    return [fieldBit](const Stated& s) -> std::optional<Values> {
        return Values{rc5Control(known(fieldBit), kFree), bitsOf(stated(s, "address"), 0, 5),
                      bitsOf(stated(s, "command"), 0, 6)};
    };
}

// IRremote prints "Toggle=1" only when it is set.
ExpectedValue arduinoToggle(const Stated& s) {
    const ExpectedValue t = stated(s, "toggle");
    return isKnown(t, 1) ? t : known(0);
}

std::optional<Values> arduinoRc5(const Stated& s) {
    const ExpectedValue c = stated(s, "command");
    return Values{rc5Control(fieldBitOf(c), arduinoToggle(s)), bitsOf(stated(s, "address"), 0, 5),
                  bitsOf(c, 0, 6)};
}

// Marantz: RC5x, the extra 6 bits after the gap are IRremote's "Extra".
std::optional<Values> arduinoMarantz(const Stated& s) {
    const ExpectedValue c = stated(s, "command");
    return Values{rc5Control(fieldBitOf(c), arduinoToggle(s)), bitsOf(stated(s, "address"), 0, 5),
                  bitsOf(c, 0, 6), bitsOf(stated(s, "extra"), 0, 6)};
}

// RC6 mode 0: start bit 1, mode 0, address, command.
std::optional<Values> rc6Mode0(const Stated& s) {
    const ExpectedValue mode = stated(s, "mode");
    if (isKnown(mode, 64) && mode.value != 0) return std::nullopt;
    const bool valuesStated = s.count("address") != 0 || s.count("command") != 0;
    return Values{valuesStated ? known(1) : kFree, valuesStated ? known(0) : mode,
                  bitsOf(stated(s, "address"), 0, 8), bitsOf(stated(s, "command"), 0, 8)};
}

// RC6 mode 6 with 32 bits (RC6A, "6B" remotes): only when no other mode is stated.
std::optional<Values> rc6Mode6(const Stated& s) {
    const ExpectedValue mode = stated(s, "mode");
    if (isKnown(mode, 64) && mode.value != 6) return std::nullopt;
    return Values(4, kFree);
}

// --- Sony -------------------------------------------------------------------------------------

// PID0003 (12 bits: F, D:5), PID0219 (15: F, D:8), PID0220 (20: F, D:5, S:8).
ValuesFn sony(int width) {
    return [width](const Stated& s) -> std::optional<Values> {
        const ExpectedValue bits = stated(s, "bits");
        if (isKnown(bits, 64) && bits.value != width) return std::nullopt;
        const ExpectedValue a = stated(s, "address");
        const ExpectedValue c = bitsOf(stated(s, "command"), 0, 7);
        const int addressBits = width - 7;
        if (isKnown(a, 64) && (static_cast<std::uint64_t>(a.value) >> addressBits) != 0) return std::nullopt;
        if (width == 20) return orAnything(Values{c, bitsOf(a, 0, 5), bitsOf(a, 5, 8)});
        return orAnything(Values{c, bitsOf(a, 0, addressBits)});
    };
}

std::vector<Candidate> sonyAll() {
    return {{"PID0003", sony(12)}, {"PID0219", sony(15)}, {"PID0220", sony(20)}};
}

// --- Kaseikyo ---------------------------------------------------------------------------------

// The bytes after the vendor code: b2 = parity nibble + a nibble, b3, b4; the sixth byte, the
// parity byte b2 ^ b3 ^ b4, follows from them.
struct KaseikyoFrame {
    std::int64_t vendor = 0;
    ExpectedValue b2, b3, b4;
};
using KaseikyoFn = std::function<std::optional<KaseikyoFrame>(const Stated&)>;

// The vendor parity nibble: the XOR of the four nibbles of the vendor code.
std::int64_t vendorParity(std::int64_t vendor) {
    const std::int64_t x = (vendor ^ (vendor >> 8)) & 0xFF;
    return (x ^ (x >> 4)) & 0xF;
}

std::vector<Candidate> kaseikyo(const KaseikyoFn& frame) {
    const auto byVendor = [frame](std::int64_t vendor, auto values) -> ValuesFn {
        return [frame, vendor, values](const Stated& s) -> std::optional<Values> {
            const auto f = frame(s);
            if (!f || (vendor >= 0 && f->vendor != vendor)) return std::nullopt;
            return values(*f);
        };
    };
    return {
        // Panasonic and JVC-48: D, S, F are bytes 2-4 whole.
        {"PID0224", byVendor(0x2002,
                             [](const KaseikyoFrame& f) {
                                 return Values{f.b2, f.b3, f.b4};
                             })},
        {"PID0227", byVendor(0x0103,
                             [](const KaseikyoFrame& f) {
                                 return Values{f.b2, f.b3, f.b4};
                             })},
        // Denon-K: 0:4, D:4, S:4, F:12.
        {"PID0226",
         byVendor(
             0x3254,
             [](const KaseikyoFrame& f) {
                 return Values{bitsOf(f.b2, 4, 4), bitsOf(f.b3, 0, 4), joined(bitsOf(f.b3, 4, 4), f.b4, 4)};
             })},
        // Any vendor: M, N, D (the nibble after the parity), S, F and E, the low nibble of the
        // parity byte; PID0233's check C is the parity byte's high nibble.
        {"PID0233", byVendor(-1,
                             [](const KaseikyoFrame& f) -> std::optional<Values> {
                                 return Values{known(f.vendor & 0xFF),
                                               known(f.vendor >> 8),
                                               bitsOf(f.b2, 4, 4),
                                               f.b3,
                                               f.b4,
                                               bitsOf(xored(xored(f.b2, f.b3), f.b4), 0, 4)};
                             })},
    };
}

// Flipper: address = id << 24 | vendor << 8 | genre1 << 4 | genre2, a 10-bit command:
//   b2 = parity | genre1 << 4, b3 = genre2 | command:4 << 4, b4 = id << 6 | command >> 4.
std::optional<KaseikyoFrame> flipperKaseikyo(const Stated& s) {
    const ExpectedValue a = stated(s, "address");
    const ExpectedValue c = stated(s, "command");
    if (!isKnown(a, 32)) return std::nullopt;
    KaseikyoFrame f;
    f.vendor = bitsOf(a, 8, 16).value;
    f.b2 = joined(known(vendorParity(f.vendor)), bitsOf(a, 4, 4), 4);
    f.b3 = joined(bitsOf(a, 0, 4), bitsOf(c, 0, 4), 4);
    f.b4 = joined(bitsOf(c, 4, 6), bitsOf(a, 24, 2), 6);
    return f;
}

// IRremote: a 12-bit address and an 8-bit command: b2 = parity | address:4 << 4, b3 = address >> 4,
// b4 = command. The vendor is fixed by the protocol name or given as "Extra".
KaseikyoFn arduinoKaseikyo(std::int64_t fixedVendor) {
    return [fixedVendor](const Stated& s) -> std::optional<KaseikyoFrame> {
        const ExpectedValue a = stated(s, "address");
        const ExpectedValue extra = stated(s, "extra");
        KaseikyoFrame f;
        if (fixedVendor >= 0) {
            f.vendor = fixedVendor;
        } else {
            if (!isKnown(extra, 16)) return std::nullopt;
            f.vendor = bitsOf(extra, 0, 16).value;
        }
        f.b2 = joined(known(vendorParity(f.vendor)), bitsOf(a, 0, 4), 4);
        f.b3 = bitsOf(a, 4, 8);
        f.b4 = bitsOf(stated(s, "command"), 0, 8);
        return f;
    };
}

// --- Denon, Sharp, JVC, Bose, RCA, Pioneer ----------------------------------------------------

// The two extension bits after D:5 and F:8: 0 Denon, 1 Sharp (IRremote prints some Sharp frames
// as Denon; its raw data holds the bits).
ValuesFn denonSharp(std::int64_t extension, std::int64_t byName, bool fourteenBits) {
    return [=](const Stated& s) -> std::optional<Values> {
        const ExpectedValue raw = stated(s, "raw-data");
        const std::int64_t ext = isKnown(raw, 64) ? bitsOf(raw, 13, 2).value : byName;
        if (ext != extension) return std::nullopt;
        const ExpectedValue d = bitsOf(stated(s, "address"), 0, 5);
        const ExpectedValue f = bitsOf(stated(s, "command"), 0, 8);
        if (fourteenBits) return Values{joined(joined(d, f, 5), known(extension), 13)};
        return Values{d, f};
    };
}

std::vector<Candidate> denonOrSharp(std::int64_t byName) {
    std::vector<Candidate> denon = {{"PID0239", denonSharp(0, byName, false)},
                                    {"PID0237", denonSharp(0, byName, false)},
                                    {"PID0338", denonSharp(0, byName, true)}};
    std::vector<Candidate> sharp = {{"PID0240", denonSharp(1, byName, false)},
                                    {"PID0238", denonSharp(1, byName, false)},
                                    {"PID0338", denonSharp(1, byName, true)}};
    std::vector<Candidate>& first = byName == 0 ? denon : sharp;
    std::vector<Candidate>& second = byName == 0 ? sharp : denon;
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::optional<Values> addressCommand8(const Stated& s) {
    return orAnything(Values{bitsOf(stated(s, "address"), 0, 8), bitsOf(stated(s, "command"), 0, 8)});
}

std::int64_t reversedByte(std::int64_t v) {
    std::int64_t r = 0;
    for (int i = 0; i < 8; ++i)
        r |= ((v >> i) & 1) << (7 - i);
    return r;
}

std::optional<Values> arduinoBose(const Stated& s) {
    const ExpectedValue c = bitsOf(stated(s, "command"), 0, 8);
    if (!isKnown(c, 8)) return Values{};
    return Values{known(reversedByte(c.value))};
}

std::optional<Values> flipperRca(const Stated& s) {
    return Values{bitsOf(stated(s, "address"), 0, 4), bitsOf(stated(s, "command"), 0, 8)};
}

std::optional<Values> flipperPioneer(const Stated& s) {
    const ExpectedValue a = bitsOf(stated(s, "address"), 0, 8);
    return Values{a, inverted(a, 8), bitsOf(stated(s, "command"), 0, 8)};
}

std::optional<Values> anything(const Stated&) {
    return Values{};
}

std::vector<Candidate> anyOf(std::initializer_list<const char*> ids) {
    std::vector<Candidate> out;
    for (const char* id : ids)
        out.push_back({id, anything});
    return out;
}

// --- the table --------------------------------------------------------------------------------

const std::vector<Row>& rows() {
    static const std::vector<Row> table = [] {
        const char* kNoFormat = "no format for it in the library";
        std::vector<Row> t = {
            // Flipper Zero's infrared library names.
            {kFlipper, "NEC", nec(flipperNecBytes), ""},
            {kFlipper, "NECext", necFourBytesFirst(flipperNecExtBytes), ""},
            {kFlipper, "NEC42", aiwa(flipperNec42), ""},
            {kFlipper, "NEC42ext", aiwa(flipperNec42Ext), "only when its halves are inverted copies (Aiwa)"},
            {kFlipper, "Samsung32", samsung(flipperSamsungBytes), ""},
            {kFlipper, "RC5", {{"PID0045", flipperRc5(1)}}, ""},
            {kFlipper, "RC5X", {{"PID0045", flipperRc5(0)}}, "RC5 with the field bit 0 (commands 64-127)"},
            {kFlipper, "RC6", {{"PID0176", rc6Mode0}}, ""},
            {kFlipper, "SIRC", {{"PID0003", sony(12)}}, ""},
            {kFlipper,
             "SIRC15",
             {{"PID0219", sony(15)}},
             "the address must fit 8 bits (Flipper refuses a longer one too)"},
            {kFlipper, "SIRC20", {{"PID0220", sony(20)}}, ""},
            {kFlipper, "Kaseikyo", kaseikyo(flipperKaseikyo), ""},
            {kFlipper, "RCA", {{"PID0241", flipperRca}, {"PID0242", flipperRca}}, ""},
            {kFlipper, "Pioneer", {{"PID0214", flipperPioneer}}, ""},
            // Arduino-IRremote's names, as its decoder prints them.
            {kArduino, "NEC", nec(arduinoNecBytes), ""},
            {kArduino, "NEC2", nec(arduinoNecBytes), "NEC whose held key repeats the frame"},
            {kArduino, "Onkyo", necFourBytesFirst(arduinoOnkyoBytes), "NEC with 16-bit address and command"},
            {kArduino, "Apple", necFourBytesFirst(arduinoAppleBytes), "NEC with the address 0x87EE"},
            {kArduino, "Samsung", samsung(arduinoSamsungBytes), ""},
            {kArduino, "Samsung48", {}, "no Samsung48 format (4.5 ms leader, 48 bits)"},
            {kArduino, "Sony", sonyAll(), ""},
            {kArduino, "RC5", {{"PID0045", arduinoRc5}}, ""},
            {kArduino, "Marantz", {{"PID0047", arduinoMarantz}}, "RC5x: the 6 bits after the gap are Extra"},
            {kArduino, "RC6", {{"PID0176", rc6Mode0}}, ""},
            {kArduino,
             "RC6A",
             {},
             "RC6 mode 6 with 31 bits after the trailer (a 15-bit customer code); PID0060 reads 32"},
            {kArduino, "Panasonic", kaseikyo(arduinoKaseikyo(0x2002)), ""},
            {kArduino, "Kaseikyo", kaseikyo(arduinoKaseikyo(-1)), "vendor code in Extra"},
            {kArduino, "Kaseikyo_Denon", kaseikyo(arduinoKaseikyo(0x3254)), ""},
            {kArduino, "Denon", denonOrSharp(0), "the extension bits of the raw data decide Denon or Sharp"},
            {kArduino, "Sharp", denonOrSharp(1), ""},
            {kArduino,
             "JVC",
             {{"PID0235", addressCommand8}, {"PID0271", addressCommand8}, {"PID0236", addressCommand8}},
             ""},
            {kArduino, "BoseWave", {{"PID0249", arduinoBose}}, "F is the bit-reversed command"},
            {kArduino, "LG", {}, kNoFormat},
            {kArduino, "Lego", {}, kNoFormat},
            {kArduino, "FAST", {}, kNoFormat},
            {kArduino, "MagiQuest", {}, kNoFormat},
            {kArduino, "Bang&Olufsen", {}, "455 kHz protocol; no format for it"},
            {kArduino, "PulseDistance", {}, "IRremote's generic decode of its own test pattern"},
            {kArduino, "PulseWidth", {}, "IRremote's generic decode of its own test pattern"},
            // sigrok-dumps: the folder names the protocol; no values are stated.
            {kSigrok, "NEC", nec(unstatedBytes), ""},
            {kSigrok, "RC5", {{"PID0045", anything}}, ""},
            {kSigrok, "RC6", {{"PID0176", rc6Mode0}, {"PID0060", rc6Mode6}}, ""},
            {kSigrok, "SIRC", anyOf({"PID0003", "PID0219", "PID0220"}), ""},
        };
        return t;
    }();
    return table;
}

const Row* findRow(const std::string& source, const std::string& protocol) {
    for (const Row& r : rows())
        if (r.source == source && r.protocol == protocol) return &r;
    return nullptr;
}

bool valueMatches(const ExpectedValue& e, std::int64_t actual) {
    return ((static_cast<std::uint64_t>(actual) ^ static_cast<std::uint64_t>(e.value)) & e.mask) == 0;
}

} // namespace

const std::vector<ProtocolRow>& protocolRows() {
    static const std::vector<ProtocolRow> out = [] {
        std::vector<ProtocolRow> v;
        for (const Row& r : rows()) {
            ProtocolRow p{r.source, r.protocol, {}, r.note};
            for (const Candidate& c : r.candidates)
                p.protocolIds.push_back(c.protocolId);
            v.push_back(std::move(p));
        }
        return v;
    }();
    return out;
}

const ProtocolRow* findProtocolRow(const std::string& source, const std::string& protocol) {
    for (const ProtocolRow& r : protocolRows())
        if (r.source == source && r.protocol == protocol) return &r;
    return nullptr;
}

std::vector<ExpectedDecode> expectedDecodes(const std::string& source, const std::string& protocol,
                                            const std::map<std::string, std::int64_t>& stated) {
    std::vector<ExpectedDecode> out;
    const Row* row = findRow(source, protocol);
    if (row == nullptr) return out;
    for (const Candidate& c : row->candidates) {
        const auto values = c.values(stated);
        if (values) out.push_back({c.protocolId, orAnything(*values)});
    }
    return out;
}

std::vector<ExpectedDecode> expectedDecodes(const Capture& capture) {
    return expectedDecodes(capture.source, capture.protocol, capture.stated);
}

std::vector<ExpectedDecode> expectedDecodes(const ParsedSignal& signal) {
    return expectedDecodes(kFlipper, signal.protocol,
                           {{"address", static_cast<std::int64_t>(signal.address)},
                            {"command", static_cast<std::int64_t>(signal.command)}});
}

std::vector<std::int64_t> resultValues(const engine::RecognitionResult& result) {
    std::vector<std::int64_t> out;
    for (const engine::UserParameter& p : result.parameters)
        if (!p.toggle) out.push_back(p.value);
    return out;
}

engine::Int32List encodeValues(const ExpectedDecode& expected) {
    engine::Int32List out;
    for (const ExpectedValue& v : expected.values)
        out.push_back(static_cast<std::int32_t>(static_cast<std::uint64_t>(v.value) & v.mask));
    return out;
}

bool matchesExpected(const ExpectedDecode& expected, const engine::RecognitionResult& result) {
    if (result.protocolId != expected.protocolId) return false;
    if (expected.values.empty()) return true;
    const std::vector<std::int64_t> actual = resultValues(result);
    if (actual.size() != expected.values.size()) return false;
    for (std::size_t i = 0; i < actual.size(); ++i)
        if (!valueMatches(expected.values[i], actual[i])) return false;
    return true;
}

bool matchesExpected(const std::vector<ExpectedDecode>& expected, const engine::RecognitionResult& result) {
    for (const ExpectedDecode& e : expected)
        if (matchesExpected(e, result)) return true;
    return false;
}

} // namespace ir::testsupport
