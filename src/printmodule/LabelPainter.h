#pragma once
// Draws one page of a label sheet onto any paint device (printer, PDF, image, editor preview).
// Lengths go from millimetres to the device's own dots, font sizes stay points, so the same
// template looks alike on paper and on screen.

#include "printmodule/LabelTemplate.h"

#include <QString>
#include <functional>
#include <map>
#include <string>

class QPainter;

namespace ir::print {

// The text of each field name; a name the map lacks prints nothing.
using FieldTexts = std::map<std::string, QString>;

// Whether a label goes on paper: one that asks for fields, none of which has a text (the boxes of
// pages the remote's model does not have), is left off, frame and fixed texts alike.
bool LabelPrinted(const Label& label, const FieldTexts& texts);

// dotsPerMm: the device's resolution; the sheet's top left corner is the painter's origin.
void PaintLabelPage(QPainter& painter, const LabelTemplate& sheet, std::size_t page, const FieldTexts& texts,
                    double dotsPerMm);

} // namespace ir::print
