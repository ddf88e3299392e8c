/*
 * Accumulates recognition outcomes in rows keyed by collection and protocol and renders them as a
 * Markdown table. add finds or appends a row and bumps its counters. markdown groups the rows by
 * collection in first-seen order and follows each group with a bold total line built by
 * collectionTotal.
 */
#include "recognition/RateTable.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace ir::recognition {

namespace {

std::string percent(int part, int whole) {
    // A zero total prints "-" instead of dividing by zero; otherwise the result has one decimal,
    // so 3 of 8 gives "37.5 %".
    if (whole == 0) return "-";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f %%", 100.0 * part / whole);
    return text;
}

void printRow(std::ostringstream& out, const RateRow& r, const std::string& collection,
              const std::string& protocol) {
    // Only the as-stated count carries a percentage.
    out << "| " << collection << " | " << protocol << " | " << r.total << " | " << r.asStated << " ("
        << percent(r.asStated, r.total) << ") | " << r.somethingElse << " | " << r.notRecognised << " | "
        << r.statedAmongAll << " |\n";
}

} // namespace

void RateTable::add(const std::string& collection, const std::string& protocol, Outcome outcome,
                    bool statedAmongAll) {
    auto it = std::find_if(rows_.begin(), rows_.end(), [&](const RateRow& r) {
        return r.collection == collection && r.protocol == protocol;
    });
    if (it == rows_.end()) {
        // New rows start with zero counts. The iterator is taken again from end() because
        // push_back may have invalidated the old one.
        rows_.push_back({collection, protocol});
        it = rows_.end() - 1;
    }
    // total grows once per call, together with the one counter that matches the outcome, so for
    // the three listed outcomes the counters sum to total. statedAmongAll is counted apart from
    // the outcome.
    ++it->total;
    if (outcome == Outcome::AsStated) ++it->asStated;
    if (outcome == Outcome::SomethingElse) ++it->somethingElse;
    if (outcome == Outcome::NotRecognised) ++it->notRecognised;
    if (statedAmongAll) ++it->statedAmongAll;
}

RateRow RateTable::collectionTotal(const std::string& collection) const {
    // A collection with no rows gives a row of zeros.
    RateRow sum{collection, "all"};
    for (const RateRow& r : rows_) {
        if (r.collection != collection) continue;
        sum.total += r.total;
        sum.asStated += r.asStated;
        sum.somethingElse += r.somethingElse;
        sum.notRecognised += r.notRecognised;
        sum.statedAmongAll += r.statedAmongAll;
    }
    return sum;
}

std::string RateTable::markdown() const {
    std::ostringstream out;
    out << "| collection | protocol | total | recognised as stated | as something else | not recognised | "
           "stated among all results |\n";
    out << "|---|---|---|---|---|---|---|\n";
    std::vector<std::string> collections;
    for (const RateRow& r : rows_)
        if (std::find(collections.begin(), collections.end(), r.collection) == collections.end())
            collections.push_back(r.collection);
    for (const std::string& c : collections) {
        for (const RateRow& r : rows_)
            if (r.collection == c) printRow(out, r, r.collection, r.protocol);
        printRow(out, collectionTotal(c), "**" + c + "**", "**all**");
    }
    return out.str();
}

} // namespace ir::recognition
