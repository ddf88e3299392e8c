#pragma once
// A device check list of the code chooser: item 0 "(All)" and one item per device type, each
// with a tick. Item 0 speaks for all: ticking it ticks every item, and it is ticked exactly when
// every other item is.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ir::library {

class DeviceCheckList {
  public:
    // Every item ticked.
    void rebuild(std::string allText, std::vector<std::string> deviceNames);
    // Item 0 named anew (the language changed); the ticks stay.
    void setAllText(std::string allText) {
        if (!names_.empty()) names_[0] = std::move(allText);
    }
    std::int32_t size() const { return static_cast<std::int32_t>(names_.size()); }
    const std::string& name(std::int32_t i) const { return names_[static_cast<std::size_t>(i)]; }
    bool ticked(std::int32_t i) const;
    // A click on the tick box of item i that leaves it ticked or not.
    void setTicked(std::int32_t i, bool on);
    // Every device item (not item 0) ticked exactly when test(its name) holds; item 0 unticked.
    // True when a tick changed.
    template <class Test> bool tickWhere(Test test) {
        const std::vector<bool> before = ticks_;
        for (std::size_t i = 1; i < ticks_.size(); ++i)
            ticks_[i] = test(names_[i]);
        if (!ticks_.empty()) ticks_[0] = false;
        return ticks_ != before;
    }
    // Passes when item 0 is ticked, or the item of that device (1-based after item 0) is.
    bool passesIndex(std::int64_t deviceIndex) const;
    // Passes when item 0 is ticked, the first item of that name (ignoring case, trimmed) is
    // ticked, or no item carries the name.
    bool passesName(std::string_view deviceName) const;
    const std::vector<std::string>& names() const { return names_; }

  private:
    std::vector<std::string> names_;
    std::vector<bool> ticks_;
};

} // namespace ir::library
