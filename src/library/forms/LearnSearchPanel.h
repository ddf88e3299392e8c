#pragma once
// The learning search: keys of the appliance's own remote learned through the programmer, near or
// far, narrow the candidates.
//
// While shown in the chooser the panel holds the bridge's connection notices (the main window
// hears none meanwhile); while a learning button is down it holds the learning claim. Both are
// given back when the chooser closes, when the panel goes, and on a second showing only one of
// each is ever held.

#include "device/bridge/ConnectionNoticeHold.h"
#include "device/forms/LearningSwitch.h"
#include "library/forms/CodeSearchPanel.h"
#include "library/models/LearnSearchModel.h"

#include <memory>
#include <optional>

class QCheckBox;
class QToolButton;

namespace ir::library::forms {

class LearnSearchPanel : public CodeSearchPanel {
    Q_OBJECT
  public:
    explicit LearnSearchPanel(SearchPanelContext context, QWidget* parent = nullptr);
    ~LearnSearchPanel() override;

    LearnSearchModel& model() override { return model_; }
    void refreshList() override;
    void codeListShown() override;
    void codeListClosed() override;

    // "Learn Near Distance" / "Learn Far Distance" down or up.
    // Going off waits for a programmer that cannot end learning by itself, unless told not to.
    void setLearning(LearnSearchModel::Learning learning, bool waitForDevice = true);
    bool holdsNotices() const { return notices_.held(); }
    bool holdsClaim() const { return learning_->on(); }
    // A learned signal as the bridge delivers it.
    void learned(const device::LearnedSignal& signal);
    // "Cancel the key filter".
    void dropKey();

  private:
    void connectionChanged(bool connected);
    void pressKey(int index);
    void updateGuide();
    // The loaded model is of the serial family (device type not 0).
    bool serialModel() const;
    // The programmer's picture of the loaded model's family.
    void showDevicePicture();
    void updateActions() override;
    void showLearned();

    LearnSearchModel model_;
    std::unique_ptr<device::LearningSwitch> learning_;
    device::ConnectionNoticeHold notices_;
    QLabel* image_ = nullptr;
    std::optional<bool> shownSerial_; // the family whose picture image_ shows
    QLabel* guide_ = nullptr;
    QToolButton* near_ = nullptr;
    QToolButton* far_ = nullptr;
    QLabel* learnedCode_ = nullptr;
    QCheckBox* cancel_ = nullptr;
};

} // namespace ir::library::forms
