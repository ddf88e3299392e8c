#pragma once
// What every tab of the code chooser lists: its device check list and the typed rows of its
// code-set grid. A grid follows rowsChanged instead of being told after every change.

#include "library/models/ChooserRows.h"
#include "library/models/DeviceCheckList.h"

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

    DeviceCheckList devices_;

  private:
    CodeSetRows rows_;
};

} // namespace ir::library
