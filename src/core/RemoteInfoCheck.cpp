/*
 * Checks that the device, brand and model texts each hold at least one character above space,
 * reporting the first blank one as its language text number.
 */
#include "core/RemoteInfoCheck.h"

#include "core/TextIds.h"

namespace ir::core {

namespace {

bool isBlank(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) > ' ') return false;
    return true;
}

} // namespace

std::int32_t CheckRemoteInfo(std::string_view device, std::string_view brand, std::string_view model) {
    if (isBlank(device)) return msg::kEnterDeviceType;
    if (isBlank(brand)) return msg::kEnterBrand;
    if (isBlank(model)) return msg::kEnterModel;
    return 0;
}

} // namespace ir::core
