// Label sheet templates are files a user may edit by hand: any bytes must be read or refused
// with a reason, and whatever is read must keep the template's limits and survive a write and a
// second read unchanged.

#include "printmodule/TemplateReader.h"
#include "printmodule/TemplateWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace ir::print;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TemplateReadResult read =
        ReadTemplate(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!read.sheet) {
        if (read.error.empty()) std::abort();
        return 0;
    }
    if (!TemplateFault(*read.sheet).empty()) std::abort();
    const TemplateReadResult again = ReadTemplate(WriteTemplate(*read.sheet));
    if (!again.sheet || !(*again.sheet == *read.sheet)) std::abort();
    return 0;
}
