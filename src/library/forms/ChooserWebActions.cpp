/*
 * Carries out the chooser's web actions: logging in and out, managing and uploading shared
 * entries, deleting and editing the owner's uploads, and fetching shared lists. The upload and
 * owner actions first ask ChooserActionModel whether to go on. The request-based actions run
 * ChooserRequests work through a WebTaskRunner, and in the reply they tell the user through
 * ChooserMessages and emit webActionFinished. The constructor connects the Factory, Owner and
 * Public update buttons by their Tag.
 */
#include "library/forms/ChooserWebActions.h"

#include "app/AppContext.h"
#include "core/forms/QtText.h"
#include "core/forms/UserPrompts.h"
#include "library/forms/ChooserMessages.h"
#include "library/forms/ChooserTabPages.h"
#include "library/models/WebTaskRunner.h"
#include "web/forms/ShareDownloadDialog.h"
#include "web/forms/WebLoginDialog.h"

#include <QToolButton>
#include <utility>
#include <vector>

namespace ir::library::forms {

using core::forms::toQString;

ChooserWebActions::ChooserWebActions(app::AppContext& context, core::forms::UserPrompts& prompts,
                                     const ChooserMessages& messages, ChooserActionModel& decide,
                                     ChooserRequests& requests, ChooserTabPages& pages, QWidget* dialog)
    : QObject(dialog), ctx_(context), prompts_(prompts), messages_(messages), decide_(decide),
      requests_(requests), pages_(pages), dialog_(dialog), runner_(new WebTaskRunner(context.jobs(), this)) {
    for (const ChooserTab tab : {ChooserTab::Factory, ChooserTab::Owner, ChooserTab::Public}) {
        QToolButton* b = pages_.widgets(tab).update;
        // The Tag is read at click time, so updateLists receives 1 from the factory and owner
        // buttons and 2 from the shared one.
        connect(b, &QToolButton::clicked, this, [this, b] { updateLists(b->property("Tag").toInt()); });
    }
}

void ChooserWebActions::request(ChooserRequests::Work work,
                                std::function<void(const ChooserRequests::Reply&)> reply) {
    // work() runs inside the runner's task. Its answer is captured by value into the closure the
    // task returns, and reply is called only when the runner invokes that closure.
    runner_->run(
        [work = std::move(work), reply = std::move(reply)](const std::stop_token&) -> std::function<void()> {
            return [reply, answer = work()] { reply(answer); };
        });
}

bool ChooserWebActions::logIn() {
    web::forms::WebLoginDialog login(ctx_.web(), ctx_.reporter(), dialog_);
    return prompts_.runDialog(login);
}

void ChooserWebActions::loginClicked() {
    web::WebUser& user = ctx_.web().UserInfo;
    // Logging out only clears the local session fields; no request is sent.
    if (user.Logged) {
        user.Logged = false;
        user.guestno = 0;
        user.Cookie.clear();
        emit loginChanged();
        return;
    }
    if (logIn()) {
        emit loginChanged();
        if (ctx_.web().ShowTipsPage) emit tipsRequested();
    }
}

void ChooserWebActions::manageUploads() {
    request(requests_.manageAddress(), [this](const ChooserRequests::Reply& reply) {
        if (reply.ok) prompts_.openAddress(reply.text);
        if (!reply.ok) messages_.tell(decide_.replyText(reply));
        emit webActionFinished(reply.ok, reply.ok ? QString() : toQString(reply.text));
    });
}

void ChooserWebActions::uploadMy() {
    const std::int32_t row = pages_.currentRow(ChooserTab::MyDatabase);
    // A row that maps to no record stops the upload before any login prompt.
    if (decide_.myRecord(row) < 0) return;
    // When not logged in, the login dialog opens once, and the upload ends if the user is still
    // not logged in afterwards.
    if (!ctx_.web().UserInfo.Logged && logIn()) emit loginChanged();
    if (!ctx_.web().UserInfo.Logged) return;
    std::vector<std::uint8_t> deviceText;
    // upload fills deviceText; its message is shown even when the step goes on to send the
    // request.
    const RecordStep step = decide_.upload(row, deviceText);
    if (step.message) messages_.tell(*step.message);
    if (step.record < 0) return;
    request(requests_.upload(std::move(deviceText)), [this](const ChooserRequests::Reply& reply) {
        const ChooserMessage answer = decide_.replyText(reply, true);
        messages_.tell(answer);
        emit webActionFinished(reply.ok, toQString(answer.text));
    });
}

void ChooserWebActions::ownerDelete() {
    const OwnerStep step = decide_.ownerDelete(pages_.currentRow(ChooserTab::Owner));
    // Stops when the model says no, or when it asks a question that the user declines.
    if (!step.go || (step.question && !messages_.ask(*step.question))) return;
    request(requests_.deleteUpload(step.id), [this, step](const ChooserRequests::Reply& reply) {
        if (reply.ok) {
            // The list may have changed while the request ran: the entry goes by its ID.
            requests_.forgetUpload(step.index, step.id);
            // The factory tab lists the same entries by index: it is shown again too.
            emit sharedListsChanged();
            emit webActionFinished(true, {});
            return;
        }
        const ChooserMessage refused = decide_.refused(reply);
        messages_.tell(refused);
        emit webActionFinished(false, toQString(refused.text));
    });
}

void ChooserWebActions::ownerEdit() {
    const OwnerStep step = decide_.ownerEdit(pages_.currentRow(ChooserTab::Owner));
    if (!step.go) return;
    request(requests_.uploadInfo(step.id), [this, id = step.id](const ChooserRequests::Reply& reply) {
        if (reply.ok) {
            // webActionFinished comes before editUploadRequested.
            emit webActionFinished(true, {});
            emit editUploadRequested(id, toQString(reply.text));
            return;
        }
        const ChooserMessage failed = decide_.replyText(reply);
        messages_.tell(failed);
        emit webActionFinished(false, toQString(failed.text));
    });
}

void ChooserWebActions::updateLists(int tag) {
    web::forms::ShareDownloadDialog dialog(ctx_.web(), dialog_);
    // Tag 1 opens the dialog in list mode 0, any other tag in mode 1. For tag 2: mode 1, and on
    // acceptance sharedListsFetched(false) is emitted and the shared tab's news panel is hidden.
    dialog.listMode = tag == 1 ? 0 : 1;
    // The dialog's OK result is QDialog's Accepted.
    if (prompts_.runDialog(dialog)) {
        emit sharedListsFetched(tag == 1);
        if (tag != 1) pages_.widgets(ChooserTab::Public).newPanel->hide();
    }
    // The factory and owner news panels are hidden whether or not the dialog was accepted.
    pages_.widgets(ChooserTab::Factory).newPanel->hide();
    pages_.widgets(ChooserTab::Owner).newPanel->hide();
}

} // namespace ir::library::forms
