/*
 * Turns a library into sectioned "key = value" text: a library section, then for every entry a
 * protocol section followed by a frame section per child of the format's root, and a field section
 * per child of that frame. A single Writer collects everything into one string, and
 * WriteProtocolText takes it out once, after the last section. Values pass through QuoteText,
 * ByteWordText or HexBytes according to their kind. Reserved byte runs are written only when some
 * byte is nonzero. A field's text goes under one of three keys, depending on what it holds.
 */
#include "ProtocolTextWriter.h"

#include "TextSyntax.h"
#include "engine/FormatQueries.h"

#include <algorithm>
#include <span>

namespace ir::mkdata {

namespace {

class Writer {
  public:
    // Moves the text out, so it is called once, after the last section.
    std::string take() { return std::move(out_); }

    void section(std::string_view name) {
        // A blank line separates sections but does not precede the first, so the output starts
        // with "[library]".
        if (!out_.empty()) out_ += '\n';
        out_ += "[";
        out_ += name;
        out_ += "]\n";
    }
    // Writes the value as given, with no quoting or escaping; text() adds the quoting through
    // QuoteText.
    void line(std::string_view key, std::string_view value) {
        out_ += key;
        out_ += " = ";
        out_ += value;
        out_ += '\n';
    }
    void text(std::string_view key, std::string_view value) { line(key, QuoteText(value)); }
    void number(std::string_view key, std::int64_t value) { line(key, std::to_string(value)); }
    // The byte is written as its word from the table passed in, such as kFlagWords or
    // kFieldTypeWords.
    void word(std::string_view key, std::uint8_t value, std::span<const ByteWord> words) {
        line(key, ByteWordText(value, words));
    }
    void reserved(std::string_view key, std::span<const std::uint8_t> bytes) {
        // A run of zero bytes is left out entirely, so a reader that does not find the key has to
        // assume zeros.
        if (!AllZero(bytes)) line(key, HexBytes(bytes));
    }

  private:
    std::string out_;
};

// The digit count a data field's text spells, written back the same way; 0 otherwise.
std::int32_t plainDigitCount(const engine::FieldRecord& field) {
    // The text counts only if it parses within 1..kMaxFieldDigits and prints back identically. For
    // example, "8" gives 8, while "08", if it parses, gives 8 whose string "8" differs, so the
    // result is 0.
    const auto n = ParseInteger(field.text, 1, engine::kMaxFieldDigits);
    return n && std::to_string(*n) == field.text ? static_cast<std::int32_t>(*n) : 0;
}

void writeProtocol(Writer& w, const EntrySource& entry) {
    // The root node carries the protocol record; its children are the frames and their children
    // are the fields.
    const engine::FormatNode& root = entry.format->root();
    const engine::ProtocolRecord& p = root.protocol();
    w.section("protocol");
    w.text("outline", root.name());
    w.text("id", p.protocolId);
    w.text("description", p.description);
    w.number("carrierHz", p.carrierHz);
    w.number("multiplier", p.multiplier);
    w.word("digitOrder", p.digitOrder, kDigitOrderWords);
    // The keys are numbered symbol0, symbol1, ... up to kSymbolListCount - 1.
    for (std::size_t i = 0; i < engine::kSymbolListCount; ++i)
        w.text("symbol" + std::to_string(i), p.symbolLists[i]);
    w.text("chipName", p.chipName);
    // The single reserved byte is wrapped as a one-byte span, so it follows the same all-zero rule
    // as the wider runs.
    w.reserved("reserved0", std::span(&p.reserved0, 1));
    w.reserved("reserved383", p.reserved383);
    // The dir* values come from the directory entry rather than from the protocol record.
    w.text("dirChipName", entry.dirChipName);
    w.text("dirNote", entry.dirNote);
    w.text("dirShow", entry.dirShow);
    w.number("dirCategory", entry.dirCategory);
    w.number("dirValue1", entry.dirValue1);
    w.number("dirValue2", entry.dirValue2);
    w.reserved("dirReserved196", entry.dirReserved196);
    w.reserved("dirReserved209", entry.dirReserved209);
    w.number("blockPrefix", entry.blockPrefix);

    for (const auto& frameNode : root.children()) {
        const engine::FrameRecord& f = frameNode->frameData();
        w.section("frame");
        w.text("outline", frameNode->name());
        w.number("id", f.id);
        w.text("name", f.name);
        w.number("sameAs", f.sameAsId);
        w.number("invertedCopyOf", f.invertedCopyId);
        w.text("digit0", f.digit0List);
        w.text("digit1", f.digit1List);
        w.word("lastDigitWithSymbols", f.lastDigitWithSymbols, kFlagWords);
        w.number("periodUs", f.periodUs);
        w.word("repeat", f.repeatFrame, kFlagWords);
        w.number("durationSumUs", f.durationSumUs);
        w.reserved("reserved96", std::span(&f.reserved96, 1));

        for (const auto& fieldNode : frameNode->children()) {
            const engine::FieldRecord& d = fieldNode->fieldData();
            w.section("field");
            w.text("outline", fieldNode->name());
            w.number("id", d.id);
            w.text("name", d.name);
            // Data fields whose text is a plain count are written as a number, e.g. text "8" with
            // dataFlag 1 gives "digits = 8". Non-data fields whose text is a duration list become
            // "waveform"; everything else is written quoted as "text".
            if (const std::int32_t digits = plainDigitCount(d); digits > 0 && d.dataFlag != 0)
                w.number("digits", digits);
            else if (d.dataFlag == 0 && IsDurationList(d.text, true))
                w.text("waveform", d.text);
            else
                w.text("text", d.text);
            // The data flag is written for every field, whichever of the three keys carried its
            // text above.
            w.word("data", d.dataFlag, kFlagWords);
            w.word("type", d.type, kFieldTypeWords);
            w.word("user", d.userParam, kFlagWords);
            w.number("copyOf", d.copyOfId);
            w.number("invertedCopyOf", d.invertedCopyId);
            w.text("digitRange", d.digitRange);
            w.number("value", d.value);
            w.text("expression", d.expression);
            w.number("durationSumUs", d.durationSumUs);
        }
    }
}

} // namespace

// The library section comes first, then the entries in their stored order.
std::string WriteProtocolText(const LibrarySource& library) {
    Writer w;
    w.section("library");
    w.text("name", library.name);
    w.reserved("reserved0", library.reserved0);
    w.reserved("reserved41", library.reserved41);
    w.reserved("reserved56", library.reserved56);
    for (const EntrySource& entry : library.entries)
        writeProtocol(w, entry);
    return w.take();
}

} // namespace ir::mkdata
