#pragma once
// The protocol selector: the library's protocols in a filtered list with a waveform preview; the
// caller reads the chosen library index.
#include "engine/FormatDecoder.h"
#include "engine/ProtocolFormat.h"
#include "engine/ProtocolLibrary.h"
#include "library/models/ProtocolSelectorModel.h"

#include <QDialog>
#include <filesystem>
#include <optional>
#include <string>

class QLineEdit;
class QTableWidget;
class QPushButton;

namespace ir::core {
class CoreState;
}
namespace ir::core::forms {
class UserPrompts;
}

namespace ir::library::forms {

class WaveformWidget;
class WaveScrollBar;

class ProtocolSelectorDialog : public QDialog {
    Q_OBJECT
  public:
    // The preview's zoom level: 6 ms per grid step.
    static constexpr std::int32_t kPreviewZoom = 29;

    // The library must outlive the dialog. core gives the language and the program folder (its
    // texts and colour schemes); without it the built-in English texts stay.
    ProtocolSelectorDialog(const engine::ProtocolList& library, const core::CoreState* core,
                           QWidget* parent = nullptr);
    ~ProtocolSelectorDialog() override;

    // Opens on the row of the protocol a key already uses, its preview showing the key's
    // values; the preview of any other protocol shows its parameters as 0, never the values
    // another key left in the library's format.
    void openOn(std::int32_t libraryIndex, const engine::Int32List& values);

    // The chosen library index once the dialog was accepted; -1 before.
    std::int32_t selectedProtocol() const { return model_.selectedProtocol(); }

    // Opens the dialog over parent through prompts; the chosen library index, nothing on Cancel or
    // Esc. current: the library index the key uses (-1 none) and values its parameters.
    static std::optional<std::int32_t> chooseProtocol(core::forms::UserPrompts& prompts, QWidget* parent,
                                                      const engine::ProtocolList& library,
                                                      const core::CoreState* core, std::int32_t current = -1,
                                                      const engine::Int32List& values = {});
    // The chosen protocol's id ("PID0051") instead of its library index.
    static std::optional<std::string> chooseProtocolId(core::forms::UserPrompts& prompts, QWidget* parent,
                                                       const engine::ProtocolList& library,
                                                       const core::CoreState* core);

    const ProtocolSelectorModel& model() const { return model_; }
    QTableWidget* grid() const { return grid_; }
    QLineEdit* searchEdit() const { return search_; }
    WaveformWidget* preview() const { return wave_; }
    WaveScrollBar* previewScrollBar() const { return scrollBar_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fillGrid();
    void rowChanged();
    void tryChoose();

    const engine::ProtocolList& library_;
    ProtocolSelectorModel model_;
    // The preview works on a copy, so editing a value there never changes the library.
    engine::ProtocolFormat previewFormat_;
    engine::FormatDecoder previewDecoder_;
    QLineEdit* search_ = nullptr;
    QTableWidget* grid_ = nullptr;
    WaveformWidget* wave_ = nullptr;
    WaveScrollBar* scrollBar_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool filling_ = false;
    std::int32_t keyProtocol_ = -1;
    engine::Int32List keyValues_;
};

} // namespace ir::library::forms
