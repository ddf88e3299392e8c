#pragma once
// The code chooser's actions on the web service: logging in and out, managing and making uploads,
// deleting and editing the owner's uploads, and the requests behind them (and behind the
// chooser's downloads), run among the jobs with their replies applied on the GUI thread. What each
// asks, tells and sends is ChooserActionModel's; this only runs it.

#include "library/models/ChooserActionModel.h"
#include "library/models/ChooserRequests.h"

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace ir::app {
class AppContext;
}
namespace ir::core::forms {
class UserPrompts;
}

namespace ir::library {
class WebTaskRunner;
}

namespace ir::library::forms {

class ChooserMessages;
class ChooserTabPages;

class ChooserWebActions : public QObject {
    Q_OBJECT
  public:
    // The dialog owns the login dialog; the login and the browser's address go to prompts.
    ChooserWebActions(app::AppContext& context, core::forms::UserPrompts& prompts,
                      const ChooserMessages& messages, ChooserActionModel& decide, ChooserRequests& requests,
                      ChooserTabPages& pages, QWidget* dialog);

    WebTaskRunner* runner() const { return runner_; }
    // Runs a request; reply is applied on the GUI thread unless the runner was cancelled meanwhile.
    void request(ChooserRequests::Work work, std::function<void(const ChooserRequests::Reply&)> reply);

    bool logIn();
    // The login label: logs out, or in (and offers the tips page).
    void loginClicked();
    // The browser logs in through a one-time link; the password never goes into an address.
    void manageUploads();
    void uploadMy();
    void ownerDelete();
    void ownerEdit();
    // The update buttons: a download run of the lists (tag 1 the owner list's, else the shared
    // index's); the panels with the news of newer codes close.
    void updateLists(int tag);

  signals:
    void loginChanged();
    // The shared lists changed: the tabs listing them are shown again.
    void sharedListsChanged();
    // A download run of the lists ended well.
    void sharedListsFetched(bool ownerRun);
    void tipsRequested();
    void editUploadRequested(qint32 uploadId, const QString& deviceText);
    // A web action ended (after its message was shown).
    void webActionFinished(bool ok, const QString& message);

  private:
    app::AppContext& ctx_;
    core::forms::UserPrompts& prompts_;
    const ChooserMessages& messages_;
    ChooserActionModel& decide_;
    ChooserRequests& requests_;
    ChooserTabPages& pages_;
    QWidget* dialog_;
    WebTaskRunner* runner_;
};

} // namespace ir::library::forms
