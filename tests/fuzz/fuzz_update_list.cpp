// The update list up.txt comes from the web service: any text must read, the walk over its files
// must stay within the lines the list holds however large its filecount, and every value read
// must be one the text holds.

#include "web/UpdateList.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ir::web::UpdateList list(text);

    (void)list.softid();
    (void)list.softidIsInteger();
    (void)list.last_setupid();
    (void)list.AppDate();
    const std::int32_t count = list.EntryCount();
    if (count < 0 || count > std::max(list.filecount(), 0)) std::abort();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string name = list.filename(i);
        const std::string date = list.filedate(i);
        if (name.size() > size || date.size() > size) std::abort();
        if (text.find(name) == std::string_view::npos || text.find(date) == std::string_view::npos)
            std::abort();
    }
    for (const char* name : {"softid", "filecount", "filename0", "filedate0", "AppDate"}) {
        const std::string raw = list.RawValue(name);
        const std::string value = list.Value(name);
        if (text.find(raw) == std::string_view::npos || raw.find(value) == std::string::npos) std::abort();
    }
    return 0;
}
