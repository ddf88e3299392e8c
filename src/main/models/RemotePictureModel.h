#pragma once
// What the remote picture does, without drawing it: the key regions of the hot-spot map, the hit
// test in list order, the hot (under the mouse), pressed and selected regions, the shift layer,
// the ticks of keys that have a code, and where highlights and ticks go. Coordinates are
// picture pixels.

#include "core/HotSpotMap.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace ir::main {

struct PixelBox {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0; // exclusive
    std::int32_t bottom = 0;
    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
    bool operator==(const PixelBox&) const = default;
};

// The tick drawn on a key that has a code: a line from first to middle to last.
struct TickMark {
    core::HotSpotPoint first;
    core::HotSpotPoint middle;
    core::HotSpotPoint last;
    bool operator==(const TickMark&) const = default;
};

class RemotePictureModel {
  public:
    // Asked with a region's KeyIdx before it becomes hot while the shift layer shows.
    using KeyFilter = std::function<bool(std::int32_t keyIdx)>;

    // Replaces every region (a new model); the layer goes back to normal and all ticks are
    // cleared. The selection index stays, so an index beyond the new list selects nothing.
    void setRegions(std::vector<core::HotSpotRegion> regions);
    // Reads a map file's bytes; a damaged map changes nothing and says why in error.
    bool loadMap(std::span<const std::uint8_t> file, std::string& error);
    const std::vector<core::HotSpotRegion>& regions() const { return regions_; }

    void setKeyFilter(KeyFilter filter) { filter_ = std::move(filter); }

    // The first enabled region that holds the point; -1 none.
    std::int32_t regionAt(std::int32_t x, std::int32_t y) const;
    static bool contains(const core::HotSpotRegion& region, std::int32_t x, std::int32_t y);

    // Mouse input; each returns true when the picture must be drawn again.
    bool mouseMove(std::int32_t x, std::int32_t y);
    bool mousePress();
    void mouseRelease() { pressed_ = false; }
    void mouseLeave();

    std::int32_t hotIndex() const { return hot_; }
    std::int32_t selectedIndex() const { return selected_; }
    // The selected region, or null when the index is outside the list.
    const core::HotSpotRegion* selectedSpot() const;
    bool pressed() const { return pressed_; }

    bool shiftLayer() const { return shiftLayer_; }
    std::int32_t shiftKeyIndex() const { return shiftKey_; }
    // True when the layer changed.
    bool setShiftState(bool shift);

    // The first region of that KeyIdx and kind gets the tick of the chosen layer.
    void setKeyTick(std::int32_t keyIdx, std::int32_t kind, bool shiftLayer, bool ticked);
    void clearTicks(std::int32_t kind);
    bool ticked(std::size_t index, bool shiftLayer) const;
    // Selects the first region of that kind and KeyIdx; true when the selection changed.
    bool selectKey(std::int32_t kind, std::int32_t keyIdx);
    bool selectIndex(std::int32_t index);

    // The box a highlight fills (a polygon's box reaches one pixel further right and down).
    static PixelBox boundsOf(const core::HotSpotRegion& region);
    // Highlight colour as stored (red + 256 green + 65536 blue): red for the shift key, else the
    // region's colour of the layer shown.
    std::uint32_t highlightColor(std::size_t index) const;
    // The regions a highlight goes on: the selected one, and the shift key while its layer shows.
    std::vector<std::size_t> highlighted() const;
    // The regions that show a tick in the layer shown (never the shift key).
    std::vector<std::size_t> tickedInLayer() const;
    static TickMark tickOf(const core::HotSpotRegion& region);
    // Tick colour: lime in the shift layer, fuchsia in the normal one.
    std::uint32_t tickColor() const;

  private:
    struct Ticks {
        bool normal = false;
        bool shift = false;
    };
    std::vector<core::HotSpotRegion> regions_;
    std::vector<Ticks> ticks_;
    KeyFilter filter_;
    std::int32_t hot_ = -1;
    std::int32_t pressedRegion_ = -1;
    std::int32_t selected_ = -1;
    std::int32_t shiftKey_ = -1;
    bool pressed_ = false;
    bool shiftLayer_ = false;
};

} // namespace ir::main
