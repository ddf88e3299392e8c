#pragma once
// Which model a read image was written for. The remote's model word is the remote's own and stays
// when another model's project is programmed into it; the image itself tells its model by its tab
// count, its key list count and the key numbers of its lists, which follow the model's key table.

#include "core/ModelRecord.h"
#include "core/Project.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ir::device {

// True when the model of `model` (its key table, tabs and slots) could have written the image with
// this 32-byte device header and key area (image offset 32 up to the end of the key records; empty
// when the Read took none): the tab count and the key list count are the model's and every key
// number in the lists' bitmaps is one its Program puts in that list. A list holding every key
// number (the factory test image) fits any model.
bool ImageFitsModel(const core::Project& model, std::span<const std::uint8_t> header,
                    std::span<const std::uint8_t> keyArea);

// The same for the model of a record.
bool ImageFitsRecord(const core::ModelRecord& rec, std::span<const std::uint8_t> header,
                     std::span<const std::uint8_t> keyArea);

// The records whose model could have written the image, in the records' order.
std::vector<const core::ModelRecord*> ModelsFittingImage(const core::ModelRecords& models,
                                                         std::span<const std::uint8_t> header,
                                                         std::span<const std::uint8_t> keyArea);

} // namespace ir::device
