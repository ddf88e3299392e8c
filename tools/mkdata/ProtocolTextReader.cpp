/*
 * Reads the text form of a protocol library, line by line, into a LibrarySource. A Reader collects
 * the key/value pairs of the section it is in. A new header, or the end of the text, finishes that
 * section. It becomes the library's name and header bytes, a ProtocolRecord, a FrameRecord or a
 * FieldRecord, checked against ranges and byte capacities. Frames hang under the latest protocol's
 * root and fields under the latest frame, so section order is tree order. References between
 * frames or fields are only recorded while reading. closeProtocol checks them once the whole
 * protocol is known, together with the node count and the written block size. Any fault throws
 * ProtocolTextError with the file and line.
 */
#include "ProtocolTextReader.h"

#include "TextSyntax.h"
#include "base/TextCodec.h"
#include "engine/FormatQueries.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

namespace ir::mkdata {

namespace {

using engine::FormatNode;

// None is the state before the first header and right after a section is finished.
enum class Section { None, Library, Protocol, Frame, Field };

// Larger carriers and periods than these are typing mistakes, not protocols.
constexpr std::int64_t kMaxCarrierHz = 500'000;
// This is 10 seconds in microseconds.
constexpr std::int64_t kMaxPeriodUs = 10'000'000;
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
// The largest format block; closeProtocol rejects a protocol whose written block is longer.
constexpr std::size_t kMaxBlockSize = 0xFFFF;

// Lists the keys each section kind accepts; addKey rejects any other. The protocol list also gets
// symbol0 to symbolN−1, one per symbol list. Each static list is built once.
const std::vector<std::string>& keysOf(Section section) {
    static const std::vector<std::string> library{"name", "reserved0", "reserved41", "reserved56"};
    static const std::vector<std::string> protocol = [] {
        std::vector<std::string> keys{
            "outline",     "id",        "description", "carrierHz",      "multiplier",     "digitOrder",
            "chipName",    "reserved0", "reserved383", "dirChipName",    "dirNote",        "dirShow",
            "dirCategory", "dirValue1", "dirValue2",   "dirReserved196", "dirReserved209", "blockPrefix"};
        for (std::size_t i = 0; i < engine::kSymbolListCount; ++i)
            keys.push_back("symbol" + std::to_string(i));
        return keys;
    }();
    static const std::vector<std::string> frame{
        "outline",        "id",     "name",          "sameAs",
        "invertedCopyOf", "digit0", "digit1",        "lastDigitWithSymbols",
        "periodUs",       "repeat", "durationSumUs", "reserved96"};
    static const std::vector<std::string> field{
        "outline", "id",     "name",           "digits",     "waveform", "text",       "data",         "type",
        "user",    "copyOf", "invertedCopyOf", "digitRange", "value",    "expression", "durationSumUs"};
    static const std::vector<std::string> none;
    switch (section) {
    case Section::Library:
        return library;
    case Section::Protocol:
        return protocol;
    case Section::Frame:
        return frame;
    case Section::Field:
        return field;
    case Section::None:
        break;
    }
    return none;
}

// Gives the header text used in error messages, and an empty string for None.
const char* sectionName(Section section) {
    switch (section) {
    case Section::Library:
        return "[library]";
    case Section::Protocol:
        return "[protocol]";
    case Section::Frame:
        return "[frame]";
    case Section::Field:
        return "[field]";
    case Section::None:
        break;
    }
    return "";
}

// Strips only spaces and tabs from both ends. For example, " a b\t" becomes "a b", and an
// all-blank line becomes empty.
std::string_view trimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A key must be non-empty ASCII letters and digits only, so "dir_note" or "digit-0" fail.
bool isKeyText(std::string_view key) {
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// The id must be exactly "PID" and four digits, such as "PID0042". Lowercase "pid0042" fails here,
// even though duplicate ids are compared ignoring case.
bool wellFormedPid(std::string_view id) {
    return id.size() == 7 && id.substr(0, 3) == "PID" &&
           std::all_of(id.begin() + 3, id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One Reader reads one source text. It writes into the caller's LibrarySource through a reference,
// so that library must outlive the Reader.
class Reader {
  public:
    Reader(std::string file, LibrarySource& library, bool allowLibrary)
        : file_(std::move(file)), library_(library), allowLibrary_(allowLibrary) {}

    void run(std::string_view text) {
        // Drops a leading UTF-8 byte order mark, so it does not become part of the first line.
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        std::int32_t number = 0;
        std::size_t pos = 0;
        while (pos <= text.size()) {
            // find gives npos on the last line; min clamps it to the text end.
            const std::size_t end = std::min(text.find('\n', pos), text.size());
            std::string_view line = text.substr(pos, end - pos);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            readLine(line, ++number);
            pos = end + 1;
        }
        // The last section and protocol are only finished here, so the final protocol gets the
        // same checks as those closed by a later [protocol] header.
        finishSection();
        closeProtocol();
    }

  private:
    // raw is the trimmed text after '='; line is where it stood, for error messages.
    struct Value {
        std::string raw;
        std::int32_t line = 0;
    };
    struct IdUse {
        std::int32_t id = 0;
        std::int32_t line = 0;
    };
    // A sameAs, invertedCopyOf or copyOf kept until closeProtocol. toFrame chooses between frame
    // ids and field positions; from is the referring node's id.
    struct Reference {
        bool toFrame = false;
        std::int32_t from = 0;
        std::int32_t to = 0;
        std::int32_t line = 0;
        std::string key;
    };

    [[noreturn]] void fail(std::int32_t line, const std::string& message) const {
        throw ProtocolTextError(file_, line, message);
    }

    void readLine(std::string_view line, std::int32_t number) {
        line = trimBlanks(line);
        // Only a line whose first non-blank character is '#' is a comment; a '#' after a value
        // stays part of the value.
        if (line.empty() || line.front() == '#') return;
        if (line.front() == '[') {
            // The line is non-empty here, so back() is valid. A lone "[" fails, because its last
            // character is '['.
            if (line.back() != ']') fail(number, "a section header ends in ]");
            beginSection(trimBlanks(line.substr(1, line.size() - 2)), number);
            return;
        }
        // The line splits at the first '=', so a value may itself contain '='.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) fail(number, "expected \"key = value\" or a [section] header");
        const std::string_view key = trimBlanks(line.substr(0, eq));
        if (!isKeyText(key)) fail(number, "\"" + std::string(key) + "\" is no key (letters and digits only)");
        addKey(key, trimBlanks(line.substr(eq + 1)), number);
    }

    void beginSection(std::string_view name, std::int32_t line) {
        // Finishes the previous section first. This way the checks below see its result; for
        // example, entry_ is set by finishing the [protocol] just before a [frame].
        finishSection();
        Section next = Section::None;
        if (name == "library") {
            if (!allowLibrary_) fail(line, "[library] may only appear in library.txt");
            if (library_.librarySection)
                fail(line, "a second [library] section (the first is at " + library_.librarySection->file +
                               ":" + std::to_string(library_.librarySection->line) + ")");
            // A [library] header ends any protocol in progress, with its whole-protocol checks.
            closeProtocol();
            library_.librarySection = SourcePlace{file_, line};
            next = Section::Library;
        } else if (name == "protocol") {
            // The previous protocol is checked and forgotten here. entry_ for the new one is only
            // set once its section is finished at the next header.
            closeProtocol();
            next = Section::Protocol;
        } else if (name == "frame") {
            if (!entry_) fail(line, "[frame] before any [protocol]");
            next = Section::Frame;
        } else if (name == "field") {
            // frame_ is set by finishFrame and cleared by closeProtocol, so a field can never
            // attach to a frame of an earlier protocol.
            if (frame_ == nullptr) fail(line, "[field] before any [frame] of this protocol");
            next = Section::Field;
        } else {
            fail(line, "unknown section [" + std::string(name) + "]");
        }
        section_ = next;
        sectionLine_ = line;
    }

    // Values are only stored here and parsed when the section finishes. So a bad value is reported
    // at its own line, but only after the rest of the section has been read.
    void addKey(std::string_view key, std::string_view raw, std::int32_t line) {
        if (section_ == Section::None) fail(line, "\"" + std::string(key) + "\" before any section");
        const auto& known = keysOf(section_);
        if (std::find(known.begin(), known.end(), key) == known.end())
            fail(line, "unknown key \"" + std::string(key) + "\" in " + sectionName(section_));
        if (const Value* first = find(key))
            fail(line, "duplicate key \"" + std::string(key) + "\" (first at line " +
                           std::to_string(first->line) + ")");
        values_.emplace(std::string(key), Value{std::string(raw), line});
    }

    void finishSection() {
        switch (section_) {
        case Section::Library:
            finishLibrary();
            break;
        case Section::Protocol:
            finishProtocol();
            break;
        case Section::Frame:
            finishFrame();
            break;
        case Section::Field:
            finishField();
            break;
        case Section::None:
            break;
        }
        section_ = Section::None;
        values_.clear();
    }

    // ---- values of the current section ----

    const Value* find(std::string_view key) const {
        // The transparent std::less<> lets a string_view be looked up without building a
        // std::string.
        const auto it = values_.find(key);
        return it == values_.end() ? nullptr : &it->second;
    }

    const Value& require(std::string_view key) const {
        const Value* v = find(key);
        // A missing required key is reported at the section's header line.
        if (v == nullptr)
            fail(sectionLine_, std::string(sectionName(section_)) + " needs \"" + std::string(key) + "\"");
        return *v;
    }

    // A defaulted key has no line of its own, so errors about it point at the section header.
    std::int32_t lineOf(std::string_view key) const {
        const Value* v = find(key);
        return v != nullptr ? v->line : sectionLine_;
    }

    // capacity = the ShortString's byte count; 0 = no limit.
    std::string textOf(const Value& v, std::string_view key, std::size_t capacity) const {
        // Unquotes the value, converts it to GB18030 and back, and rejects text that does not
        // survive the round trip. The capacity is counted in GB18030 bytes, which may differ from
        // the UTF-8 length. The UTF-8 text is what gets returned.
        std::string error;
        std::optional<std::string> text = UnquoteText(v.raw, error);
        if (!text) fail(v.line, std::string(key) + ": " + error);
        const std::string stored = base::utf8ToGb(*text);
        if (base::gbToUtf8(stored) != *text)
            fail(v.line, std::string(key) + " holds text that is not UTF-8 or has no GB18030 form");
        if (capacity > 0 && stored.size() > capacity)
            fail(v.line, std::string(key) + " is " + std::to_string(stored.size()) +
                             " bytes long in GB18030; it holds at most " + std::to_string(capacity));
        return *text;
    }

    std::string text(std::string_view key, std::size_t capacity, std::string_view fallback) const {
        const Value* v = find(key);
        // The fallback is used as is, without the checks textOf makes.
        return v != nullptr ? textOf(*v, key, capacity) : std::string(fallback);
    }

    std::int64_t integerOf(const Value& v, std::string_view key, std::int64_t low, std::int64_t high) const {
        // The bounds are inclusive, as the error message states.
        const auto n = ParseInteger(v.raw, low, high);
        if (!n)
            fail(v.line, std::string(key) + " must be a whole number from " + std::to_string(low) + " to " +
                             std::to_string(high) + ", not \"" + v.raw + "\"");
        return *n;
    }

    std::int64_t integer(std::string_view key, std::int64_t low, std::int64_t high,
                         std::int64_t fallback) const {
        const Value* v = find(key);
        return v != nullptr ? integerOf(*v, key, low, high) : fallback;
    }

    // Takes one of the given words or a number 0 to 255. The error message lists all the allowed
    // words.
    std::uint8_t byteWordOf(const Value& v, std::string_view key, std::span<const ByteWord> words) const {
        const auto b = ParseByteWord(v.raw, words);
        if (!b) {
            std::string choices;
            for (const ByteWord& w : words)
                choices += std::string(w.word) + ", ";
            fail(v.line, std::string(key) + " must be one of " + choices + "or a number 0-255, not \"" +
                             v.raw + "\"");
        }
        return *b;
    }

    std::uint8_t byteWord(std::string_view key, std::span<const ByteWord> words,
                          std::uint8_t fallback) const {
        const Value* v = find(key);
        return v != nullptr ? byteWordOf(*v, key, words) : fallback;
    }

    template <std::size_t N> std::array<std::uint8_t, N> bytes(std::string_view key) const {
        std::array<std::uint8_t, N> out{};
        const Value* v = find(key);
        // A missing key gives N zero bytes; a given one must be exactly 2·N hex digits.
        if (v == nullptr) return out;
        const auto b = ParseHexBytes(v->raw, N);
        if (!b) fail(v->line, std::string(key) + " must be " + std::to_string(2 * N) + " hex digits");
        std::copy(b->begin(), b->end(), out.begin());
        return out;
    }

    // A comma list of durations in us; blank allowed unless required. With alternatives, pieces
    // joined by "|" are each such a list.
    std::string durationListOf(const Value& v, std::string_view key, std::size_t capacity, bool alternatives,
                               bool required) const {
        // The text checks (quoting, GB18030, capacity) come first. Then a blank value is returned
        // unchanged unless it is required.
        std::string list = textOf(v, key, capacity);
        if (engine::IsBlankText(list)) {
            if (required) fail(v.line, std::string(key) + " must not be blank");
            return list;
        }
        if (!IsDurationList(list, alternatives))
            fail(v.line, std::string(key) + " must be durations in us joined by commas" +
                             (alternatives ? " (alternatives joined by |)" : "") + ", not \"" + list + "\"");
        return list;
    }

    std::string durationList(std::string_view key, std::size_t capacity) const {
        const Value* v = find(key);
        // An optional list: a missing key gives an empty string, and a blank value is allowed.
        return v != nullptr ? durationListOf(*v, key, capacity, false, false) : std::string();
    }

    // The node's name in the outline text: one line, not starting with a blank (blanks give the
    // level). Left out, it is the record's name made to fit.
    std::string outlineName(std::string_view fallback) const {
        const Value* v = find("outline");
        if (v == nullptr) {
            // If the fallback is all blanks, find_first_not_of gives npos and min turns it into an
            // empty name. For example, a fallback of "  Lead\nIn" becomes "Lead In".
            std::string name(fallback.substr(std::min(fallback.find_first_not_of(" \t"), fallback.size())));
            std::replace_if(
                name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
            return name;
        }
        std::string name = textOf(*v, "outline", 0);
        if (name.find_first_of("\r\n") != std::string::npos) fail(v->line, "outline must be one line");
        if (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
            fail(v->line, "outline must not start with a blank");
        return name;
    }

    std::int32_t reference(std::string_view key, bool toFrame, std::int32_t from) {
        // The range starts at −1. A value equal to engine::kNoReference means no reference and is
        // not recorded for checking.
        const std::int32_t to = static_cast<std::int32_t>(integer(key, -1, kInt32Max, engine::kNoReference));
        if (to != engine::kNoReference)
            references_.push_back({toFrame, from, to, lineOf(key), std::string(key)});
        return to;
    }

    // ---- sections ----

    void finishLibrary() {
        // Every library key is optional: a missing name is empty and missing byte keys are zeros.
        library_.name = text("name", 32, "");
        library_.reserved0 = bytes<4>("reserved0");
        library_.reserved41 = bytes<7>("reserved41");
        library_.reserved56 = bytes<24>("reserved56");
    }

    void finishProtocol() {
        EntrySource entry;
        entry.place = SourcePlace{file_, sectionLine_};
        engine::ProtocolRecord p;

        const Value& id = require("id");
        p.protocolId = textOf(id, "id", 7);
        if (!wellFormedPid(p.protocolId))
            fail(id.line, "protocol id must be PID and four digits, not \"" + p.protocolId + "\"");
        // Compares against every entry already in the library, including those from earlier files,
        // ignoring ASCII case.
        for (const EntrySource& other : library_.entries)
            if (base::equalsIgnoreAsciiCase(other.format->root().protocol().protocolId, p.protocolId))
                fail(id.line, "protocol id " + p.protocolId + " is already used at " + other.place.file +
                                  ":" + std::to_string(other.place.line));

        p.description = textOf(require("description"), "description", 30);
        p.carrierHz =
            static_cast<std::int32_t>(integerOf(require("carrierHz"), "carrierHz", 0, kMaxCarrierHz));
        p.multiplier = static_cast<std::uint16_t>(integer("multiplier", 0, 65535, 1));
        p.digitOrder = byteWordOf(require("digitOrder"), "digitOrder", kDigitOrderWords);
        // symbol0 is required and must not be blank; symbol1 onward may be left out or blank.
        p.symbolLists[0] = durationListOf(require("symbol0"), "symbol0", 20, false, true);
        for (std::size_t i = 1; i < engine::kSymbolListCount; ++i)
            p.symbolLists[i] = durationList("symbol" + std::to_string(i), 20);
        p.chipName = text("chipName", 54, "");
        p.reserved0 = bytes<1>("reserved0")[0];
        p.reserved383 = bytes<4>("reserved383");

        entry.dirChipName = text("dirChipName", 31, "");
        entry.dirNote = text("dirNote", 128, "");
        entry.dirShow = text("dirShow", 32, "1");
        entry.dirCategory = static_cast<std::uint8_t>(integer("dirCategory", 0, 2, engine::kCategorySystem));
        entry.dirValue1 = static_cast<std::int32_t>(integer("dirValue1", kInt32Min, kInt32Max, 0));
        entry.dirValue2 = static_cast<std::int32_t>(integer("dirValue2", kInt32Min, kInt32Max, 0));
        entry.dirReserved196 = bytes<4>("dirReserved196");
        entry.dirReserved209 = bytes<7>("dirReserved209");
        entry.blockPrefix = static_cast<std::int32_t>(integer("blockPrefix", kInt32Min, kInt32Max, 0));

        // Without an outline key, the root's outline name comes from the description.
        entry.format->root().setName(outlineName(p.description));
        entry.format->root().setRecord(std::move(p));
        library_.entries.push_back(std::move(entry));
        // An index rather than a pointer, because later push_back calls on entries may move the
        // elements.
        entry_ = library_.entries.size() - 1;
    }

    void finishFrame() {
        engine::FrameRecord f;
        const auto position = static_cast<std::int32_t>(frameIds_.size());
        // The default id is the frame's position in this protocol; for example, a third frame with
        // no id gets 2. If an earlier frame took 2 explicitly, the loop below rejects it.
        f.id = static_cast<std::int32_t>(integer("id", 0, kInt32Max, position));
        for (const IdUse& used : frameIds_)
            if (used.id == f.id)
                fail(lineOf("id"), "frame id " + std::to_string(f.id) + " is already used at line " +
                                       std::to_string(used.line));
        f.name = textOf(require("name"), "name", 12);
        // Both references are recorded with this frame's id as from, and closeProtocol checks them
        // against all of the protocol's frames.
        f.sameAsId = reference("sameAs", true, f.id);
        f.invertedCopyId = reference("invertedCopyOf", true, f.id);
        if (f.sameAsId != engine::kNoReference && f.invertedCopyId != engine::kNoReference)
            fail(lineOf("invertedCopyOf"), "a frame is sameAs or invertedCopyOf another frame, not both");
        f.digit0List = durationList("digit0", 30);
        f.digit1List = durationList("digit1", 30);
        f.lastDigitWithSymbols = byteWord("lastDigitWithSymbols", kFlagWords, 1);
        f.periodUs = static_cast<std::int32_t>(integer("periodUs", 0, kMaxPeriodUs, 0));
        f.repeatFrame = byteWord("repeat", kFlagWords, 0);
        f.durationSumUs = static_cast<std::int32_t>(integer("durationSumUs", kInt32Min, kInt32Max, 0));
        f.reserved96 = bytes<1>("reserved96")[0];

        // The id is recorded only after every check of this frame has passed.
        frameIds_.push_back({f.id, lineOf("id")});
        FormatNode& root = library_.entries[*entry_].format->root();
        // Later [field] sections of this protocol append under this node until another frame
        // replaces it.
        frame_ = root.appendChild(outlineName(f.name));
        frame_->setRecord(std::move(f));
    }

    void finishField() {
        engine::FieldRecord d;
        // The chip-code compiler finds a copy's source by its position, so ids are positions.
        d.id = fieldCount_;
        // fieldCount_ runs across all frames of the protocol and is only reset in closeProtocol.
        // So the third field of the protocol, in whichever frame, must have id 2.
        if (const Value* id = find("id"); id != nullptr && integerOf(*id, "id", 0, kInt32Max) != d.id)
            fail(id->line,
                 "field ids count the protocol's fields from 0: this field's id is " + std::to_string(d.id));
        d.name = textOf(require("name"), "name", 10);

        const Value* digits = find("digits");
        const Value* waveform = find("waveform");
        const Value* rawText = find("text");
        // Exactly one of the three must be given.
        const int given = (digits != nullptr) + (waveform != nullptr) + (rawText != nullptr);
        if (given == 0) fail(sectionLine_, "[field] needs \"digits\", \"waveform\" or \"text\"");
        // The fault is reported at the latest line among the keys given.
        if (given > 1)
            fail(std::max({lineOf("digits"), lineOf("waveform"), lineOf("text")}),
                 "give only one of \"digits\", \"waveform\" and \"text\"");
        // data defaults to yes when digits is given and to no otherwise; an explicit value must
        // agree with the key used.
        d.dataFlag = byteWord("data", kFlagWords, digits != nullptr ? 1 : 0);
        if (digits != nullptr) {
            if (d.dataFlag == 0) fail(digits->line, "digits is for data fields (data = yes)");
            // The digit count is stored as decimal text in the field's text.
            d.text = std::to_string(integerOf(*digits, "digits", 1, engine::kMaxFieldDigits));
        } else if (waveform != nullptr) {
            if (d.dataFlag != 0) fail(waveform->line, "waveform is for fixed fields (data = no)");
            // A waveform must not be blank and may join alternative lists with '|'.
            d.text = durationListOf(*waveform, "waveform", 30, true, true);
        } else {
            d.text = textOf(*rawText, "text", 30);
        }

        d.copyOfId = reference("copyOf", false, d.id);
        d.invertedCopyId = reference("invertedCopyOf", false, d.id);
        if (d.copyOfId != engine::kNoReference && d.invertedCopyId != engine::kNoReference)
            fail(lineOf("invertedCopyOf"), "a field is copyOf or invertedCopyOf another field, not both");
        d.digitRange = text("digitRange", 5, "");
        if (!engine::IsBlankText(d.digitRange)) {
            std::int32_t low = 0;
            std::int32_t high = 0;
            // A digitRange must parse as one position or two joined by '-', and its low end must
            // not be negative.
            if (!engine::ParseRange(d.digitRange, low, high) || low < 0)
                fail(lineOf("digitRange"),
                     "digitRange must be a digit position or two joined by -, not \"" + d.digitRange + "\"");
        }
        d.type = byteWord("type", kFieldTypeWords,
                          d.dataFlag != 0 ? engine::kFieldTypeData : engine::kFieldTypeFixed);
        d.value = integer("value", std::numeric_limits<std::int64_t>::min(),
                          std::numeric_limits<std::int64_t>::max(), 0);
        const bool isCopy = d.copyOfId != engine::kNoReference || d.invertedCopyId != engine::kNoReference;
        // user defaults to yes only for data fields that copy nothing and have type data or
        // toggle. For example, a toggle field that is copyOf 3 defaults to no.
        const bool parameter = d.dataFlag != 0 && !isCopy &&
                               (d.type == engine::kFieldTypeData || d.type == engine::kFieldTypeToggle);
        d.userParam = byteWord("user", kFlagWords, parameter ? 1 : 0);
        d.expression = text("expression", 60, "");
        // Computed fields must have an expression, and all other types must not.
        if (d.type == engine::kFieldTypeComputed && engine::IsBlankText(d.expression))
            fail(lineOf("type"), "a computed field needs an expression");
        if (d.type != engine::kFieldTypeComputed && !engine::IsBlankText(d.expression))
            fail(lineOf("expression"), "only computed fields (type = computed) have an expression");
        d.durationSumUs = static_cast<std::int32_t>(integer("durationSumUs", kInt32Min, kInt32Max, 0));

        // The count goes up only after every check has passed, so a field that fails takes no
        // position.
        ++fieldCount_;
        FormatNode* field = frame_->appendChild(outlineName(d.name));
        field->setRecord(std::move(d));
    }

    // Checks that need the whole protocol, then forgets it.
    void closeProtocol() {
        // Does nothing when no protocol is open, so both run's final call and a new [protocol]
        // header may call it.
        if (!entry_) return;
        const EntrySource& entry = library_.entries[*entry_];
        const std::string& id = entry.format->root().protocol().protocolId;
        if (entry.format->root().childCount() == 0)
            fail(entry.place.line, "protocol " + id + " has no [frame]");
        // The analysis the decoder and encoder need is only made for formats of two or more nodes.
        if (entry.format->NodeCount() < 3)
            fail(entry.place.line, "protocol " + id + " needs at least two frames and fields together");
        for (const Reference& ref : references_) {
            if (ref.to == ref.from) fail(ref.line, ref.key + " names the node itself");
            if (ref.toFrame) {
                const bool found = std::any_of(frameIds_.begin(), frameIds_.end(),
                                               [&](const IdUse& used) { return used.id == ref.to; });
                if (!found)
                    fail(ref.line, ref.key + " names frame " + std::to_string(ref.to) + ", which " + id +
                                       " does not have");
            } else if (ref.to >= fieldCount_) {
                // Field references are positions, so they must lie below the protocol's final
                // field count.
                fail(ref.line, ref.key + " names field " + std::to_string(ref.to) + ", but " + id +
                                   " has fields 0 to " + std::to_string(fieldCount_ - 1));
            }
        }
        // Starts above the limit, so a length_error from WriteFormatBlock counts as too large.
        std::size_t blockSize = kMaxBlockSize + 1;
        try {
            blockSize = engine::WriteFormatBlock(*entry.format).size();
        } catch (const std::length_error&) {
        }
        if (blockSize > kMaxBlockSize)
            fail(entry.place.line, "protocol " + id + " is too large for one format block (65535 bytes)");

        // Clears only the per-protocol state; the entry stays in library_.entries.
        entry_.reset();
        frame_ = nullptr;
        frameIds_.clear();
        fieldCount_ = 0;
        references_.clear();
    }

    std::string file_;
    LibrarySource& library_;
    bool allowLibrary_;

    Section section_ = Section::None;
    std::int32_t sectionLine_ = 0;
    // Keys of the current section, cleared by finishSection.
    std::map<std::string, Value, std::less<>> values_;

    // The protocol being read.
    std::optional<std::size_t> entry_;
    // The latest frame of the current protocol; it points into the entry's format tree.
    FormatNode* frame_ = nullptr;
    // Ids of this protocol's frames with their lines, used for duplicate and reference checks.
    std::vector<IdUse> frameIds_;
    std::int32_t fieldCount_ = 0;
    // References waiting for closeProtocol.
    std::vector<Reference> references_;
};

} // namespace

void ReadProtocolText(std::string_view text, const std::string& fileName, LibrarySource& library,
                      bool allowLibrarySection) {
    // A temporary Reader handles the whole text; faults leave whatever was already appended in
    // library.
    Reader(fileName, library, allowLibrarySection).run(text);
}

} // namespace ir::mkdata
