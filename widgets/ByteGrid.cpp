#include "ByteGrid.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHeaderView>
#include <QPalette>
#include <QScrollBar>

void ByteGridModel::resize(int rows, int cols)
{
    if (rows == rows_ && cols == cols_)
        return;
    beginResetModel();
    std::vector<QString> text(static_cast<size_t>(rows) * static_cast<size_t>(cols));
    std::vector<QColor> colour(text.size());
    for (int r = 0; r < std::min(rows, rows_); ++r)
        for (int c = 0; c < std::min(cols, cols_); ++c) {
            text[static_cast<size_t>(r * cols + c)] = text_[static_cast<size_t>(r * cols_ + c)];
            colour[static_cast<size_t>(r * cols + c)] = colour_[static_cast<size_t>(r * cols_ + c)];
        }
    text_.swap(text);
    colour_.swap(colour);
    rows_ = rows;
    cols_ = cols;
    endResetModel();
}

void ByteGridModel::setText(int row, int col, const QString& text)
{
    if (inside(row, col))
        text_[static_cast<size_t>(row * cols_ + col)] = text;
}

void ByteGridModel::setBackground(int row, int col, const QColor& colour)
{
    if (inside(row, col))
        colour_[static_cast<size_t>(row * cols_ + col)] = colour;
}

QString ByteGridModel::text(int row, int col) const
{
    return inside(row, col) ? text_[static_cast<size_t>(row * cols_ + col)] : QString();
}

QColor ByteGridModel::background(int row, int col) const
{
    return inside(row, col) ? colour_[static_cast<size_t>(row * cols_ + col)] : QColor();
}

void ByteGridModel::publish()
{
    if (rows_ > 0 && cols_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1), {Qt::DisplayRole, Qt::BackgroundRole});
}

QVariant ByteGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row(), col = index.column();
    switch (role) {
    case Qt::DisplayRole: return text(row, col);
    case Qt::BackgroundRole: {
        const QColor c = background(row, col);
        if (c.isValid())
            return c;
        return isFixed(row, col) ? QVariant(QPalette().color(QPalette::Button)) : QVariant();
    }
    default: return {};
    }
}

namespace {

void setUpView(QTableView* view)
{
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->verticalHeader()->setMinimumSectionSize(16);
    view->verticalHeader()->setDefaultSectionSize(18);
    view->horizontalHeader()->setMinimumSectionSize(12);
    view->horizontalHeader()->setDefaultSectionSize(26);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideNone);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

} // namespace

ByteGrid::ByteGrid(QWidget* parent) : QTableView(parent), model_(new ByteGridModel(this)), frozen_(new QTableView(this))
{
    setUpView(this);
    setModel(model_);
    setUpView(frozen_);
    frozen_->setObjectName("FixedColumns");
    frozen_->setModel(model_);
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->hide();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(), &QScrollBar::setValue);
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { setFixedColumns(fixedCols_); });
    for (QTableView* v : {static_cast<QTableView*>(this), frozen_})
        connect(v, &QTableView::clicked, this, [this](const QModelIndex& i) { emit cellClicked(i.column(), i.row()); });
}

void ByteGrid::setFixedColumns(int n)
{
    fixedCols_ = n;
    model_->setFixed(1, n);
    for (int c = 0; c < model_->columnCount(); ++c)
        frozen_->setColumnHidden(c, c >= n);
    frozen_->setVisible(n > 0);
    placeFrozen();
}

void ByteGrid::setGridColour(const QColor& c)
{
    for (QTableView* v : {static_cast<QTableView*>(this), frozen_}) {
        QPalette p = v->palette();
        p.setColor(QPalette::Base, c);
        v->setPalette(p);
    }
}

void ByteGrid::setColumnWidthOf(int col, int width)
{
    setColumnWidth(col, width);
    frozen_->setColumnWidth(col, width);
    placeFrozen();
}

void ByteGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    placeFrozen();
}

void ByteGrid::updateGeometries()
{
    QTableView::updateGeometries();
    placeFrozen();
}

void ByteGrid::placeFrozen()
{
    int width = 0;
    for (int c = 0; c < fixedCols_ && c < model_->columnCount(); ++c)
        width += columnWidth(c);
    frozen_->setGeometry(frameWidth(), frameWidth(), width, viewport()->height());
}

void ByteGrid::shapeAsPacketGrid(int rows, int bytes, int timeWidth)
{
    const int last = bytes + 2;
    if (model_->columnCount() != bytes + 3 || model_->rowCount() != rows) {
        model_->resize(rows, bytes + 3);
        // The widths of the fixed columns and of the arrival time, or what their headings need.
        const QFontMetrics metrics(font());
        auto fit = [&metrics](int least, const char* heading) {
            return std::max(least, metrics.horizontalAdvance(QLatin1String(heading)) + 8);
        };
        setColumnWidthOf(0, fit(40, "Packet"));
        setColumnWidthOf(1, fit(timeWidth, " Time (ms)"));
        for (int c = 2; c < last; ++c)
            setColumnWidthOf(c, fit(26, "  FF"));
        setColumnWidthOf(last, fit(100, "  Arrival Time (ns)"));
    }
    model_->setText(0, 0, "Packet");
    for (int c = 2; c < last; ++c)
        model_->setText(0, c, QString::number(c - 1));
}
