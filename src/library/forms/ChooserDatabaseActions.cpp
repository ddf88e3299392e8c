/*
 * Runs the chooser's database actions. Each asks ChooserActionModel for a step, shows its message
 * and question through ChooserMessages, and only then calls UserDatabaseActions or a web request.
 * Every outcome passes through failed, which shows the failure and may offer to set a damaged
 * database aside. A change that succeeded emits databaseChanged.
 */
#include "library/forms/ChooserDatabaseActions.h"

#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/UserDatabaseFile.h"
#include "core/UserDatabaseIndex.h"
#include "core/forms/BrandInputDialog.h"
#include "core/forms/QtText.h"
#include "core/forms/UserPrompts.h"
#include "library/forms/ChooserMessages.h"
#include "library/forms/ChooserTabPages.h"
#include "library/forms/ChooserWebActions.h"
#include "library/forms/CodeSetGridView.h"

#include <QDateTime>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace ir::library::forms {

using core::forms::toQString;
using core::forms::toStdString;

ChooserDatabaseActions::ChooserDatabaseActions(const Parts& parts, QObject* parent)
    : QObject(parent), p_(parts) {}

void ChooserDatabaseActions::add() {
    const ChooserTab tab = p_.pages.current();
    // The step is decided from the current tab and that tab's current row.
    const AddStep step = p_.decide.add(tab, p_.pages.currentRow(tab));
    // Emitted before any early return, so the web tabs are flagged even when the add goes no
    // further.
    if (step.reloadWebTabs) emit webTabsStale();
    if (step.message) p_.messages.tell(*step.message);
    // A declined question ends the add just like a Nothing step; any message was already shown.
    if (step.what == AddStep::Kind::Nothing || (step.question && !p_.messages.ask(*step.question))) return;
    // A Store step already carries its keys; every other non-Nothing step downloads them first.
    if (step.what == AddStep::Kind::Store) return storeAdded(step, step.taken.keys);
    // The callback copies step, since it runs after add has returned.
    p_.web.request(p_.requests.download(step.path), [this, step](const ChooserRequests::Reply& reply) {
        // A refused download shows the reply's text and passes it on as the finished action's
        // message.
        if (!reply.ok) {
            const ChooserMessage refused = p_.decide.replyText(reply);
            p_.messages.tell(refused);
            emit webActionFinished(false, toQString(refused.text));
            return;
        }
        const ActionOutcome stored = p_.decide.store(step, reply.keys);
        // On failure, failed has already shown the message. webActionFinished is emitted either
        // way with the outcome's ok flag and error.
        if (!failed(stored)) {
            emit databaseChanged();
            p_.messages.tell(p_.decide.saved());
        }
        emit webActionFinished(stored.ok, toQString(stored.error));
    });
}

void ChooserDatabaseActions::storeAdded(const AddStep& step, const core::CodeKeys& keys) {
    if (failed(p_.decide.store(step, keys))) return;
    emit databaseChanged();
    // The factory take is logged only after the store succeeded.
    if (step.logFactoryTake) p_.requests.logFactoryTake(step.taken);
    p_.messages.tell(p_.decide.saved());
}

void ChooserDatabaseActions::remove() {
    const RecordStep step = p_.decide.remove(p_.pages.currentRow(ChooserTab::MyDatabase));
    // A negative record means the row maps to no record: nothing is asked or removed.
    if (step.record < 0 || (step.question && !p_.messages.ask(*step.question))) return;
    if (failed(p_.actions.remove(step.record))) return;
    emit databaseChanged();
}

bool ChooserDatabaseActions::editNames(RecordStep& record) {
    if (record.message) p_.messages.tell(*record.message);
    // The set-aside offer comes before the name editor.
    if (record.damaged) offerSetAside();
    // The editor is skipped when there is no record.
    return record.record >= 0 &&
           core::forms::editRemoteInfo(p_.core, record.device, record.brand, record.model, p_.prompts);
}

void ChooserDatabaseActions::copyToNew() {
    RecordStep record = p_.decide.edit(p_.pages.currentRow(ChooserTab::MyDatabase));
    if (!editNames(record)) return;
    const NamesStep names = p_.decide.copyNames(record.record, record.device, record.brand, record.model);
    if (names.message) p_.messages.tell(*names.message);
    // copyNames decides whether to go on, what to ask, and the replace flag passed to copyToNew.
    if (!names.go || (names.question && !p_.messages.ask(*names.question))) return;
    if (failed(p_.actions.copyToNew(record.record, names.replace, record.device, record.brand, record.model)))
        return;
    emit databaseChanged();
    p_.messages.tell(p_.decide.saved());
}

void ChooserDatabaseActions::rename() {
    RecordStep record = p_.decide.edit(p_.pages.currentRow(ChooserTab::MyDatabase));
    if (!editNames(record)) return;
    const NamesStep names = p_.decide.renameNames(record.device, record.brand, record.model);
    if (names.message) p_.messages.tell(*names.message);
    // Unlike copyToNew, a rename asks nothing and shows no saved message.
    if (!names.go) return;
    if (failed(p_.actions.rename(record.record, record.device, record.brand, record.model))) return;
    emit databaseChanged();
}

void ChooserDatabaseActions::exportRecords(const std::vector<std::int32_t>& records) {
    if (records.empty()) return;
    core::forms::FileRequest request;
    request.folder = true;
    const std::optional<std::filesystem::path> folder = p_.prompts.chooseFile(request);
    // A cancelled or empty folder choice ends the export.
    if (!folder || folder->empty()) return;
    const ExportOutcome out = p_.actions.exportRecords(records, *folder);
    // Only a refusal is shown; a successful export says nothing.
    if (const std::optional<ChooserMessage> refused = p_.decide.exportRefusal(out))
        p_.messages.tell(*refused);
}

void ChooserDatabaseActions::exportRows() {
    // The model maps the grid's selected rows to records; an empty result exports nothing.
    exportRecords(p_.decide.recordsOfRows(p_.pages.widgets(ChooserTab::MyDatabase).grid->selectedRows()));
}

void ChooserDatabaseActions::exportBrands() {
    exportRecords(p_.decide.recordsOfSelectedBrands());
}

void ChooserDatabaseActions::offerSetAside() {
    // The suggested name carries the local time as yyyyMMdd-HHmmss.
    const QString name = QStringLiteral("MyDatabase.damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                         QStringLiteral(".dat");
    if (!p_.messages.ask(core::GetLangMessage(p_.core, core::msg::kMyDatabaseDamaged, {toStdString(name)})))
        return;
    const auto aside = p_.actions.setAsideDamaged(std::chrono::system_clock::now());
    // On failure the fixed damaged-database text is shown under an Error caption, and nothing is
    // reread.
    if (!aside) {
        p_.messages.tell(std::string(core::kMyDatabaseDamagedText), "Error");
        return;
    }
    emit databaseChanged();
}

bool ChooserDatabaseActions::failed(const ActionOutcome& outcome) {
    // A successful outcome gives no message, so false means the caller goes on.
    const std::optional<ChooserMessage> message = p_.decide.failure(outcome);
    if (!message) return false;
    p_.messages.tell(*message);
    // The set-aside offer follows the message only when the model finds the database damaged.
    if (p_.decide.databaseDamaged()) offerSetAside();
    return true;
}

} // namespace ir::library::forms
