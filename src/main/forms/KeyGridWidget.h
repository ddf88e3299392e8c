#pragma once
// One key grid (frmKeygrid): the editor of one device slot. Above the rows the title, the editing
// toolbar and the work-mode label, then the code-number entry (or the fixed-set combo) with the
// brand and model; the rows are a KeyGridModel. Learning, test sends, the learning memory and the
// work mode go through the device link. The main window makes two: the code slot above and the
// learning slot below.

#include "engine/IrTypes.h"
#include "main/controllers/CodeSlotView.h"
#include "main/controllers/LearningMemoryTransfer.h"
#include "main/forms/KeyGridLearning.h"
#include "main/forms/KeyGridTools.h"
#include "main/models/CodeEntryResolver.h"
#include "main/models/CodeSourceAction.h"
#include "main/models/GridRows.h"
#include "main/models/KeyGridModel.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QToolBar;

namespace ir::app {
class AppContext;
}
namespace ir::main {
class DeviceSession;
}
namespace ir::core::forms {
class UserPrompts;
}
namespace ir::device {
class ProgrammerLink;
struct LearnedSignal;
} // namespace ir::device

namespace ir::main::forms {

class KeyGridTable;
class KeyGridTestSend;
class RemotePictureWidget;

class KeyGridWidget : public QWidget, public controllers::CodeSlotView {
    Q_OBJECT
  public:
    // The panel's Tag: where the grid sits.
    KeyGridWidget(app::AppContext& context, DeviceSession& devices, GridPlace place,
                  QWidget* parent = nullptr);
    ~KeyGridWidget() override;

    KeyGridModel& model() { return *model_; }
    QTableView* table() const { return keyGrid_; }
    GridPlace place() const override { return place_; }
    int tag() const { return place_ == GridPlace::Upper ? 0 : 1; }

    std::int32_t slot() const override { return model_->slot(); }
    void setSlot(std::int32_t slot) { model_->setSlot(slot); }
    void setPicture(RemotePictureWidget* picture) { picture_ = picture; }

    void pageToGrid();
    // False (after the message) when a parameter does not convert; the slot is then unchanged.
    bool gridToPage() override;
    void refreshHeader() override;
    void reloadPage();
    void setGridTitle(const QString& name);
    void setAdminMode(bool on);
    bool adminMode() const { return adminMode_; }
    void translateGrid();
    void updateParamColumns();
    void setLearnFlags(bool nearOn, bool farOn);
    void setHeader(const QString& code, const QString& brand, const QString& modelName);
    void refreshKeyTicks();
    void showWorkModeLabel();
    // The model's fixed set `set` on slot 0 (filter: FixedCodeSets.h).
    void loadFixedCodeSet(std::int64_t modelId, std::int32_t set, std::int32_t filter);

    // 0-based row of the rows (-1 none).
    int currentRow() const;
    void setCurrentRow(int row) override;

    // What the user types into the code-number entry, one keystroke's text at a time, and the
    // entry committed (Enter, or the field left).
    void typeCode(const QString& text);
    void commitCode();
    QString codeText() const;
    bool codeShownRed() const { return codeRed_; }
    QString brandLabel() const;

    // Learning state of this grid and of its peer.
    bool nearLearning() const { return learning_->nearOn(); }
    bool farLearning() const { return learning_->farOn(); }
    bool peerLearning() const { return learning_->peerOn(); }

    // The test-send button of a row.
    void testSend(int row);
    // The same for key k of any slot as it stands in the project (the macro grid's test column).
    void testSendKey(std::int32_t slot, std::int32_t k);
    // A test send is on its way to the programmer.
    bool testSending() const;
    // Learning memory of the tab (lower grid): read into the slot, write the slot.
    void readLearningMemory();
    void writeLearningMemory();
    void openWorkMode();
    QString workModeText() const;
    bool workModeShown() const;

    // Errors, notices and Yes/No questions go to the window's prompts; message boxes of the
    // grid's own until set.
    void setPrompts(core::forms::UserPrompts& prompts) { prompts_ = &prompts; }
    // Runs one device transfer (operation, addresses, image to send); true on success.
    using TransferRunner = controllers::LearningMemoryTransfer::Runner;
    void setTransferRunner(TransferRunner runner) { learningMemory_->setRunner(std::move(runner)); }

  signals:
    // This grid started or stopped learning (Tag, near, far): the other grid is told.
    void learnStateChanged(int tag, bool nearOn, bool farOn);
    // A test fill changed every slot: the other grid shows its slot again.
    void refreshPeer(std::int32_t slot);
    void currentRowChanged(int row);
    // The slot's codes changed by hand here.
    void projectChanged();
    // The code-source actions of the toolbar (chooser, add to my database, import, export,
    // upload); whoever provides them connects here.
    void codeSourceAction(ir::main::CodeSourceAction action);
    // A row's code-library or copy-from-slot button.
    void rowSourceButton(int row, int column);

  public:
    // The slot as the code sources see it.
    std::vector<std::int32_t> shownRowKeys() const override { return model_->rowKeys(); }
    void showStoredCodes(bool header) override;
    // Learning of this grid or its peer, as the window's learning guard sees it.
    bool learning() const override { return learning_->on(); }
    // Learning of this grid off; the claim goes back, so the other grid hears of it.
    void endLearning(bool waitForDevice) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Slot 0 takes the keys of fixed set `set` (named by the set, shown in the language).
    void applyFixedCodeSet(const core::CodeKeys& keys, std::int32_t set, std::int32_t filter);
    device::ProgrammerLink& link();
    void connectTools();
    void buildGrid();
    void showMessage(const std::string& text, const std::string& caption);
    bool ask(const std::string& text, const std::string& caption);
    std::string text(std::int32_t n) const;
    std::string text(const GridMessage& message) const;
    void codeEntryChanged(bool committed);
    void fixedSetChosen(int index);
    void onRowChanged();
    void onButtonClicked(int row, int column);
    void onWaveLearned(const device::LearnedSignal& signal);
    void updateActions();
    void rearrange();
    void setCodeColour(bool red);

    app::AppContext& context_;
    DeviceSession& devices_;
    GridPlace place_;
    std::unique_ptr<KeyGridModel> model_;
    std::unique_ptr<CodeEntryResolver> resolver_;
    std::unique_ptr<KeyGridLearning> learning_;
    RemotePictureWidget* picture_ = nullptr;

    KeyGridTools tools_;
    KeyGridTable* table_ = nullptr;
    QTableView* keyGrid_ = nullptr; // the table's view

    core::forms::UserPrompts* prompts_ = nullptr;
    controllers::LearningMemoryTransfer* learningMemory_ = nullptr;
    KeyGridTestSend* testSend_ = nullptr;
    bool adminMode_ = false;
    bool updating_ = false;
    bool codeRed_ = false;
    bool codeColourSet_ = false;
    bool codeDirty_ = false; // the entry was typed in since a code was placed
};

} // namespace ir::main::forms
