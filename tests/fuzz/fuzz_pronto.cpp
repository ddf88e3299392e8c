// Pronto hex codes come from device text files that users write and download. The whole input is
// the code's text; it is imported against a small library of modulated and unmodulated formats,
// and learned codes go through the conversion and recognition.

#include "../engine/TestFormats.h"
#include "engine/FormatDecoder.h"
#include "engine/FormatQueries.h"
#include "engine/ProntoImport.h"
#include "engine/ProtocolLibrary.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

using namespace ir::engine;

namespace {

void addNec(ProtocolList& library, const char* protocolId, std::int32_t carrierHz) {
    LibraryEntry& entry = library.emplace_back();
    test::buildNecLike(*entry.format);
    entry.format->root().protocol().protocolId = protocolId;
    entry.format->root().protocol().carrierHz = carrierHz;
    entry.category = kCategorySystem;
    entry.singleDuration = HasSingleDurationSymbol(*entry.format);
}

// Single-duration symbols: the decoder's unit strategy.
void addUnits(ProtocolList& library) {
    LibraryEntry& entry = library.emplace_back();
    ProtocolFormat& format = *entry.format;
    format.root().protocol().protocolId = "PID0045";
    format.root().protocol().carrierHz = 36000;
    test::setSymbols(format, {"-889", "889"});
    FormatNode& frame = test::addFrame(format, 1, "F", true);
    frame.frameData().periodUs = 114000;
    test::addFixed(format, frame, 1, "889");
    test::addData(format, frame, 2, 13, "D");
    test::addFixed(format, frame, 3, "-x");
    entry.category = kCategorySystem;
    entry.singleDuration = HasSingleDurationSymbol(format);
}

ProtocolList& library() {
    static ProtocolList lib = [] {
        ProtocolList l;
        addNec(l, "PID0051", 38000);
        addNec(l, "PID0295", 0);
        addUnits(l);
        addNec(l, "PID0176", 56000);
        return l;
    }();
    return lib;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FormatDecoder decoder;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const std::optional<ProtocolCode> code = ImportProntoCode(library(), decoder, text)) {
        if (code->values.size() != kProntoValueCount) __builtin_trap();
        if (code->libIndex < -1 || code->libIndex >= static_cast<std::int32_t>(library().size()))
            __builtin_trap();
    }
    return 0;
}
