#pragma once
// The picture of a remote control drawn from its layout: the body, the infrared window, the model
// name, every button with its label (shift functions printed above the buttons of split models)
// and the page names in the foot.

#include "ModelSource.h"
#include "RemoteLayout.h"

#include <QImage>
#include <cstdint>
#include <vector>

namespace ir::mkdata {

QImage RenderRemotePicture(const ModelDesign& design, const RemoteLayout& layout);

// The picture as JPEG bytes, as model records carry it; empty when it cannot be encoded.
std::vector<std::uint8_t> DrawRemotePicture(const ModelDesign& design, const RemoteLayout& layout);

} // namespace ir::mkdata
