/*
 * Builds a key grid's two panels above its rows and returns them in a KeyGridTools value.
 * buildToolRow makes the title, the icon-only toolbar and the work-mode label, then fills the
 * toolbar. buildCodeRow makes the code-number edit, the fixed-set combo and the brand and model
 * labels. Each widget is parented to grid or to a panel, and each action to grid, so Qt deletes
 * them with grid; the struct only holds pointers. Every widget made through make and every action
 * gets an object name. The panels are not placed in grid's layout here.
 */
#include "main/forms/KeyGridTools.h"

#include "main/models/CodeNumberShown.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <initializer_list>
#include <string_view>

namespace ir::main::forms {

namespace {

// Creates a W parented to parent and sets its object name from name.
template <typename W> W* make(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// The icon comes from the application style's standard pixmaps, so it matches whatever style is
// active.
QAction* action(QObject* owner, const char* name, const char* caption, QStyle::StandardPixmap icon) {
    auto* a = new QAction(QLatin1String(caption), owner);
    a->setObjectName(QLatin1String(name));
    a->setIcon(QApplication::style()->standardIcon(icon));
    return a;
}

void buildToolRow(QWidget& grid, KeyGridTools& t) {
    t.toolPanel = make<QWidget>(&grid, "Panel1");
    auto* row = new QHBoxLayout(t.toolPanel);
    // Narrow side margins and no vertical margin keep the toolbar row tight against the rows
    // below.
    row->setContentsMargins(2, 0, 2, 0);
    t.title = make<QLabel>(t.toolPanel, "Panel3");
    QFont bold = t.title->font();
    bold.setBold(true);
    t.title->setFont(bold);
    // The bold title keeps at least 50 pixels, and its text is never read as rich text.
    t.title->setMinimumWidth(50);
    t.title->setTextFormat(Qt::PlainText);
    t.toolBar = make<QToolBar>(t.toolPanel, "RzToolbar1");
    t.toolBar->setIconSize(QSize(20, 20));
    t.toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    t.modeLabel = make<QLabel>(t.toolPanel, "pnlMode");
    t.modeLabel->setCursor(Qt::PointingHandCursor);

    // The actions are parented to grid rather than the toolbar, so they are deleted with grid.
    t.codeLibrary = action(&grid, "ToolButtonW", "Code library", QStyle::SP_FileDialogContentsView);
    t.addToMyDatabase = action(&grid, "actvSaveBase", "Add to my database", QStyle::SP_DialogSaveButton);
    t.importFile = action(&grid, "actvOpenRawFile", "Import", QStyle::SP_DialogOpenButton);
    t.exportFile = action(&grid, "actvSaveRawFile", "Export", QStyle::SP_DriveFDIcon);
    t.moveUp = action(&grid, "actMoveUp", "Move up", QStyle::SP_ArrowUp);
    t.moveDown = action(&grid, "actMoveDown", "Move down", QStyle::SP_ArrowDown);
    t.deleteRow = action(&grid, "actMoveDel", "Delete", QStyle::SP_TrashIcon);
    t.rearrange = action(&grid, "actRegrange", "Rearrange", QStyle::SP_BrowserReload);
    t.learn = action(&grid, "actLearned", "Learn", QStyle::SP_MediaPlay);
    t.farLearn = action(&grid, "actFarLearn", "Far learn", QStyle::SP_MediaSeekForward);
    t.readMemory = action(&grid, "actnRead", "Read learning memory", QStyle::SP_ArrowLeft);
    t.writeMemory = action(&grid, "actWrite", "Write learning memory", QStyle::SP_ArrowRight);
    t.upload = action(&grid, "actUpload", "Upload", QStyle::SP_ComputerIcon);
    t.hideTools = action(&grid, "RzToolButton9", "Hide the editing tools", QStyle::SP_TitleBarShadeButton);
    t.showTools = action(&grid, "RzToolButton10", "Show the editing tools", QStyle::SP_TitleBarUnshadeButton);
    // Learn and Far learn are checkable, so each action holds an on/off state that the grid can
    // read and set.
    t.learn->setCheckable(true);
    t.farLearn->setCheckable(true);

    t.toolBar->addAction(t.codeLibrary);
    t.toolBar->addAction(t.addToMyDatabase);
    t.toolBar->addAction(t.importFile);
    t.toolBar->addAction(t.exportFile);
    // The separators are kept in spacers so that setAdminMode can hide them together with the
    // editing actions.
    t.spacers.push_back(t.toolBar->addSeparator());
    for (QAction* a : {t.moveUp, t.moveDown, t.deleteRow, t.rearrange})
        t.toolBar->addAction(a);
    t.spacers.push_back(t.toolBar->addSeparator());
    for (QAction* a : {t.learn, t.farLearn, t.readMemory, t.writeMemory, t.upload, t.hideTools, t.showTools})
        t.toolBar->addAction(a);

    row->addWidget(t.title);
    // Stretch factor 1 gives the toolbar all the spare width between the title and the mode label.
    row->addWidget(t.toolBar, 1);
    row->addWidget(t.modeLabel);
}

void buildCodeRow(QWidget& grid, KeyGridTools& t) {
    t.codePanel = make<QWidget>(&grid, "Panel2");
    auto* row = new QHBoxLayout(t.codePanel);
    row->setContentsMargins(4, 1, 4, 1);
    t.codeNumberCaption = make<QLabel>(t.codePanel, "Label1");
    t.codeNumberCaption->setText(QStringLiteral("Code No.:"));
    t.codeNumberEdit = make<QLineEdit>(t.codePanel, "Edit1");
    // The code-number edit has a fixed width of 90 pixels.
    t.codeNumberEdit->setFixedWidth(90);
    t.fixedSetCombo = make<QComboBox>(t.codePanel, "cmbGD");
    // There is one combo item per stored set name, in kFixedSetCodeNumbers order. An item's index
    // is therefore the set number that fixedSetChosen passes on.
    for (const std::string_view stored : kFixedSetCodeNumbers)
        t.fixedSetCombo->addItem(QString::fromUtf8(stored.data(), static_cast<qsizetype>(stored.size())));
    // The combo shows the slot's code number too when no fixed set is on it; only the list chooses.
    t.fixedSetCombo->setEditable(true);
    // With a read-only line edit, setEditText can still show a code number, but the user cannot
    // type into it.
    t.fixedSetCombo->lineEdit()->setReadOnly(true);
    // NoInsert stops the combo from ever adding items of its own.
    t.fixedSetCombo->setInsertPolicy(QComboBox::NoInsert);
    // An index of -1 leaves no set chosen until setHeader picks one.
    t.fixedSetCombo->setCurrentIndex(-1);
    // As wide as the longest set name of the language shown.
    t.fixedSetCombo->setMinimumWidth(90);
    t.fixedSetCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The combo starts hidden; setAdminMode shows it only when the model holds at least one fixed
    // set.
    t.fixedSetCombo->setVisible(false);
    t.brandCaption = make<QLabel>(t.codePanel, "Label2");
    t.brandCaption->setText(QStringLiteral("Brand:"));
    t.brandLabel = make<QLabel>(t.codePanel, "labPP");
    t.brandLabel->setMinimumWidth(100);
    t.modelCaption = make<QLabel>(t.codePanel, "Label3");
    t.modelCaption->setText(QStringLiteral("Model:"));
    t.modelLabel = make<QLabel>(t.codePanel, "labxh");
    t.modelLabel->setMinimumWidth(100);
    // Brand and model come from files, the web service and the user: shown as they are.
    for (QLabel* label : {t.brandLabel, t.modelLabel})
        label->setTextFormat(Qt::PlainText);
    // The initializer_list type is written out because the pointers have different types and a
    // bare brace list could not be deduced.
    for (QWidget* w :
         std::initializer_list<QWidget*>{t.codeNumberCaption, t.codeNumberEdit, t.fixedSetCombo,
                                         t.brandCaption, t.brandLabel, t.modelCaption, t.modelLabel})
        row->addWidget(w);
    // The trailing stretch keeps the entry and labels packed to the left.
    row->addStretch(1);
}

} // namespace

// The struct is returned by value; only the pointers are copied, and the widgets stay owned by
// grid.
KeyGridTools buildKeyGridTools(QWidget& grid) {
    KeyGridTools tools;
    buildToolRow(grid, tools);
    buildCodeRow(grid, tools);
    return tools;
}

} // namespace ir::main::forms
