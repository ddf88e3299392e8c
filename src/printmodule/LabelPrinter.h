#pragma once
// Prints a label sheet on a QPrinter set up by the caller (a real printer or a PDF file): the
// sheet's size as the paper, no margins, one printer page per template page.

#include "printmodule/LabelPainter.h"
#include "printmodule/LabelTemplate.h"

#include <functional>
#include <string>

class QPrinter;

namespace ir::print {

// Asks for each field of the template once, and whether each key row of a slot's label is a key of
// that slot's page.
FieldTexts CollectFieldTexts(const LabelTemplate& sheet,
                             const std::function<QString(const std::string&)>& ask);

// Sets the printer's paper to the sheet and draws every page; false when the printer could not
// be started (no such printer, PDF file not writable).
bool PrintLabelSheet(QPrinter& printer, const LabelTemplate& sheet, const FieldTexts& texts);
// Paper size and margins only (before a printer dialog shows them).
void SetUpPrinterForSheet(QPrinter& printer, const LabelTemplate& sheet);

} // namespace ir::print
