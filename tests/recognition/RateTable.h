#pragma once
// Recognition outcomes counted per collection and protocol, printed as a Markdown table.

#include <string>
#include <vector>

namespace ir::recognition {

enum class Outcome {
    AsStated,      // the best result is one of the stated protocol's formats, with the stated values
    SomethingElse, // a result, but another protocol or other values
    NotRecognised, // no result
};

struct RateRow {
    std::string collection;
    std::string protocol;
    int total = 0;
    int asStated = 0;
    int somethingElse = 0;
    int notRecognised = 0;
    int statedAmongAll = 0; // the stated decode is among all results at the loosest tolerances
};

class RateTable {
  public:
    void add(const std::string& collection, const std::string& protocol, Outcome outcome,
             bool statedAmongAll);

    // Rows in the order first seen.
    const std::vector<RateRow>& rows() const { return rows_; }
    // The sum of a collection's rows.
    RateRow collectionTotal(const std::string& collection) const;

    // The table with one total line per collection.
    std::string markdown() const;

  private:
    std::vector<RateRow> rows_;
};

} // namespace ir::recognition
