/*
 * Holds the hot-spot regions of a remote picture and the state around them, and answers the
 * drawing code's questions without drawing. Mouse moves pick the hot region, either by hit testing
 * in list order or by staying on the pressed region. A press then acts on that hot region: it
 * flips the shift layer or changes the selection. ticks_ runs parallel to regions_ and is sized in
 * setRegions, so regions must be set before ticks are. The highlight, tick and box queries read
 * the current layer, selection and ticks.
 */
#include "main/models/RemotePictureModel.h"

#include "main/models/PictureClick.h"

#include <algorithm>
#include <limits>

namespace ir::main {

using core::HotSpotRegion;

namespace {

constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kLime = 0x00FF00;
constexpr std::uint32_t kFuchsia = 0xFF00FF;

// Doubles every coordinate so the pixel centre (x + 0.5) becomes the integer 2x + 1, which keeps
// the test in exact integer arithmetic; callers pass at least three points.
bool inPolygon(const std::vector<core::HotSpotPoint>& points, std::int64_t x, std::int64_t y) {
    // Alternate (even-odd) rule, sampled at the pixel's centre as a filled region covers it.
    bool inside = false;
    const std::int64_t px = 2 * x + 1;
    const std::int64_t py = 2 * y + 1;
    // j starts at the last vertex, so the first edge checked is the one that closes the polygon.
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const std::int64_t xi = 2 * std::int64_t{points[i].x}, yi = 2 * std::int64_t{points[i].y};
        const std::int64_t xj = 2 * std::int64_t{points[j].x}, yj = 2 * std::int64_t{points[j].y};
        // py is odd and every doubled vertex y is even, so no vertex ever lies on the scan line
        // and no tie needs breaking.
        if ((yi > py) != (yj > py)) {
            // Crossing x of the edge at py, compared without division.
            const std::int64_t lhs = (px - xi) * (yj - yi);
            const std::int64_t rhs = (xj - xi) * (py - yi);
            // Multiplying by (yj - yi) flips the comparison when that is negative; a toggle means
            // the edge crosses to the right of the point. For the edge (0,0)-(0,10) and pixel
            // (1,5): lhs 60, rhs 0, so there is no toggle.
            if ((yj - yi > 0) ? lhs < rhs : lhs > rhs) inside = !inside;
        }
    }
    return inside;
}

// Rejects an empty or inverted box before it can divide by zero.
bool inEllipse(const HotSpotRegion& r, std::int64_t x, std::int64_t y) {
    const std::int64_t w = std::int64_t{r.right} - r.left;
    const std::int64_t h = std::int64_t{r.bottom} - r.top;
    if (w <= 0 || h <= 0) return false;
    // Pixel centre against the ellipse inscribed in the box, in doubled units.
    const std::int64_t dx = 2 * (x - r.left) + 1 - w;
    // With a doubled centre of 2·left + w and a doubled radius of w, a box 0..10 gives dx = -9 for
    // x = 0 and 9 for x = 9 (inside), but 11 for x = 10 (outside).
    const std::int64_t dy = 2 * (y - r.top) + 1 - h;
    return static_cast<double>(dx) * dx / (static_cast<double>(w) * w) +
               static_cast<double>(dy) * dy / (static_cast<double>(h) * h) <=
           1.0;
}

} // namespace

// Resets the layer, hot and pressed regions and the shift key index, and gives every region
// cleared ticks; selected_ and pressed_ keep their values.
void RemotePictureModel::setRegions(std::vector<HotSpotRegion> regions) {
    regions_ = std::move(regions);
    ticks_.assign(regions_.size(), {});
    shiftLayer_ = false;
    hot_ = -1;
    pressedRegion_ = -1;
    shiftKey_ = -1;
    for (std::size_t i = 0; i < regions_.size(); ++i) {
        // Only the first region of the shift kind counts as the shift key.
        if (regions_[i].kind == kRegionShift) {
            shiftKey_ = static_cast<std::int32_t>(i);
            break;
        }
    }
}

// The regions are replaced only when the read gives a result; on failure the map, ticks and state
// stay as they were.
bool RemotePictureModel::loadMap(std::span<const std::uint8_t> file, std::string& error) {
    auto regions = core::ReadHotSpotMap(file, error);
    if (!regions) return false;
    setRegions(std::move(*regions));
    return true;
}

bool RemotePictureModel::contains(const HotSpotRegion& region, std::int32_t x, std::int32_t y) {
    switch (region.shape) {
    case core::kSpotRectangle:
        // Right and bottom are exclusive: left 10 and right 20 hold x from 10 to 19.
        return x >= region.left && x < region.right && y >= region.top && y < region.bottom;
    case core::kSpotEllipse:
        return inEllipse(region, x, y);
    case core::kSpotPolygon:
        // Fewer than three points enclose nothing; unknown shapes never hit.
        return region.points.size() >= 3 && inPolygon(region.points, x, y);
    default:
        return false;
    }
}

// Where regions overlap, the earlier one in the list wins; disabled regions are skipped.
std::int32_t RemotePictureModel::regionAt(std::int32_t x, std::int32_t y) const {
    for (std::size_t i = 0; i < regions_.size(); ++i)
        if (regions_[i].enabled && contains(regions_[i], x, y)) return static_cast<std::int32_t>(i);
    return -1;
}

