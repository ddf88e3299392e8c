#pragma once
// What every tab of the code chooser lists: its device check list and the typed rows of its
// code-set grid. A grid follows rowsChanged instead of being told after every change.

#include "library/models/ChooserRows.h"
#include "library/models/DeviceCheckList.h"
#include "web/WebRecords.h"

#include <QObject>
#include <string>

namespace ir::library {

class CodeSetTabModel : public QObject {
    Q_OBJECT
  public:
    const CodeSetRows& rows() const { return rows_; }
    const DeviceCheckList& devices() const { return devices_; }
    void setAllText(std::string text) { devices_.setAllText(std::move(text)); }
    // The rows listed anew from the tab's present filters.
    void fillGrid();

  signals:
    void rowsChanged();

  protected:
    CodeSetTabModel() = default;
    // The rows under the tab's filters; `rows` comes empty.
    virtual void fillRows(CodeSetRows& rows) const = 0;
    // The row of entry `index` of a shared list, without its brand and provider (the tabs show
    // one or the other).
    static CodeSetRow sharedEntryRow(CodeSetRow::Kind kind, std::size_t index,
                                     const web::SharedCodeItem& entry);

    DeviceCheckList devices_;

  private:
    CodeSetRows rows_;
};

} // namespace ir::library
