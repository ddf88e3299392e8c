#pragma once
// List replies kept ready to send: each list's JSON text and its gzip, made once per version of
// the data it shows and then sent to every request as it is, until an upload, edit, delete or
// download count changes that data. Building a list is the costly part of answering it (every
// entry becomes JSON, then the text is compressed); sending a kept one allocates next to nothing.
//
// A request is never sent a body older than the data version it was made at: while one request
// rebuilds a list at least that recent, the others wait for it instead of all building the same
// text at once; a request made after the data changed again builds its own.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace ir::server {

class ListBodyCache {
  public:
    struct Body {
        std::string plain;
        std::string gzip;
    };
    // The list's JSON text.
    using Build = std::function<std::string()>;

    // At most this many lists are kept (the public list, the download counts and the owner lists
    // asked for lately).
    explicit ListBodyCache(std::size_t maxLists = 64) : maxLists_(maxLists) {}

    // The body of the list key as of version: the kept one when it is that recent, else built.
    std::shared_ptr<const Body> get(const std::string& key, std::uint64_t version, const Build& build);

  private:
    struct Entry {
        std::uint64_t version = 0;
        std::shared_ptr<const Body> body;
        // Builds under way, and the newest version one of them is for.
        int building = 0;
        std::uint64_t buildingVersion = 0;
    };
    // Makes room for one more; the caller holds the lock.
    void evictOne(const std::string& keep);

    const std::size_t maxLists_;
    std::mutex mutex_;
    std::condition_variable built_;
    std::map<std::string, Entry> entries_;
};

} // namespace ir::server
