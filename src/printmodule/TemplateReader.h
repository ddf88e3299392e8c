#pragma once
// Reads a label sheet template: JSON text with "format": "irremote-labels" and "version": 1 (see
// data-src/print/README.md). Unknown keys, wrong types and values outside the template's limits
// are refused with a reason, so a typing error in a hand-edited template is named, not ignored.

#include "printmodule/LabelTemplate.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>

namespace ir::print {

inline constexpr qint64 kMaxTemplateBytes = 1 << 20;

struct TemplateReadResult {
    std::optional<LabelTemplate> sheet;
    std::string error; // set when sheet is empty
};

TemplateReadResult ReadTemplate(const QByteArray& json);
TemplateReadResult ReadTemplateFile(const QString& path);

} // namespace ir::print
