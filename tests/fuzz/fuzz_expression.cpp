// Any text must evaluate or raise ExpressionError, with and without callbacks, and as a computed
// field's expression with references into a small format; nothing else may escape.

#include "engine/ProtocolFormat.h"
#include "engine/internal/ExpressionParser.h"
#include "engine/internal/ExpressionRefs.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace ir::engine;

// The format has two symbols and one frame with three 8-bit data fields, ids 1 to 3, holding 0x1A,
// 0x34 and 0x4E, so references in an expression have fields to resolve.
ProtocolFormat MakeFormat() {
    ProtocolFormat format;
    format.root().protocol().symbolLists[0] = "560,-560";
    format.root().protocol().symbolLists[1] = "560,-1690";
    FormatNode* frame = format.CreateNode(format.root(), "Frame");
    for (std::int32_t id = 1; id <= 3; ++id) {
        FieldRecord& field = format.CreateNode(*frame, "F")->fieldData();
        field.id = id;
        field.dataFlag = 1;
        field.text = "8";
        field.value = 0x1A * id;
    }
    return format;
}

// ExpressionError is the only exception allowed. Any other escapes and the fuzzer reports it.
// ToText runs too, so the result is also turned into text.
void Evaluate(ExpressionParser& parser, const std::string& text) {
    try {
        (void)parser.Evaluate(text).ToText();
    } catch (const ExpressionError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ProtocolFormat format = MakeFormat();
    const std::string text(reinterpret_cast<const char*>(data), size);

    ExpressionParser bare;
    Evaluate(bare, text);

    ExpressionParser withCallbacks;
    // Names of even length resolve to themselves as text, and names of odd length report no value.
    withCallbacks.SetValueCallback([](const std::string& name, ExprValue& value) {
        value = ExprValue::Text(name);
        return name.size() % 2 == 0;
    });
    // Every function call answers with the length of its first argument as a real.
    withCallbacks.SetFunctionCallback([](const std::string&, const std::string& a1, const std::string&,
                                         const std::string&, ExprValue& value) {
        value = ExprValue::Real(static_cast<double>(a1.size()));
        return true;
    });
    Evaluate(withCallbacks, text);

    FieldRecord field;
    field.expression = text;
    // The field expression is evaluated with the bare parser against the small format, so
    // references reach its fields.
    try {
        (void)EvalFieldExpression(&format, bare, field);
    } catch (const ExpressionError&) {
    }
    return 0;
}
