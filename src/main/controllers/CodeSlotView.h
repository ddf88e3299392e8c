#pragma once
// A slot as a code source sees it on screen: which slot and rows are shown, the typed codes
// written back, and the slot shown again once a code source changed it. The key grids implement
// it; the code sources never see a widget. Its learning ends as every learner's does.

#include "main/controllers/Learner.h"
#include "main/models/GridRows.h"

#include <cstdint>
#include <vector>

namespace ir::main::controllers {

class CodeSlotView : public Learner {
  public:
    virtual std::int32_t slot() const = 0;
    virtual GridPlace place() const = 0;
    // The model key of each shown row.
    virtual std::vector<std::int32_t> shownRowKeys() const = 0;
    // Typed codes into the slot; false (after its message) when one does not convert.
    virtual bool gridToPage() = 0;
    // The slot's codes shown again after a code source stored some; header: the brand, model
    // and code number too.
    virtual void showStoredCodes(bool header) = 0;
    // The header only (after the slot information changed).
    virtual void refreshHeader() = 0;
    virtual void setCurrentRow(int row) = 0;
};

} // namespace ir::main::controllers
