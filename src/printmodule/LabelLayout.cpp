/*
 * Reads a label's field names to find the slot it is about and its key rows, then places its
 * texts. The parsing helpers below feed LabelSlot and keyNameOf. LabelPageKeyFields builds the
 * Onpage questions, and LabelPrinted decides whether a label is drawn at all. LayOutLabel uses the
 * answers to move listed key rows up and drop the others. All of them read one FieldTexts map,
 * where a missing name counts as an empty text.
 */
#include "printmodule/LabelLayout.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace ir::print {

namespace {

constexpr std::string_view kPageKeyTag = "Onpage";

bool allDigits(std::string_view text) {
    // At most four digits, so number() never exceeds 9999 and cannot overflow an int.
    return !text.empty() && text.size() <= 4 && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

int number(std::string_view digits) {
    int n = 0;
    for (const char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

// Tag<d> (one digit).
std::optional<int> slotOfSlotField(std::string_view field, std::string_view tag) {
    // Exactly one digit must follow the tag: "Page3" gives 3, while "Page12" and "Page" give
    // nullopt.
    if (field.substr(0, tag.size()) != tag || field.size() != tag.size() + 1) return std::nullopt;
    const std::string_view digit = field.substr(tag.size());
    return allDigits(digit) ? std::optional<int>(number(digit)) : std::nullopt;
}

struct SlotKey {
    int slot = 0;
    int key = 0;
};
// Tag<d><n>: one digit for the slot, then the key.
std::optional<SlotKey> slotKeyOf(std::string_view field, std::string_view tag) {
    // Needs at least one key digit after the slot digit; e.g. "Custom012" gives slot 0, key 12,
    // and "Custom0" is refused.
    if (field.substr(0, tag.size()) != tag || field.size() < tag.size() + 2) return std::nullopt;
    const std::string_view slot = field.substr(tag.size(), 1);
    const std::string_view key = field.substr(tag.size() + 1);
    if (!allDigits(slot) || !allDigits(key)) return std::nullopt;
    return SlotKey{number(slot), number(key)};
}

std::optional<int> keyNameOf(std::string_view field) {
    constexpr std::string_view tag = "Deskey";
    if (field.substr(0, tag.size()) != tag) return std::nullopt;
    const std::string_view key = field.substr(tag.size());
    return allDigits(key) ? std::optional<int>(number(key)) : std::nullopt;
}

// The key row an item belongs to in a label about `slot`.
std::optional<int> rowKeyOf(const LabelItem& item, int slot) {
    // A Deskey item joins its row whatever the label's slot, but Custom and Shift items only count
    // for the label's own slot. So another slot's items are never moved or dropped as rows.
    if (const auto key = keyNameOf(item.field)) return key;
    for (const std::string_view tag : {std::string_view("Custom"), std::string_view("Shift")})
        if (const auto sk = slotKeyOf(item.field, tag); sk && sk->slot == slot) return sk->key;
    return std::nullopt;
}

QString fieldText(const FieldTexts& texts, const std::string& field) {
    const auto it = texts.find(field);
    return it != texts.end() ? it->second : QString();
}

QString textOf(const LabelItem& item, const FieldTexts& texts) {
    return item.field.empty() ? QString::fromStdString(item.text) : fieldText(texts, item.field);
}

} // namespace

std::string PageKeyField(int slot, int key) {
    // e.g. slot 2, key 15 gives "Onpage215".
    return std::string(kPageKeyTag) + std::to_string(slot) + std::to_string(key);
}

std::optional<int> LabelSlot(const Label& label) {
    // The first item naming a slot decides; within one item the Page, Brand and Model forms are
    // tried before Custom and Shift.
    for (const LabelItem& item : label.items) {
        for (const std::string_view tag :
             {std::string_view("Page"), std::string_view("Brand"), std::string_view("Model")})
            if (const auto slot = slotOfSlotField(item.field, tag)) return slot;
        for (const std::string_view tag : {std::string_view("Custom"), std::string_view("Shift")})
            if (const auto sk = slotKeyOf(item.field, tag)) return sk->slot;
    }
    return std::nullopt;
}

std::vector<std::string> LabelPageKeyFields(const Label& label) {
    std::vector<std::string> fields;
    const auto slot = LabelSlot(label);
    if (!slot) return fields;
    for (const LabelItem& item : label.items)
        if (const auto key = keyNameOf(item.field)) fields.push_back(PageKeyField(*slot, *key));
    return fields;
}

bool LabelPrinted(const Label& label, const FieldTexts& texts) {
    // asks records whether any item names a field. Deskey fields set it but cannot make the label
    // print on their own. E.g. a label holding only Deskey1 and a fixed caption is not printed,
    // while one with no field items is.
    bool asks = false;
    for (const LabelItem& item : label.items) {
        if (item.field.empty()) continue;
        asks = true;
        if (keyNameOf(item.field)) continue;
        if (!textOf(item, texts).isEmpty()) return true;
    }
    return !asks;
}

std::vector<PlacedText> LayOutLabel(const Label& label, const FieldTexts& texts) {
    std::vector<PlacedText> placed;
    const auto slot = LabelSlot(label);
    // The key rows in template order: their key and where their key name stands.
    struct Row {
        int key;
        double x;
        double y;
    };
    std::vector<Row> rows;
    if (slot)
        for (const LabelItem& item : label.items)
            if (const auto key = keyNameOf(item.field)) rows.push_back({*key, item.x, item.y});
    // Only called when slot is set: told tests slot first, and both loops that use onPage run only
    // when told.
    auto onPage = [&](int key) { return !fieldText(texts, PageKeyField(*slot, key)).isEmpty(); };
    const bool told =
        slot && std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return onPage(r.key); });
    // Where each listed key's row moves: the k-th key of the page takes the k-th row's place.
    std::map<int, std::pair<double, double>> shift;
    if (told) {
        std::size_t next = 0;
        for (const Row& row : rows) {
            // Example: rows for keys 5, 7, 9 at y 10, 20, 30, and the page lists 7 and 9. Key 7
            // moves by (0, -10) to the first row's place and key 9 by (0, -10) to the second; key
            // 5 gets no shift. A key met again in a later row keeps its first shift and uses up no
            // place.
            if (!onPage(row.key) || shift.count(row.key) != 0) continue;
            shift[row.key] = {rows[next].x - row.x, rows[next].y - row.y};
            ++next;
        }
    }
    for (const LabelItem& item : label.items) {
        double x = item.x, y = item.y;
        if (told) {
            if (const auto key = rowKeyOf(item, *slot);
                key && std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.key == *key; })) {
                const auto it = shift.find(*key);
                // An item of a row whose key is not on the page is left off, even when it has a
                // text.
                if (it == shift.end()) continue;
                x += it->second.first;
                y += it->second.second;
            }
        }
        QString text = textOf(item, texts);
        // Empty or unanswered fields are never placed, so the painter only gets texts to draw.
        if (text.isEmpty()) continue;
        // The pointer refers into label.items, so the result is valid only while the label lives.
        placed.push_back({&item, x, y, std::move(text)});
    }
    return placed;
}

} // namespace ir::print
