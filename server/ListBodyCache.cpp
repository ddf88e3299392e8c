/*
 * Hands out each list's body under mutex_. get finds or adds the key's entry and returns a kept
 * body that is recent enough. Otherwise it either waits on built_ for a build that already covers
 * the version, or builds one itself outside the lock and then stores it, unless a newer one is
 * already kept.
 */
#include "server/ListBodyCache.h"

#include "server/WireText.h"

#include <algorithm>

namespace ir::server {

std::shared_ptr<const ListBodyCache::Body> ListBodyCache::get(const std::string& key, std::uint64_t version,
                                                              const Build& build) {
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            auto it = entries_.find(key);
            if (it == entries_.end()) {
                // Drops the first idle entry in key order. An entry with a build under way is
                // never dropped, so the builder finds the same entry again once it has built.
                if (entries_.size() >= maxLists_) evictOne(key);
                it = entries_.try_emplace(key).first;
            }
            Entry& entry = it->second;
            if (entry.body && entry.version >= version) return entry.body;
            // Example: while a build for version 5 is under way, a request for 5 waits and a
            // request for 6 starts its own.
            if (entry.building == 0 || entry.buildingVersion < version) {
                ++entry.building;
                entry.buildingVersion = std::max(entry.buildingVersion, version);
                break;
            }
            // A build at least this recent is under way: wait for it rather than build it again.
            built_.wait(lock);
        }
    }
    std::shared_ptr<Body> body;
    try {
        body = std::make_shared<Body>();
        body->plain = build();
        body->gzip = GzipBytes(body->plain);
    } catch (...) {
        const std::lock_guard lock(mutex_);
        if (const auto it = entries_.find(key); it != entries_.end()) --it->second.building;
        built_.notify_all();
        throw;
    }
    const std::lock_guard lock(mutex_);
    built_.notify_all();
    Entry& entry = entries_[key];
    --entry.building;
    // A slower build of an older version does not replace a newer one.
    if (!entry.body || entry.version <= version) {
        entry.version = version;
        entry.body = body;
    }
    return body;
}

void ListBodyCache::evictOne(const std::string& keep) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == keep || it->second.building != 0) continue;
        entries_.erase(it);
        return;
    }
}

} // namespace ir::server
