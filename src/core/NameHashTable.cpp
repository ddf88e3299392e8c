#include "core/NameHashTable.h"

#include "base/TextCodec.h"
namespace ir::core {

std::uint64_t NameHashTable::Hash(std::string_view name) {
    // FNV-1a over the case-folded bytes.
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(base::lowerAscii(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

void NameHashTable::build() {
    std::size_t buckets = 16;
    while (buckets < 2 * entries_.size())
        buckets <<= 1;
    mask_ = buckets - 1;
    heads_.assign(buckets, -1);
    next_.assign(entries_.size(), -1);
    // Linked from the back, so each bucket lists its values in the order they were added.
    for (std::size_t i = entries_.size(); i-- > 0;) {
        const std::size_t bucket = Bucket(entries_[i].hash);
        next_[i] = heads_[bucket];
        heads_[bucket] = static_cast<std::int32_t>(i);
    }
}

} // namespace ir::core
