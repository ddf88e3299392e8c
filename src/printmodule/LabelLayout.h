#pragma once
// Where each text of a label goes. A label about one slot of the remote (it asks for Page<d>,
// Brand<d>, Model<d>, Custom<d><n> or Shift<d><n>) holds key rows: a Deskey<n> item with that
// slot's Custom<d><n> and Shift<d><n> items. The program tells through PageKeyField which model
// keys are rows of the slot's page; those keys are listed from the label's first row on, in the
// template's order, and the other rows are left off. Without such answers the rows stay as placed.

#include "printmodule/LabelTemplate.h"

#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ir::print {

// The text of each field name; a name the map lacks prints nothing.
using FieldTexts = std::map<std::string, QString>;

// The field the program answers with a text when model key `key` is a row of slot `slot`'s page.
std::string PageKeyField(int slot, int key);

// The slot the label is about, if any.
std::optional<int> LabelSlot(const Label& label);

// The page-membership fields the label asks beyond its items (one per key row of a slot label).
std::vector<std::string> LabelPageKeyFields(const Label& label);

// Whether a label goes on paper: one with no fields, or one where a field other than a key name
// has a text. Key names do not count: they do not depend on the slot, so the box of a page the
// remote's model does not have would otherwise print, frame and names alike.
bool LabelPrinted(const Label& label, const FieldTexts& texts);

struct PlacedText {
    const LabelItem* item = nullptr;
    double x = 0; // in the label, mm
    double y = 0;
    QString text;
};

// The non-empty texts of the label's items at their places.
std::vector<PlacedText> LayOutLabel(const Label& label, const FieldTexts& texts);

} // namespace ir::print
