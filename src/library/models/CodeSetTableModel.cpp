/*
 * Adapts a tab model's rows to a Qt table model. The constructor fixes one heading and one field
 * per column. follow binds the view to a single tab through its rowsChanged connection, and show
 * resets the view onto that tab's row vector. data formats each cell only when it is asked for,
 * through CodeSetCell.
 */
#include "library/models/CodeSetTableModel.h"

#include "library/models/CodeSetTabModel.h"

namespace ir::library {

CodeSetTableModel::CodeSetTableModel(std::span<const CodeSetColumn> columns, QObject* parent)
    : QAbstractTableModel(parent) {
    // headings_ and fields_ stay parallel: column i shows fields_[i] under headings_[i].
    for (const CodeSetColumn& column : columns) {
        headings_ << QString::fromUtf8(column.heading);
        fields_.push_back(column.field);
    }
}

void CodeSetTableModel::follow(const CodeSetTabModel& tab) {
    // Dropping the previous connection stops a tab followed earlier from resetting this grid after
    // another tab is followed.
    disconnect(following_);
    following_ = connect(&tab, &CodeSetTabModel::rowsChanged, this, [this, &tab] { show(tab.rows()); });
    // The first show runs now, so the view matches the tab before its first change.
    show(tab.rows());
}

void CodeSetTableModel::show(const CodeSetRows& rows) {
    // The reset brackets the pointer and count change, so views drop cached indexes before count_
    // grows or shrinks.
    beginResetModel();
    rows_ = &rows;
    count_ = static_cast<int>(rows.size());
    endResetModel();
}

QString CodeSetTableModel::text(int row, int column) const {
    // The count the view was told, not the tab model's present size: a refill between two shows
    // must not make rows appear the view does not know.
    if (rows_ == nullptr || row < 0 || row >= count_ || static_cast<std::size_t>(row) >= rows_->size() ||
        column < 0 || static_cast<std::size_t>(column) >= fields_.size())
        return {};
    return QString::fromStdString(
        CodeSetCell((*rows_)[static_cast<std::size_t>(row)], fields_[static_cast<std::size_t>(column)]));
}

int CodeSetTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

int CodeSetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headings_.size());
}

QVariant CodeSetTableModel::data(const QModelIndex& index, int role) const {
    // Only display and edit roles carry text; any other role gets an empty variant.
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return text(index.row(), index.column());
}

QVariant CodeSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and other roles fall back to the base class's default headers.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= headings_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return headings_[section];
}

bool CodeSetTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                      int role) {
    if ((role != Qt::EditRole && role != Qt::DisplayRole) || orientation != Qt::Horizontal || section < 0 ||
        section >= headings_.size())
        return false;
    headings_[section] = value.toString();
    // Views repaint only the heading that changed, for example when the language file renames
    // column 2.
    emit headerDataChanged(orientation, section, section);
    return true;
}

} // namespace ir::library
