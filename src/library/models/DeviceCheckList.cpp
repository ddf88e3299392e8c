/*
 * Keeps names and ticks as parallel vectors, with index 0 as the "(All)" item. rebuild resets both
 * vectors, setTicked keeps item 0 in step with the rest, and the two passes tests act as filters.
 */
#include "library/models/DeviceCheckList.h"

#include "library/models/ChooserText.h"

namespace ir::library {

void DeviceCheckList::rebuild(std::string allText, std::vector<std::string> deviceNames) {
    names_.clear();
    names_.push_back(std::move(allText));
    for (std::string& n : deviceNames)
        names_.push_back(std::move(n));
    ticks_.assign(names_.size(), true);
}

bool DeviceCheckList::ticked(std::int32_t i) const {
    return i >= 0 && static_cast<std::size_t>(i) < ticks_.size() && ticks_[static_cast<std::size_t>(i)];
}

void DeviceCheckList::setTicked(std::int32_t i, bool on) {
    if (i < 0 || static_cast<std::size_t>(i) >= ticks_.size()) return;
    if (i == 0) {
        // A click on item 0 sets every item alike.
        ticks_.assign(ticks_.size(), on);
        return;
    }
    ticks_[static_cast<std::size_t>(i)] = on;
    // For example, with three devices ticked and one unticked, item 0 becomes false; ticking that
    // one again makes it true.
    bool all = true;
    for (std::size_t k = 1; k < ticks_.size(); ++k)
        all = all && ticks_[k];
    ticks_[0] = all;
}

bool DeviceCheckList::passesIndex(std::int64_t deviceIndex) const {
    if (ticked(0)) return true;
    // deviceIndex counts device types from 0, so device d is item d+1; an index outside the list
    // fails.
    return deviceIndex >= 0 && deviceIndex + 1 < size() && ticked(static_cast<std::int32_t>(deviceIndex + 1));
}

bool DeviceCheckList::passesName(std::string_view deviceName) const {
    if (ticked(0)) return true;
    const std::string name = TrimAscii(deviceName);
    for (std::size_t i = 1; i < names_.size(); ++i)
        if (EqualNoCase(names_[i], name)) return ticks_[i];
    // A name that no item carries passes, so an unknown device type is not filtered out.
    return true;
}

} // namespace ir::library
