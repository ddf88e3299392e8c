// The list caches are files in the program folder, anyone may replace them: any bytes must
// decipher or give nothing, never more than they hold. What the program enciphers, under its
// own key or a key text of any length, deciphers to itself.

#include "web/CacheCipher.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

using namespace ir::web;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const CacheKey programKey = SHA256Weak(kDefaultCacheKeyText);
    const std::span<const std::uint8_t> input(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string plain = DecryptCacheWithKey(input, programKey);
    if (!plain.empty() && (size % 16 != 0 || plain.size() >= size || plain.size() + 16 < size)) std::abort();

    const auto cipher = EncryptCacheWithKey(text, programKey);
    if (cipher.size() % 16 != 0 || cipher.size() <= size || DecryptCacheWithKey(cipher, programKey) != text)
        std::abort();

    // The first bytes as a key text (long ones are hashed as they are), the rest as the cache.
    const std::size_t split = size == 0 ? 0 : data[0] % std::min<std::size_t>(size, 300);
    const std::string_view keyText = text.substr(0, split);
    const std::string_view rest = text.substr(split);
    if (DecryptCache(EncryptCache(rest, keyText), keyText) != rest) std::abort();
    return 0;
}
