#include "library/models/ChooserRows.h"

#include "library/models/ChooserText.h"

#include <algorithm>

namespace ir::library {

void SortBrandItems(BrandItems& items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const BrandItem& a, const BrandItem& b) { return LessNoCase(a.Name, b.Name); });
}

bool ResultFilter::admits(std::int64_t code) const {
    return std::find(Codes.begin(), Codes.end(), code) != Codes.end();
}

} // namespace ir::library
