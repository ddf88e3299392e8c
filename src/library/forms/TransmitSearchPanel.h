#pragma once
// The transmitting search: candidates stepped through by hand or at an interval, the same key of
// each sent through the programmer, keys the appliance answered confirmed.
//
// The automatic run is a single-shot timer on the GUI thread, armed again only after a step has
// finished (its message boxes included): no worker reads the widgets, and once stop() returns
// nothing more is sent.

#include "library/forms/CodeSearchPanel.h"
#include "library/models/LinkKeySender.h"
#include "library/models/TransmitSearchModel.h"

#include <QTimer>
#include <memory>

class QCheckBox;
class QSpinBox;

namespace ir::library::forms {

class TransmitSearchPanel : public CodeSearchPanel {
    Q_OBJECT
  public:
    // sender: where packets go; the bridge's link when null.
    TransmitSearchPanel(SearchPanelContext context, QWidget* parent = nullptr, KeySender* sender = nullptr);
    ~TransmitSearchPanel() override;

    TransmitSearchModel& model() override { return model_; }
    void refreshList() override;
    void codeListClosed() override { stop(); }

    void next();
    void prior();
    void startAuto();
    void stop();
    bool autoRunning() const { return model_.autoRunning(); }
    // The interval the timer runs at; the spin box's seconds unless a test shortened it.
    void setStepIntervalMs(int ms) { stepMs_ = ms; }

  private:
    void step();
    void pressKey(int index);
    void lineClicked(int row);
    void confirmClicked(bool checked);
    // Tells the user why a send did not happen; true when it was sent.
    bool report(SendResult result);
    void showCandidate();
    void updateActions() override;

    LinkKeySender linkSender_;
    TransmitSearchModel model_;
    QTimer stepTimer_;
    int stepMs_ = -1;
    QLabel* codeLabel_ = nullptr;
    QLabel* codeNo_ = nullptr;
    QPushButton* prior_ = nullptr;
    QPushButton* next_ = nullptr;
    QLabel* intervalLabel_ = nullptr;
    QSpinBox* interval_ = nullptr;
    QPushButton* auto_ = nullptr;
    QPushButton* stop_ = nullptr;
    QCheckBox* confirm_ = nullptr;
};

} // namespace ir::library::forms