bool RemotePictureModel::mouseMove(std::int32_t x, std::int32_t y) {
    std::int32_t candidate = -1;
    // While the button is held, the pressed region stays the candidate as long as the point is
    // inside it, even if an earlier region overlaps.
    if (pressed_ && pressedRegion_ >= 0 && contains(regions_[static_cast<std::size_t>(pressedRegion_)], x, y))
        candidate = pressedRegion_;
    else
        candidate = regionAt(x, y);
    // In the shift layer, a key the filter rejects leaves hot_ at its previous value.
    if (candidate >= 0 && shiftLayer_ && filter_ &&
        !filter_(regions_[static_cast<std::size_t>(candidate)].keyIdx))
        return false;
    hot_ = candidate;
    return false;
}

// The pressed region is taken from the hot one, so the mouse must have moved over a region first.
bool RemotePictureModel::mousePress() {
    pressed_ = true;
    pressedRegion_ = hot_;
    if (hot_ < 0) return false;
    const HotSpotRegion& region = regions_[static_cast<std::size_t>(hot_)];
    if (region.kind == kRegionShift) {
        setShiftState(!shiftLayer_);
        return true;
    }
    // A key or lower-kind region selects itself; any other kind only records the press.
    if (region.kind == kRegionKey || region.kind == kRegionLower) return selectIndex(hot_);
    return false;
}

void RemotePictureModel::mouseLeave() {
    // While the button is held, the pressed region is kept so that a later move back inside can
    // find it again.
    if (!pressed_) pressedRegion_ = -1;
    hot_ = -1;
}

const HotSpotRegion* RemotePictureModel::selectedSpot() const {
    // selected_ survives setRegions, so the index can point past the current list.
    if (selected_ < 0 || static_cast<std::size_t>(selected_) >= regions_.size()) return nullptr;
    return &regions_[static_cast<std::size_t>(selected_)];
}

bool RemotePictureModel::setShiftState(bool shift) {
    if (shift == shiftLayer_) return false;
    shiftLayer_ = shift;
    return true;
}

// Only the first region matching both KeyIdx and kind is updated; with no match nothing changes.
void RemotePictureModel::setKeyTick(std::int32_t keyIdx, std::int32_t kind, bool shiftLayer, bool ticked) {
    for (std::size_t i = 0; i < regions_.size(); ++i) {
        if (regions_[i].keyIdx == keyIdx && regions_[i].kind == kind) {
            (shiftLayer ? ticks_[i].shift : ticks_[i].normal) = ticked;
            return;
        }
    }
}

void RemotePictureModel::clearTicks(std::int32_t kind) {
    for (std::size_t i = 0; i < regions_.size(); ++i)
        if (regions_[i].kind == kind) ticks_[i] = {};
}

bool RemotePictureModel::ticked(std::size_t index, bool shiftLayer) const {
    if (index >= ticks_.size()) return false;
    return shiftLayer ? ticks_[index].shift : ticks_[index].normal;
}

// Returns false when no region matches or the match is already selected.
bool RemotePictureModel::selectKey(std::int32_t kind, std::int32_t keyIdx) {
    for (std::size_t i = 0; i < regions_.size(); ++i)
        if (regions_[i].kind == kind && regions_[i].keyIdx == keyIdx)
            return selectIndex(static_cast<std::int32_t>(i));
    return false;
}

bool RemotePictureModel::selectIndex(std::int32_t index) {
    if (index == selected_) return false;
    selected_ = index;
    return true;
}

PixelBox RemotePictureModel::boundsOf(const HotSpotRegion& region) {
    // Rectangles, ellipses and polygons without points use their stored box.
    if (region.shape != core::kSpotPolygon || region.points.empty())
        return {region.left, region.top, region.right, region.bottom};
    PixelBox box{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(),
                 std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()};
    for (const auto& p : region.points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    // Points are inclusive pixels, so one is added to make the edges exclusive: points (2,3),
    // (8,5) and (4,9) give the box 2,3,9,10.
    box.right += 1;
    box.bottom += 1;
    return box;
}

std::uint32_t RemotePictureModel::highlightColor(std::size_t index) const {
    // The shift key is red in both layers; any other index must lie inside regions_.
    if (static_cast<std::int32_t>(index) == shiftKey_) return kRed;
    const HotSpotRegion& region = regions_[index];
    return shiftLayer_ ? region.shiftColor : region.color;
}

std::vector<std::size_t> RemotePictureModel::highlighted() const {
    std::vector<std::size_t> out;
    if (selectedSpot() != nullptr) out.push_back(static_cast<std::size_t>(selected_));
    // The shift key is added second and only once, even when it is also the selection.
    if (shiftLayer_ && shiftKey_ >= 0 && shiftKey_ != selected_)
        out.push_back(static_cast<std::size_t>(shiftKey_));
    return out;
}

std::vector<std::size_t> RemotePictureModel::tickedInLayer() const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < regions_.size(); ++i)
        if (static_cast<std::int32_t>(i) != shiftKey_ && ticked(i, shiftLayer_)) out.push_back(i);
    return out;
}

TickMark RemotePictureModel::tickOf(const HotSpotRegion& region) {
    const PixelBox box = boundsOf(region);
    // The centre is moved 4 pixels left: a box 0..20 by 0..10 gives the centre (6,5) and the tick
    // (2,1), (10,9), (18,-3).
    const core::HotSpotPoint centre{box.left + box.width() / 2 - 4, box.top + box.height() / 2};
    return {{centre.x - 4, centre.y - 4}, {centre.x + 4, centre.y + 4}, {centre.x + 12, centre.y - 8}};
}

std::uint32_t RemotePictureModel::tickColor() const {
    return shiftLayer_ ? kLime : kFuchsia;
}

} // namespace ir::main
