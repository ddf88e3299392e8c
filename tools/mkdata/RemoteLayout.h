#pragma once
// Where everything lies on a model's picture, in picture pixels, computed once from the design
// so that the drawing and the hot-spot map cannot disagree.
//
// The picture is 185 pixels wide, the width of the main window's picture panel, which shows it
// unscaled. Below a head with the infrared window and the model name lies the key grid: columns
// share the width between the side margins, rows are 34 pixels (38 for split models, whose shift
// functions are printed above the buttons); a foot shows the page names.
//
// Regions: every shown key entry with a button gets one. Its KeyIdx is its row in the grid that
// shows it: fixed keys count 1, 2, ... in table order in the upper grid (kind 0), learnable keys
// likewise in the lower grid (kind 2; on a macro model the macro keys, whose order is that of the
// macro tabs). The shift layer of a split model has no regions of its own: the program maps the
// first half's regions onto the second half. The shift button is kind 1, the infrared window
// kind 3; both have KeyIdx 0.

#include "ModelSource.h"
#include "core/HotSpotMap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ir::mkdata {

using ir::core::HotSpotPoint;
using ir::core::HotSpotRegion;

inline constexpr std::int32_t kPictureWidth = 185;

struct PixelRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0; // exclusive
    std::int32_t bottom = 0;
    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
};

struct ButtonLayout {
    const KeyDesign* key = nullptr;
    PixelRect box;                    // the button's outline box
    std::vector<HotSpotPoint> points; // arrow polygons
    std::string shiftLabel;           // split models: the shift-layer function printed above
};

struct RemoteLayout {
    std::int32_t width = kPictureWidth;
    std::int32_t height = 0;
    PixelRect body;     // the remote's outline
    PixelRect irWindow; // the infrared window in the head
    PixelRect nameArea; // where the model name is printed
    PixelRect footArea; // where the page names are printed
    std::vector<ButtonLayout> buttons;
    std::vector<HotSpotRegion> regions; // in hit-test order
};

RemoteLayout LayOutRemote(const ModelDesign& design);

} // namespace ir::mkdata
