// Reply bodies the web service sends gzipped are unpacked by the program: any body must unpack
// within the cap or give nothing. What the program packs for an upload unpacks to itself, under
// a cap of exactly its size.

#include "web/WebText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kCap = 1u << 20;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    if (ir::web::GunzipReply(body, kCap).size() > kCap) std::abort();

    const std::vector<std::uint8_t> member = ir::web::GzipMember(body);
    const std::string packed(member.begin(), member.end());
    if (ir::web::GunzipReply(packed, size) != body) std::abort();
    return 0;
}
