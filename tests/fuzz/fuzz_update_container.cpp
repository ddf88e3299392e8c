// Update files come packed from the web service, or from whatever answers in its place: any bytes
// must unpack to exactly the announced file with its checksum, or to nothing. A file packed as
// the service packs it unpacks to itself, and not under a cap one byte short of it.

#include "base/Compression.h"
#include "web/UpdateContainer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

namespace {

std::uint32_t u32At(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return value;
}

void putU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kCap = 1u << 20;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const std::string file = ir::web::DecodeUpdateContainer(input, kCap);
    if (!file.empty() && (size < 13 || file.size() != u32At(input, 0) || file.size() > kCap ||
                          ir::base::adler32Of(bytesOf(file)) != u32At(input, 8)))
        std::abort();

    std::string packed;
    putU32(packed, static_cast<std::uint32_t>(size));
    putU32(packed, 0);
    putU32(packed, ir::base::adler32Of(bytesOf(input)));
    const auto deflated = ir::base::deflateAll(bytesOf(input), ir::base::ZFormat::Raw);
    packed.append(deflated.begin(), deflated.end());
    if (ir::web::DecodeUpdateContainer(packed, size) != input) std::abort();
    if (size > 0 && !ir::web::DecodeUpdateContainer(packed, size - 1).empty()) std::abort();
    return 0;
}
