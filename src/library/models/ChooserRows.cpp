/*
 * Helpers shared by the tab models: brand lists sorted by name, the result filter's membership
 * test, and the text of one grid cell worked out from a row's kind and fields.
 */
#include "library/models/ChooserRows.h"

#include "core/CodeNumberForm.h"
#include "library/models/ChooserText.h"

#include <algorithm>

namespace ir::library {

void SortBrandItems(BrandItems& items) {
    // Stable sort keeps brands whose names compare equal without case in their previous order.
    std::stable_sort(items.begin(), items.end(),
                     [](const BrandItem& a, const BrandItem& b) { return LessNoCase(a.name, b.name); });
}

bool ResultFilter::admits(std::int64_t code) const {
    // Linear scan of the filter's codes.
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::string CodeSetCell(const CodeSetRow& row, CodeSetField field) {
    switch (field) {
    case CodeSetField::Index:
        return std::to_string(row.index);
    case CodeSetField::Brand:
        return row.brand;
    case CodeSetField::Device:
        return row.device;
    case CodeSetField::Model:
        return row.model;
    // The prefix tells the source: factory codes use the factory format, user records get "M",
    // owner uploads get "V", and public entries show the bare number.
    case CodeSetField::CodeNumber:
        switch (row.kind) {
        case CodeSetRow::Kind::FactoryModel:
            return core::FormatCodeNumber(row.code, row.deviceIndex);
        case CodeSetRow::Kind::MyRecord:
            return "M" + std::to_string(row.code);
        case CodeSetRow::Kind::OwnerEntry:
            return "V" + std::to_string(row.code);
        case CodeSetRow::Kind::PublicEntry:
            break;
        }
        return std::to_string(row.code);
    case CodeSetField::Provider:
        // Factory rows always read "factory"; other rows show their own provider.
        return row.kind == CodeSetRow::Kind::FactoryModel ? std::string("factory") : row.provider;
    case CodeSetField::Downloads:
        return std::to_string(row.downloads);
    }
    return {};
}

} // namespace ir::library
