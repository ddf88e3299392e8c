/*
 * A code-search panel that finds codes by learning signals from the programmer. Pressing a picture
 * key makes it active, and a learned wave goes to LearnSearchModel, which ticks the key and
 * filters candidates. The "Cancel the key filter" box mirrors whether the active key has been
 * filtered; unticking it, or double-clicking a checked key, drops that key. Learning runs through
 * a LearningSwitch, which calls learned with each signal and can refuse to start. Connection
 * notices are held from codeListShown until codeListClosed, which the destructor also calls. Every
 * change ends in updateGuide and updateActions so the guide text and buttons follow the model and
 * the link.
 */
#include "library/forms/LearnSearchPanel.h"

#include "core/forms/FormTranslator.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

namespace ir::library::forms {

LearnSearchPanel::LearnSearchPanel(SearchPanelContext context, QWidget* parent)
    : CodeSearchPanel(std::move(context), parent), model_(context_.data) {
    // The callback captures this; the switch is owned by the panel through learning_.
    learning_ = std::make_unique<device::LearningSwitch>(
        context_.bridge, context_.core, this,
        [this](const device::LearnedSignal& signal) { learned(signal); });
    buildCommon("frmLearSearch");
    // Keys are laid out to the background's width (266 without one) once buildCommon has made
    // picture_, and modelChanged then sizes the widget to them.
    model_.buildLearnKeys(picture_->backgroundWidth());
    picture_->modelChanged();
    image_ = new QLabel(this);
    image_->setObjectName("Image1");
    image_->setAlignment(Qt::AlignCenter);
    showDevicePicture();
    guide_ = new QLabel(this);
    guide_->setObjectName("labPressGuide");
    guide_->setWordWrap(true);
    near_ = new QToolButton(this);
    near_->setObjectName("SpeedButton1");
    near_->setText(tr("Learn Near Distance"));
    near_->setToolTip(tr("Learn Near Distance"));
    near_->setCheckable(true);
    near_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    far_ = new QToolButton(this);
    far_->setObjectName("SpeedButton2");
    far_->setText(tr("Learn Far Distance"));
    far_->setToolTip(tr("Learn Far Distance"));
    far_->setCheckable(true);
    learnedCode_ = new QLabel(this);
    learnedCode_->setObjectName("Label1");
    cancel_ = new QCheckBox(tr("Cancel the key filter"), this);
    cancel_->setObjectName("CheckBox1");

    auto* left = new QVBoxLayout;
    left->addWidget(image_);
    left->addWidget(guide_);
    near_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    far_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    left->addWidget(near_);
    left->addWidget(far_);
    left->addWidget(learnedCode_);
    left->addWidget(cancel_);
    layOut(left);

    // Pressing a button asks for its mode and releasing asks for Off. If the switch refuses,
    // setLearning falls back to Off and updateActions unchecks the button again.
    connect(near_, &QToolButton::clicked, this, [this](bool down) {
        setLearning(down ? LearnSearchModel::Learning::Near : LearnSearchModel::Learning::Off);
    });
    connect(far_, &QToolButton::clicked, this, [this](bool down) {
        setLearning(down ? LearnSearchModel::Learning::Far : LearnSearchModel::Learning::Off);
    });
    // Only unticking acts here; the box is ticked by the code itself when a wave is learned or a
    // key is pressed.
    connect(cancel_, &QCheckBox::clicked, this, [this](bool ticked) {
        if (!ticked) dropKey();
    });
    connect(picture_, &KeyPictureWidget::keyPressed, this, &LearnSearchPanel::pressKey);
    connect(picture_, &KeyPictureWidget::pictureDoubleClicked, this, [this] {
        if (model_.picture().keyChecked(model_.picture().active())) dropKey();
    });
    core::forms::translateForm(this, context_.core);
    updateGuide();
    updateActions();
}

LearnSearchPanel::~LearnSearchPanel() {
    // Ends learning without waiting on the device and releases any held notices before the panel
    // goes.
    codeListClosed();
}

void LearnSearchPanel::refreshList() {
    model_.refreshCandidates();
    showModel();
}

bool LearnSearchPanel::serialModel() const {
    // An unset deviceType callback counts as not serial, so the IR picture is shown.
    return context_.deviceType && context_.deviceType() != 0;
}

void LearnSearchPanel::showDevicePicture() {
    const bool serial = serialModel();
    // shownSerial_ is empty until the first call, so the first call always loads; later calls
    // reload only when the device kind changes.
    if (shownSerial_ && *shownSerial_ == serial) return;
    shownSerial_ = serial;
    const std::filesystem::path picture =
        context_.core.appFile(serial ? "data\\usblearning.jpg" : "data\\irlearning.jpg");
    QPixmap device;
    // A missing or unreadable file clears the image. A 300-pixel-wide picture is scaled to 150; a
    // narrower one keeps its width.
    if (std::filesystem::exists(picture) && device.load(QString::fromStdString(picture.string())))
        // Shown within the narrow column beside the keys, its proportions kept.
        image_->setPixmap(device.scaledToWidth(std::min(device.width(), 150), Qt::SmoothTransformation));
    else
        image_->clear();
}

void LearnSearchPanel::codeListShown() {
    // A second showing keeps the one hold it has: the notices the main window gets back on close
    // are its own.
    if (!notices_.held())
        notices_ =
            context_.bridge.holdConnectionNotices([this](bool connected) { connectionChanged(connected); });
    // Another model may have been loaded since the last showing.
    showDevicePicture();
    updateGuide();
    updateActions();
}

void LearnSearchPanel::codeListClosed() {
    // The chooser is going: learning ends without waiting on the programmer.
    setLearning(LearnSearchModel::Learning::Off, false);
    notices_.release();
}

void LearnSearchPanel::setLearning(LearnSearchModel::Learning learning, bool waitForDevice) {
    if (learning != LearnSearchModel::Learning::Off) {
        using Mode = device::LearningSwitch::Mode;
        // Any refusal from the switch turns the request into Off, so the model is set Off and the
        // switch stopped below.
        if (learning_->start(learning == LearnSearchModel::Learning::Near ? Mode::Near : Mode::Far) !=
            device::LearningSwitch::Refusal::None)
            learning = LearnSearchModel::Learning::Off; // another window is learning
    }
    model_.setLearning(learning);
    // Waits on the programmer only when asked to and while the panel is visible.
    if (learning == LearnSearchModel::Learning::Off) learning_->stop(waitForDevice && isVisible());
    updateActions();
}

void LearnSearchPanel::learned(const device::LearnedSignal& signal) {
    // A wave the model does not accept changes nothing on screen.
    if (!model_.learnWave(signal.durations01us, signal.carrierHz, context_.decoder, context_.core,
                          context_.reporter))
        return;
    showLearned();
}

void LearnSearchPanel::showLearned() {
    // A taken code means the active key is now filtered, so the box is ticked to match.
    tickQuietly(cancel_, true);
    learnedCode_->setText(QString::fromStdString(model_.lastLearnedText()));
    showModel();
}

void LearnSearchPanel::dropKey() {
    // With no active key there is nothing to drop, and the box is left as it is.
    if (!model_.picture().hasActive()) return;
    model_.dropActiveKey();
    tickQuietly(cancel_, false);
    showModel();
}

void LearnSearchPanel::pressKey(int index) {
    // The box follows pressKey's result for the newly pressed key.
    tickQuietly(cancel_, model_.pressKey(index));
    updateGuide();
    updateActions();
}

void LearnSearchPanel::connectionChanged(bool connected) {
    // A reconnected programmer has forgotten the learning: the buttons come up, the claim goes.
    if (model_.connectionChanged(connected)) setLearning(LearnSearchModel::Learning::Off, false);
    updateGuide();
    updateActions();
}

void LearnSearchPanel::updateGuide() {
    const LearnSearchModel::Guide guide =
        model_.guide(context_.bridge.link().Connected(), serialModel(), context_.core);
    // An empty guide without a warning keeps the previous text, but the colour is still updated.
    if (!guide.text.empty() || guide.warning) guide_->setText(QString::fromStdString(guide.text));
    guide_->setStyleSheet(guide.warning ? "color: red;" : "color: rgb(0, 0, 128);");
}

void LearnSearchPanel::updateActions() {
    device::ProgrammerLink& link = context_.bridge.link();
    const bool connected = link.Connected();
    const bool on = model_.learning() != LearnSearchModel::Learning::Off;
    near_->setChecked(model_.learning() == LearnSearchModel::Learning::Near);
    far_->setChecked(model_.learning() == LearnSearchModel::Learning::Far);
    // A running mode keeps its own button enabled so it can be clicked off even when the model
    // would not allow starting it.
    near_->setEnabled(model_.canLearnNear(connected) ||
                      (on && model_.learning() == LearnSearchModel::Learning::Near));
    far_->setEnabled(model_.canLearnFar(connected, link.CanFarLearn()) ||
                     (on && model_.learning() == LearnSearchModel::Learning::Far));
    cancel_->setEnabled(model_.canDrop());
    apply_->setEnabled(model_.canApplyScope());
}

} // namespace ir::library::forms
