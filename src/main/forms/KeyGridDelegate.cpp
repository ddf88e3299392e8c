/*
 * Paints key-grid cells and turns clicks on their drawn buttons into signals, reading two custom
 * roles from the model. kButtonFaceRole tints a cell with the button colour, and kButtonRole draws
 * a "..." push button centred in it. The same buttonRect serves painting and hit testing, so the
 * clickable area matches the drawing. Edits the model refuses are reported through editRefused
 * rather than silently dropped.
 */
#include "main/forms/KeyGridDelegate.h"

#include "main/models/KeyGridModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace ir::main::forms {

QRect KeyGridDelegate::buttonRect(const QRect& cell) {
    // The button leaves at least 1 px on each side: a 50x21 cell gets a centred 48x19 button,
    // while larger cells get the full 60x20.
    const int w = std::min(kButtonWidth, cell.width() - 2);
    const int h = std::min(kButtonHeight, cell.height() - 2);
    return QRect(cell.center().x() - w / 2, cell.center().y() - h / 2, w, h);
}

void KeyGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    // Selected cells are not tinted, so the selection highlight stays visible.
    if (index.data(KeyGridModel::kButtonFaceRole).toBool() && !(option.state & QStyle::State_Selected))
        painter->fillRect(option.rect, option.palette.color(QPalette::Button));
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.data(KeyGridModel::kButtonRole).toBool()) return;
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    button.text = QStringLiteral("...");
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

bool KeyGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Only a left-button release inside the button on a button cell is taken. Returning true marks
    // the event handled, so the view does not go on to treat that release as a click on the cell.
    if (event->type() == QEvent::MouseButtonRelease && index.data(KeyGridModel::kButtonRole).toBool()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            buttonRect(option.rect).contains(mouse->position().toPoint())) {
            emit buttonClicked(index.row(), index.column());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void KeyGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                   const QModelIndex& index) const {
    const auto* line = qobject_cast<QLineEdit*>(editor);
    const QString text = line ? line->text() : QString();
    // A refused setData leaves the model unchanged; the typed text goes out with the signal so the
    // grid can put it back.
    if (!model->setData(index, text, Qt::EditRole)) emit editRefused(index, text);
}

} // namespace ir::main::forms
