/*
 * Builds the protocol selector: a search line that drives the ProtocolSelectorModel filter, a grid
 * of the filtered rows, a waveform preview of the current row, and Ok/Cancel buttons. When the
 * grid's current cell changes, the model's current row is updated and rowChanged runs. rowChanged
 * copies that protocol's format into previewFormat_, encodes one frame and points the preview at
 * the copy. While code refills or moves the grid, filling_ keeps the grid's own signals away from
 * the model. Double-click, Ok and Enter all go through the model's choose, and the dialog closes
 * only when that succeeds.
 */
#include "library/forms/ProtocolSelectorDialog.h"

#include "core/CoreState.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/QtText.h"
#include "core/forms/UserPrompts.h"
#include "engine/EncodeFormatWave.h"
#include "engine/FormatQueries.h"
#include "library/forms/WaveScrollBar.h"
#include "library/forms/WaveformWidget.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace ir::library::forms {

using core::forms::toQString;

// The model reads the same library reference the dialog keeps in library_, so both see one list;
// the library has to outlive the dialog.
ProtocolSelectorDialog::ProtocolSelectorDialog(const engine::ProtocolList& library,
                                               const core::CoreState* core, QWidget* parent)
    : QDialog(parent), library_(library), model_(library) {
    setObjectName(QStringLiteral("frmGeShiSelect"));
    setWindowTitle(QStringLiteral("IR Protocol Selector"));
    // Wide enough for the preview's header line.
    resize(880, 520);
    // Language index 2 switches the preview to its Chinese texts; without a core the English texts
    // stay.
    const bool chinese = core != nullptr && core->LangIndex == 2;

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel2"));
    auto* topLayout = new QHBoxLayout(top);
    auto* searchLabel = new QLabel(QStringLiteral("Search"), top);
    searchLabel->setObjectName(QStringLiteral("LabeledEdit1Label"));
    search_ = new QLineEdit(top);
    search_->setObjectName(QStringLiteral("LabeledEdit1"));
    searchLabel->setBuddy(search_);
    topLayout->addWidget(searchLabel);
    topLayout->addWidget(search_, 1);

    grid_ = new QTableWidget(0, 4, this);
    grid_->setObjectName(QStringLiteral("tsGrid1"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("id"), QStringLiteral("PID NO."), QStringLiteral("Name"),
                                      QStringLiteral("Chip Name")});
    // The hidden column keeps each row's library index next to its visible protocol id, name and
    // chip.
    grid_->setColumnHidden(0, true);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->setVisible(false);
    // Rows are sized from the font, 6 pixels taller than one text line.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(1, 90);
    grid_->setColumnWidth(2, 260);
    grid_->setToolTip(QStringLiteral("双击选定"));
    // The filter catches Return and Enter on the grid, so a key press there chooses the row.
    grid_->installEventFilter(this);

    wave_ = new WaveformWidget(this);
    wave_->setMinimumHeight(100);
    wave_->setMaximumHeight(100);
    wave_->setChinese(chinese);
    wave_->setTitle(chinese ? QStringLiteral("格式预览") : QStringLiteral("Protocol view"));
    scrollBar_ = new WaveScrollBar(this);
    scrollBar_->setObjectName(QStringLiteral("ScrollBar1"));
    scrollBar_->setFixedHeight(16);
    wave_->setScrollBar(scrollBar_);
    // The zoom is set once here; the preview keeps it for every protocol shown.
    scrollBar_->setZoomLevel(kPreviewZoom);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel1"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    ok_ = new QPushButton(QStringLiteral("Ok"), bottom);
    ok_->setObjectName(QStringLiteral("Button1"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), bottom);
    cancel_->setObjectName(QStringLiteral("Button2"));
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(ok_);
    bottomLayout->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(grid_, 1);
    layout->addWidget(wave_);
    layout->addWidget(scrollBar_);
    layout->addWidget(bottom);

    // Without a core the preview keeps its default colours and the form its built-in texts.
    if (core != nullptr) {
        wave_->loadColors(*core);
        core::forms::translateForm(this, *core);
    }

    // Each edit re-filters the model and rebuilds the grid, which moves the current row back to
    // the first match.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_.setFilter(text.toStdString());
        fillGrid();
    });
    // During fillGrid and openOn the cell changes come from code; those functions set the model's
    // row themselves.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] {
        if (filling_) return;
        model_.setCurrentRow(grid_->currentRow());
        rowChanged();
    });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { tryChoose(); });
    connect(ok_, &QPushButton::clicked, this, [this] { tryChoose(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The first fill runs with an empty filter, so it shows the whole list the model offers.
    fillGrid();
}

ProtocolSelectorDialog::~ProtocolSelectorDialog() {
    // The preview points at the dialog's format copy; detach it before the copy goes.
    wave_->setFormat(nullptr, nullptr);
}

// Rebuilds every row from the model. With 3 matches, row 0 becomes current in the model and the
// preview shows it; with none, the model's row becomes -1 and the preview stays empty. Column 1 is
// made current because column 0 is hidden.
void ProtocolSelectorDialog::fillGrid() {
    filling_ = true;
    const auto& rows = model_.rows();
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i);
        grid_->setItem(r, 0, new QTableWidgetItem(QString::number(rows[i].libraryIndex)));
        grid_->setItem(r, 1, new QTableWidgetItem(toQString(rows[i].protocolId)));
        grid_->setItem(r, 2, new QTableWidgetItem(toQString(rows[i].description)));
        grid_->setItem(r, 3, new QTableWidgetItem(toQString(rows[i].chipName)));
    }
    if (!rows.empty()) grid_->setCurrentCell(0, 1);
    filling_ = false;
    model_.setCurrentRow(rows.empty() ? -1 : 0);
    rowChanged();
}

