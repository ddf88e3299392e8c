#pragma once
// A rich-text viewer that loads no resource of its own: images and style sheets the page names
// by address are refused (an empty resource stands in for them, so nothing is read from disk or
// the network), only "data:" resources inside the page are shown. No scripts run.

#include <QStringList>
#include <QTextBrowser>

namespace ir::library::forms {

class TipsBrowser : public QTextBrowser {
    Q_OBJECT
  public:
    explicit TipsBrowser(QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;
    // The addresses refused so far, each once.
    const QStringList& refused() const { return refused_; }

  private:
    QStringList refused_;
};

} // namespace ir::library::forms
