/*
 * Computes, from a model design, the pixel geometry of the remote picture: its height, the body,
 * IR window, name and foot areas, and a box for every placed key. Grid places given in cell units
 * become pixels through a cell width derived from the column count and a row height that is larger
 * for split models. Each placed key yields a ButtonLayout and a HotSpotRegion, pushed together
 * after the IR window's region, so regions[i + 1] belongs to buttons[i]. The arrow polygons come
 * from arrowPolygon and are stored in both, so drawing and hit-testing share one outline.
 */
#include "RemoteLayout.h"

#include "core/HotSpotMap.h"
#include "core/ModelRecord.h"

#include <algorithm>
#include <cmath>

namespace ir::mkdata {

using ir::core::kSpotEllipse;
using ir::core::kSpotKindKey;
using ir::core::kSpotKindLower;
using ir::core::kSpotKindMark;
using ir::core::kSpotKindShift;
using ir::core::kSpotPolygon;
using ir::core::kSpotRectangle;

namespace {

constexpr std::int32_t kSideMargin = 14;
constexpr std::int32_t kHeadHeight = 62;
constexpr std::int32_t kFootHeight = 30;
constexpr std::int32_t kRowHeight = 34;
// Split models get taller rows and a deeper top pad, leaving room above each button for its shift
// label.
constexpr std::int32_t kSplitRowHeight = 38;
constexpr std::int32_t kPadX = 3;
constexpr std::int32_t kPadBottom = 4;
constexpr std::int32_t kPadTop = 4;
constexpr std::int32_t kSplitPadTop = 13;

std::int32_t px(double value) {
    // Rounds to the nearest pixel, with halves rounded away from zero.
    return static_cast<std::int32_t>(std::lround(value));
}

std::vector<HotSpotPoint> arrowPolygon(ButtonShape shape, const PixelRect& b) {
    // A blunt arrow: a rectangle whose far end is a point, as printed on a cursor pad.
    const std::int32_t cx = (b.left + b.right) / 2;
    const std::int32_t cy = (b.top + b.bottom) / 2;
    // r and bt are the last pixel inside the box, because right and bottom are exclusive.
    const std::int32_t r = b.right - 1;
    const std::int32_t bt = b.bottom - 1;
    switch (shape) {
    case ButtonShape::ArrowUp: {
        // For example, with top 70 and height 30, the shoulder is at 80 and the tip is at (cx,
        // 70).
        const std::int32_t shoulder = b.top + b.height() / 3;
        return {{b.left, bt}, {b.left, shoulder}, {cx, b.top}, {r, shoulder}, {r, bt}};
    }
    case ButtonShape::ArrowDown: {
        const std::int32_t shoulder = bt - b.height() / 3;
        return {{b.left, b.top}, {r, b.top}, {r, shoulder}, {cx, bt}, {b.left, shoulder}};
    }
    case ButtonShape::ArrowLeft: {
        const std::int32_t shoulder = b.left + b.width() / 3;
        return {{r, b.top}, {r, bt}, {shoulder, bt}, {b.left, cy}, {shoulder, b.top}};
    }
    case ButtonShape::ArrowRight: {
        const std::int32_t shoulder = r - b.width() / 3;
        return {{b.left, b.top}, {shoulder, b.top}, {r, cy}, {shoulder, bt}, {b.left, bt}};
    }
    // Shapes that are not arrows get no points.
    default:
        return {};
    }
}

} // namespace

RemoteLayout LayOutRemote(const ModelDesign& design) {
    RemoteLayout layout;
    const std::int32_t rowHeight = design.splitModel ? kSplitRowHeight : kRowHeight;
    const std::int32_t padTop = design.splitModel ? kSplitPadTop : kPadTop;
    // For example, 6 rows on a non-split model give 62 + 6 * 34 + 30 = 296 pixels.
    layout.height = kHeadHeight + design.gridRows * rowHeight + kFootHeight;
    layout.body = {4, 4, layout.width - 4, layout.height - 4};
    // A window 44 pixels wide, centred: with width 185 it spans 70..114.
    layout.irWindow = {layout.width / 2 - 22, 12, layout.width / 2 + 22, 24};
    layout.nameArea = {kSideMargin, 30, layout.width - kSideMargin, 50};
    layout.footArea = {kSideMargin, layout.height - kFootHeight + 4, layout.width - kSideMargin,
                       layout.height - 10};

    // For example, 4 columns give (185 - 28) / 4 = 39.25 pixels per column; the fraction is kept,
    // and each edge is rounded separately.
    const double cellWidth = static_cast<double>(layout.width - 2 * kSideMargin) / design.gridColumns;

    HotSpotRegion window;
    window.shape = kSpotRectangle;
    window.kind = kSpotKindMark;
    window.hint = "IR";
    window.left = layout.irWindow.left;
    window.top = layout.irWindow.top;
    window.right = layout.irWindow.right;
    window.bottom = layout.irWindow.bottom;
    layout.regions.push_back(window);

    const auto entries = design.entries();
    // On split models the second half of the entries is the shift layer, which gets no buttons or
    // regions of its own.
    const std::size_t half = design.splitModel ? entries.size() / 2 : entries.size();
    std::int32_t upperRow = 0;
    std::int32_t lowerRow = 0;
    std::size_t entryIndex = 0;
    for (const KeyDesign& key : design.keys) {
        const bool isEntry = key.role == ButtonRole::Key;
        // index counts every Key-role key, skipped ones included, and is used to pick
        // entries[index + half].
        const std::size_t index = isEntry ? entryIndex++ : 0;
        // Rows of the grids count every shown entry of the first half, button or not.
        std::int32_t keyIdx = 0;
        std::int32_t kind = key.role == ButtonRole::Shift ? kSpotKindShift : kSpotKindMark;
        if (isEntry) {
            // Empty, hidden and second-half entries are skipped before any row is counted, so they
            // take no row number.
            if (key.emptyEntry || key.hidden || index >= half) continue;
            const bool learnable = design.isLearnable(index);
            // Pre-increment numbers the rows from 1. The row is counted before the place check
            // below, so an entry without a place still uses up a number.
            keyIdx = learnable ? ++lowerRow : ++upperRow;
            kind = learnable ? kSpotKindLower : kSpotKindKey;
        }
        // Keys without a place are neither drawn nor hit-tested.
        if (!key.place) continue;

        ButtonLayout button;
        button.key = &key;
        const CellPlace& p = *key.place;
        // For example, col 1 and width 2 at 39.25 give cellLeft 14 + 39 = 53 and cellRight 14 +
        // 118 = 132, so the box spans 56..129.
        const std::int32_t cellLeft = kSideMargin + px(p.col * cellWidth);
        const std::int32_t cellRight = kSideMargin + px((p.col + p.width) * cellWidth);
        const std::int32_t cellTop = kHeadHeight + px(p.row * rowHeight);
        const std::int32_t cellBottom = kHeadHeight + px((p.row + p.height) * rowHeight);
        button.box = {cellLeft + kPadX, cellTop + padTop, cellRight - kPadX, cellBottom - kPadBottom};
        if (key.shape == ButtonShape::Round) {
            // Round keys are circles centred in their box.
            const std::int32_t d = std::min(button.box.width(), button.box.height());
            const std::int32_t cx = (button.box.left + button.box.right) / 2;
            const std::int32_t cy = (button.box.top + button.box.bottom) / 2;
            // right is computed as left + d so the width stays exactly d even when d is odd; a 73
            // x 26 box becomes a 26-pixel circle.
            button.box = {cx - d / 2, cy - d / 2, cx - d / 2 + d, cy - d / 2 + d};
        }
        if (isEntry && design.splitModel) {
            // The shift-layer entry has the same position in the second half; its label is shown
            // only if it is visible.
            const KeyDesign& shifted = *entries[index + half];
            if (!shifted.emptyEntry && !shifted.hidden) button.shiftLabel = shifted.label;
        }

        HotSpotRegion region;
        // Keys that are not entries keep KeyIdx 0 and are kind shift or mark.
        region.keyIdx = keyIdx;
        region.kind = kind;
        region.hint = key.name;
        switch (key.shape) {
        case ButtonShape::Round:
            region.shape = kSpotEllipse;
            break;
        case ButtonShape::Rect:
        case ButtonShape::Pill:
            region.shape = kSpotRectangle;
            break;
        default:
            region.shape = kSpotPolygon;
            // The polygon is copied into both the button and its region.
            button.points = arrowPolygon(key.shape, button.box);
            region.points = button.points;
            break;
        }
        // Polygon regions leave the bounding fields at their defaults.
        if (region.shape != kSpotPolygon) {
            region.left = button.box.left;
            region.top = button.box.top;
            region.right = button.box.right;
            region.bottom = button.box.bottom;
        }
        layout.regions.push_back(std::move(region));
        layout.buttons.push_back(std::move(button));
    }
    return layout;
}

} // namespace ir::mkdata