// The key's protocol and values are recorded first, because rowChanged reads them. If the model
// can't make the protocol current, the grid stays where it was, but the preview is still redrawn.
void ProtocolSelectorDialog::openOn(std::int32_t libraryIndex, const engine::Int32List& values) {
    keyProtocol_ = libraryIndex;
    keyValues_ = values;
    if (model_.setCurrentProtocol(libraryIndex)) {
        filling_ = true;
        grid_->setCurrentCell(model_.currentRow(), 1);
        // Centring brings a protocol far down the list into view.
        grid_->scrollToItem(grid_->item(model_.currentRow(), 1), QAbstractItemView::PositionAtCenter);
        filling_ = false;
    }
    rowChanged();
}

// The preview is detached before the copy is overwritten, since it points at previewFormat_; with
// no current row it stays detached.
void ProtocolSelectorDialog::rowChanged() {
    const std::optional<std::int32_t> index = model_.currentProtocol();
    wave_->setFormat(nullptr, nullptr);
    if (!index) return;
    engine::CloneFormat(*library_[static_cast<std::size_t>(*index)].format, previewFormat_);
    // The library's format holds whatever key was coded last; the preview sends the key's own
    // values on its protocol and zeros on any other.
    engine::Int32List values = *index == keyProtocol_ ? keyValues_ : engine::Int32List{};
    // The value list is padded with zeros or cut to the format's parameter count, and a negative
    // count is treated as 0. For example, key values {5,7} on a 3-parameter format give {5,7,0},
    // and any other protocol gets {0,0,0}.
    values.resize(static_cast<std::size_t>(std::max(0, engine::CountTrueParams(previewFormat_))), 0);
    engine::EncodeFirstFrame(previewDecoder_, previewFormat_, values);
    wave_->setFormat(&previewFormat_, &previewDecoder_);
}

void ProtocolSelectorDialog::tryChoose() {
    // With no row the dialog stays open.
    if (model_.choose()) accept();
}

// Return and Enter are consumed here and go no further; every other event goes to the default
// handling.
bool ProtocolSelectorDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            tryChoose();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The dialog lives on the stack, so it is gone when the call returns. current below 0 opens on the
// first row without key values.
std::optional<std::int32_t>
ProtocolSelectorDialog::chooseProtocol(core::forms::UserPrompts& prompts, QWidget* parent,
                                       const engine::ProtocolList& library, const core::CoreState* core,
                                       std::int32_t current, const engine::Int32List& values) {
    ProtocolSelectorDialog dialog(library, core, parent);
    if (current >= 0) dialog.openOn(current, values);
    // A rejected run gives nothing; after acceptance the model's selected index is returned.
    if (!prompts.runDialog(dialog)) return std::nullopt;
    return dialog.selectedProtocol();
}

std::optional<std::string> ProtocolSelectorDialog::chooseProtocolId(core::forms::UserPrompts& prompts,
                                                                    QWidget* parent,
                                                                    const engine::ProtocolList& library,
                                                                    const core::CoreState* core) {
    const std::optional<std::int32_t> index = chooseProtocol(prompts, parent, library, core);
    if (!index) return std::nullopt;
    // The index is mapped to the protocol id stored in that entry's format root.
    return library[static_cast<std::size_t>(*index)].format->root().protocol().protocolId;
}

} // namespace ir::library::forms
