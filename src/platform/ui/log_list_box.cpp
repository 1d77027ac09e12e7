#include "platform/ui/log_list_box.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

int LogLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant LogLinesModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= lines_.size())
        return {};
    return lines_.at(index.row());
}

void LogLinesModel::append(const QString& line) {
    const int row = static_cast<int>(lines_.size());
    beginInsertRows({}, row, row);
    lines_.append(line);
    endInsertRows();
}

void LogLinesModel::clear() {
    beginResetModel();
    lines_.clear();
    endResetModel();
}

LogListBox::LogListBox(QWidget* parent) : QTableView(parent), model_(new LogLinesModel(this)) {
    setModel(model_);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
    setShowGrid(false);
    setWordWrap(false);
    // A line wider than the log loses its middle, not its end: the mark or the response time at
    // the end of a long answer stays in sight. Ctrl+C copies whole lines.
    setTextElideMode(Qt::ElideMiddle);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Several lines are selected with Shift and Ctrl, to be copied together.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void LogListBox::Add(const QString& line) {
    model_->append(line);
}

void LogListBox::Clear() {
    model_->clear();
}

void LogListBox::ScrollToEnd() {
    if (Count() > 0)
        scrollTo(model_->index(Count() - 1), QAbstractItemView::PositionAtBottom);
}

QString LogListBox::SelectedText() const {
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (int row : rows)
        lines.append(Line(row));
    return lines.join('\n');
}

void LogListBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(SelectedText());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
