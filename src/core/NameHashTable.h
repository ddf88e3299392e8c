#pragma once
// Values (list positions, record or column numbers) by the hash of a name folded to lower-case
// ASCII, for the placement's name look-ups. Filled once, then read; the values of one hash come
// back in the order they were added. Equal hashes are only candidates: callers compare the names.

#include <cstdint>
#include <string_view>
#include <vector>

namespace ir::core {

class NameHashTable {
  public:
    // Names equal without regard to ASCII case hash equal.
    static std::uint64_t Hash(std::string_view name);

    void add(std::uint64_t hash, std::int32_t value) { entries_.push_back({hash, value}); }
    // Links the added values for lookup; add nothing afterwards.
    void build();

    // visit(value) for each value added under hash, until visit returns true; true when it did.
    template <typename Visit> bool forEach(std::uint64_t hash, Visit visit) const {
        if (heads_.empty()) return false;
        for (std::int32_t e = heads_[Bucket(hash)]; e >= 0; e = next_[static_cast<std::size_t>(e)]) {
            const Entry& entry = entries_[static_cast<std::size_t>(e)];
            if (entry.hash == hash && visit(entry.value)) return true;
        }
        return false;
    }

  private:
    struct Entry {
        std::uint64_t hash;
        std::int32_t value;
    };
    std::size_t Bucket(std::uint64_t hash) const {
        return static_cast<std::size_t>((hash ^ (hash >> 32)) & mask_);
    }

    std::vector<Entry> entries_;
    std::vector<std::int32_t> heads_; // first entry of each bucket, -1 = none
    std::vector<std::int32_t> next_;  // next entry of the same bucket
    std::uint64_t mask_ = 0;
};

} // namespace ir::core
