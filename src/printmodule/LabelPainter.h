#pragma once
// Draws one page of a label sheet onto any paint device (printer, PDF, image, editor preview).
// Lengths go from millimetres to the device's own dots, font sizes stay points, so the same
// template looks alike on paper and on screen.

#include "printmodule/LabelLayout.h"
#include "printmodule/LabelTemplate.h"

class QPainter;

namespace ir::print {

// dotsPerMm: the device's resolution; the sheet's top left corner is the painter's origin.
void PaintLabelPage(QPainter& painter, const LabelTemplate& sheet, std::size_t page, const FieldTexts& texts,
                    double dotsPerMm);

} // namespace ir::print
