#pragma once
// "Tips": the web service's tips page, fetched through the web client off the GUI thread and shown
// in a viewer that loads nothing from the network. Links open in the desktop browser.

#include "web/WebState.h"

#include <QDialog>
#include <memory>
#include <thread>

class QLabel;

namespace ir::core::forms {
class UserPrompts;
}

namespace ir::library::forms {

class TipsBrowser;

class TipsPageWindow : public QDialog {
    Q_OBJECT
  public:
    // Fetches from web's service; its core settings translate the window. web outlives it.
    explicit TipsPageWindow(const web::WebState& web, QWidget* parent = nullptr);
    ~TipsPageWindow() override;

    TipsBrowser* browser;

    // Starts fetching url (the tips page address unless another is given).
    void load(const QString& url = {});
    // Shows a page that is already at hand.
    void setPage(const QString& html);

  signals:
    void pageLoaded(bool ok);

  private:
    void showResult(bool ok, const QString& html, const QString& error);
    const web::WebState& web_;
    std::jthread fetch_;
};

// Shows the tips page modally through prompts.
void showTipsPage(const web::WebState& web, core::forms::UserPrompts& prompts, QWidget* parent = nullptr,
                  const QString& url = {});

} // namespace ir::library::forms
