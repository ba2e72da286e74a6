#pragma once
// A grid of short texts, one row per packet, built for thousands of cells that
// are all rewritten at once: the texts and backgrounds live in flat arrays,
// and the view reads only the cells it paints. The first row and the first
// columns are fixed: they are painted like headings, and the fixed columns stay
// at the left edge while the other columns scroll sideways beside them, by
// whole columns.

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QTableView>
#include <QString>
#include <vector>

class ByteGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Cells keep their texts where the size stays; new cells are empty.
    void resize(int rows, int cols);
    void setText(int row, int col, const QString& text);
    // An invalid colour paints the grid's own colour.
    void setBackground(int row, int col, const QColor& colour);
    QString text(int row, int col) const;
    QColor background(int row, int col) const;
    void setFixed(int rows, int cols) { fixedRows_ = rows, fixedCols_ = cols; }
    bool isFixed(int row, int col) const { return row < fixedRows_ || col < fixedCols_; }
    // Tells the views that every cell may have changed.
    void publish();

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols_; }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    bool inside(int row, int col) const { return row >= 0 && col >= 0 && row < rows_ && col < cols_; }
    int rows_ = 0, cols_ = 0, fixedRows_ = 1, fixedCols_ = 0;
    std::vector<QString> text_;
    std::vector<QColor> colour_;
};

class ByteGrid : public QTableView {
    Q_OBJECT
public:
    explicit ByteGrid(QWidget* parent = nullptr);

    ByteGridModel* cells() const { return model_; }
    void setFixedColumns(int n);
    void setGridColour(const QColor& c);
    void setColumnWidthOf(int col, int width);
    // A column at least leastWidth wide, and as wide as its heading needs.
    void fitColumnToHeading(int col, int leastWidth);
    // A packet grid: `rows` rows for packets of `bytes` bytes in the columns
    // from 2 on, the packet number and time columns before them (the time at
    // least timeWidth wide) and the arrival time behind; its headings are the
    // packet column's and the byte numbers 1..bytes. Whenever its cells are
    // published, each column becomes as wide as the widest text it shows (the
    // byte columns all as wide as the widest of them), never narrower than
    // its least width.
    void shapeAsPacketGrid(int rows, int bytes, int timeWidth);

signals:
    // A cell was clicked, fixed or not.
    void cellClicked(int col, int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void placeFrozen();
    void alignFirstColumn();
    int widthOf(int col) const; // fixed or not
    int fixedWidth() const;
    int textWidth(int row, int col);
    // The widths measured in another font are forgotten.
    void forgetWidthsOfOtherFont();
    // textWidth in the font the widths were measured in.
    int measuredWidth(int row, int col);
    void fitColumnsToTexts();
    ByteGridModel* model_;
    QTableView* frozen_; // the fixed columns, laid over the side header that keeps their room
    int fixedCols_ = 0;
    std::vector<int> leastWidths_;        // per column; empty: widths only as set
    int sharedFirst_ = 0, sharedEnd_ = 0; // the columns that share one width
    QHash<QString, int> textWidths_;      // measured once per text in measuredFont_
    std::vector<QString> cellTexts_;      // per cell (row by row): the text last measured there
    std::vector<int> cellWidths_;         // and its width
    QFont measuredFont_;
};
