#pragma once
// Draws a key grid's cells (button-face columns, the "..." cell buttons) and reports button
// clicks and refused edits to the grid.

#include <QStyledItemDelegate>

namespace ir::main::forms {

class KeyGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    static constexpr int kButtonWidth = 60;
    static constexpr int kButtonHeight = 20;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    static QRect buttonRect(const QRect& cell);

  signals:
    void buttonClicked(int row, int column);
    // The model refused the typed text; the grid shows why and lets the user correct it.
    void editRefused(const QModelIndex& index, const QString& text) const;
};

} // namespace ir::main::forms
