#pragma once
// Writes a label sheet template in the form TemplateReader reads, keys in a fixed order and
// indented, so a saved template stays readable and diffs well.

#include "printmodule/LabelTemplate.h"

#include <QByteArray>
#include <QString>

namespace ir::print {

QByteArray WriteTemplate(const LabelTemplate& sheet);
// Replaces the file only once the new text is complete; false leaves the old file as it was, and
// so does a path naming anything but a regular file (a FIFO, say) or a read-only file, through
// links too.
bool SaveTemplateFile(const QString& path, const LabelTemplate& sheet);

} // namespace ir::print
