#include "ByteGrid.h"

#include <algorithm>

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
    // A sideways scroll moves by whole columns: the first one shown is never cut.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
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
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] {
        if (!leastWidths_.empty())
            fitColumnsToTexts();
    });
    for (QTableView* v : {static_cast<QTableView*>(this), frozen_})
        connect(v, &QTableView::clicked, this, [this](const QModelIndex& i) { emit cellClicked(i.column(), i.row()); });
}

void ByteGrid::setFixedColumns(int n)
{
    fixedCols_ = n;
    model_->setFixed(1, n);
    for (int c = 0; c < model_->columnCount(); ++c) {
        frozen_->setColumnHidden(c, c >= n);
        // The scrolling columns begin behind the fixed ones, never under them.
        setColumnHidden(c, c < n);
    }
    frozen_->setVisible(n > 0);
    verticalHeader()->setVisible(n > 0);
    frozen_->raise();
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

void ByteGrid::fitColumnToHeading(int col, int leastWidth)
{
    setColumnWidthOf(col, std::max(leastWidth, textWidth(0, col)));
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

void ByteGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0)
        alignFirstColumn();
}

// The first column shown starts whole at the viewport's left edge, at the far
// right as well (where the view would cut it to end with the last column).
void ByteGrid::alignFirstColumn()
{
    horizontalHeader()->setOffsetToSectionPosition(horizontalScrollBar()->value());
    viewport()->update();
}

int ByteGrid::widthOf(int col) const { return col < fixedCols_ ? frozen_->columnWidth(col) : columnWidth(col); }

int ByteGrid::fixedWidth() const
{
    int width = 0;
    for (int c = 0; c < fixedCols_ && c < model_->columnCount(); ++c)
        width += frozen_->columnWidth(c);
    return width;
}

void ByteGrid::placeFrozen()
{
    const int width = fixedWidth();
    QHeaderView* side = verticalHeader();
    if (side->minimumWidth() != width || side->maximumWidth() != width) {
        // The side header keeps the room of the fixed columns left of the viewport.
        side->setFixedWidth(width);
        updateGeometries();
        return;
    }
    frozen_->setGeometry(frameWidth(), frameWidth(), width, viewport()->height());
}

int ByteGrid::textWidth(int row, int col)
{
    forgetWidthsOfOtherFont();
    return measuredWidth(row, col);
}

void ByteGrid::forgetWidthsOfOtherFont()
{
    if (font() != measuredFont_) {
        textWidths_.clear();
        cellTexts_.clear();
        cellWidths_.clear();
        measuredFont_ = font();
    }
}

int ByteGrid::measuredWidth(int row, int col)
{
    const QString text = model_->text(row, col);
    if (text.isEmpty())
        return 0;
    // A cell mostly shows the text it showed before: its width is kept with
    // it, which spares looking the text up among all widths.
    const size_t cell = static_cast<size_t>(row) * static_cast<size_t>(model_->columnCount()) + static_cast<size_t>(col);
    if (cellTexts_.size() <= cell) {
        cellTexts_.resize(cell + 1);
        cellWidths_.resize(cell + 1);
    }
    if (cellTexts_[cell] == text)
        return cellWidths_[cell];
    if (textWidths_.size() > 8192)
        textWidths_.clear();
    const auto known = textWidths_.constFind(text);
    // What the cell needs: the text with the margins the view paints it in, and the grid line.
    const int width = known != textWidths_.constEnd()
                          ? *known
                          : *textWidths_.insert(text, sizeHintForIndex(model_->index(row, col)).width() + (showGrid() ? 1 : 0));
    cellTexts_[cell] = text;
    cellWidths_[cell] = width;
    return width;
}

void ByteGrid::fitColumnsToTexts()
{
    const int cols = model_->columnCount();
    if (static_cast<int>(leastWidths_.size()) != cols)
        return;
    std::vector<int> widths = leastWidths_;
    // Thousands of cells: the font is looked at once for all of them.
    forgetWidthsOfOtherFont();
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < model_->rowCount(); ++r)
            widths[static_cast<size_t>(c)] = std::max(widths[static_cast<size_t>(c)], measuredWidth(r, c));
    if (sharedFirst_ < sharedEnd_ && sharedEnd_ <= cols) {
        const auto first = widths.begin() + sharedFirst_, end = widths.begin() + sharedEnd_;
        std::fill(first, end, *std::max_element(first, end));
    }
    bool changed = false;
    for (int c = 0; c < cols; ++c)
        if (widthOf(c) != widths[static_cast<size_t>(c)]) {
            setColumnWidth(c, widths[static_cast<size_t>(c)]);
            frozen_->setColumnWidth(c, widths[static_cast<size_t>(c)]);
            changed = true;
        }
    if (!changed)
        return;
    placeFrozen();
    updateGeometries();
    alignFirstColumn();
}

void ByteGrid::shapeAsPacketGrid(int rows, int bytes, int timeWidth)
{
    const int last = bytes + 2;
    if (model_->columnCount() != bytes + 3 || model_->rowCount() != rows)
        model_->resize(rows, bytes + 3);
    leastWidths_.assign(static_cast<size_t>(bytes + 3), 26);
    leastWidths_.front() = 40;
    leastWidths_[1] = timeWidth;
    leastWidths_.back() = 100;
    sharedFirst_ = 2;
    sharedEnd_ = last;
    model_->setText(0, 0, "Packet");
    for (int c = 2; c < last; ++c)
        model_->setText(0, c, QString::number(c - 1));
}
