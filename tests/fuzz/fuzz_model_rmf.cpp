// data/model.RMF comes with the program but may be damaged or replaced by users. Every record the
// reader accepts must also be safe to take apart and to write again.

#include "core/ModelFile.h"
#include "core/ModelRecord.h"
#include "core/ModelStore.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

using namespace ir::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ModelRecords list;
    if (ReadModelFile(std::span(data, size), list) != ModelFileResult::Ok) {
        if (!list.empty()) __builtin_trap();
        return 0;
    }
    for (const ModelRecord& rec : list) {
        if (rec.KeyEntryCount > kModelKeyEntries || rec.PageCount > kModelPages) __builtin_trap();
        (void)ModelPicture(rec);
        (void)ModelTable1(rec);
        (void)ModelTable2(rec);
        (void)ModelKeySetsText(rec);
    }
    (void)FindModelIn(list, 0x0123, true, 0);
    (void)CountModelsIn(list, 0x0123, true, 0);
    try {
        // The current layout holds everything an older one can; what it refuses is a record
        // whose data the old layout did not describe (a 0x1234 picture length below 0).
        const auto bytes = WriteModelFile(list, kModelLayoutF003);
        ModelRecords again;
        if (ReadModelFile(bytes, again) != ModelFileResult::Ok || again.size() != list.size())
            __builtin_trap();
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
