#pragma once
// The code chooser's actions on the user's code database: adding the chosen code set (downloaded
// first for a web row), deleting, copying and renaming records, exporting them to IR files, and
// the offer to set a damaged database aside. What each asks, tells and stores is
// ChooserActionModel's and UserDatabaseActions'; this only runs it.

#include "library/models/ChooserActionModel.h"
#include "library/models/ChooserRequests.h"
#include "library/models/UserDatabaseActions.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

namespace ir::core {
class CoreState;
}
namespace ir::core::forms {
class UserPrompts;
}

namespace ir::library::forms {

class ChooserMessages;
class ChooserTabPages;
class ChooserWebActions;

class ChooserDatabaseActions : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        const core::CoreState& core;
        core::forms::UserPrompts& prompts; // the names of a record, the folder of an export
        const ChooserMessages& messages;
        ChooserActionModel& decide;
        UserDatabaseActions& actions;
        ChooserRequests& requests;
        ChooserWebActions& web; // runs the downloads
        ChooserTabPages& pages;
    };
    ChooserDatabaseActions(const Parts& parts, QObject* parent);

    // "Add to the my database" on the current tab's row.
    void add();
    void remove();
    void copyToNew();
    void rename();
    void exportRows();
    void exportBrands();
    // A damaged user database refuses every store; offer a way out that loses nothing.
    void offerSetAside();

  signals:
    // The database file changed: its index and tab are read again.
    void databaseChanged();
    // The shared lists the web tabs show changed meanwhile.
    void webTabsStale();
    // A download for an add ended (after its message was shown).
    void webActionFinished(bool ok, const QString& message);

  private:
    bool failed(const ActionOutcome& outcome);
    // The code of an add stored under its names (the keys downloaded for a web row).
    void storeAdded(const AddStep& step, const core::CodeKeys& keys);
    // The record's names as the user edits them; false when there is nothing to go on with.
    bool editNames(RecordStep& record);
    void exportRecords(const std::vector<std::int32_t>& records);

    Parts p_;
};

} // namespace ir::library::forms
