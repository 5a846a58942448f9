/*
 * Wraps QTableWidget in a grid addressed by column and row, where row 0 is the horizontal header
 * and grid row n is table row n-1, and adds free helpers that fill, size and scroll such grids.
 * Cells and SetCells map the index and ignore positions out of range; SetCells makes items on
 * demand. Scrolling works in whole rows: TopRow, SetTopRow and VisibleRowCount count only fully
 * shown rows, and StringGridShowCurrentRow joins them with StringGridTopRowForCurrentRow to bring
 * the selected row into view.
 */
#include "dialogs/String_Grid_Procedures.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace tessaran {

TStringGridWidget::TStringGridWidget(QWidget *parent) : QTableWidget(parent)
{
    verticalHeader()->hide();
    // Scrolling per item makes the scroll bar value a table row index, which SetTopRow and
    // firstWholeRow rely on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TStringGridWidget::SetColCount(int count)
{
    // Only the added columns get blank header items, so existing titles are kept.
    const int first = columnCount();
    setColumnCount(count);
    // Without its own item a header cell shows a column number.
    for (int col = first; col < count; ++col)
        setHorizontalHeaderItem(col, new QTableWidgetItem(QString()));
}

// The count includes the title row, so SetRowCount(5) gives four table rows and 1 or less gives
// none.
void TStringGridWidget::SetRowCount(int count) { setRowCount(count > 1 ? count - 1 : 0); }

QString TStringGridWidget::Cells(int col, int row) const
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return QString();
    // A cell that was never written has no item and reads as empty.
    const QTableWidgetItem *cell = row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
    return cell ? cell->text() : QString();
}

void TStringGridWidget::SetCells(int col, int row, const QString &text)
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return;
    QTableWidgetItem *cell = row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
    if (cell)
        cell->setText(text);
    else if (row == 0)
        setHorizontalHeaderItem(col, new QTableWidgetItem(text));
    else
        setItem(row - 1, col, new QTableWidgetItem(text));
}

int TStringGridWidget::Row() const
{
    const int row = currentRow();
    // With no current row this returns 0, the title row, so callers can treat 0 as nothing
    // selected.
    return row >= 0 ? row + 1 : 0;
}

void TStringGridWidget::SetRow(int row)
{
    // Row 0 and rows past the end are ignored, since the title row cannot be selected.
    if (row >= 1 && row < RowCount())
        setCurrentCell(row - 1, currentColumn() >= 0 ? currentColumn() : 0);
}

int TStringGridWidget::TopRow() const
{
    return firstWholeRow() + 1;
}

// Grid row r is table row r-1, which with per-item scrolling is also the scroll value.
void TStringGridWidget::SetTopRow(int row) { verticalScrollBar()->setValue(row > 1 ? row - 1 : 0); }

int TStringGridWidget::VisibleRowCount() const
{
    const int height = viewport()->height();
    int count = 0;
    // Counting stops at the first row whose bottom passes the viewport, so a partly shown last row
    // is not counted.
    for (int row = firstWholeRow(); row < rowCount(); ++row) {
        if (rowViewportPosition(row) + rowHeight(row) > height)
            break;
        ++count;
    }
    return count;
}

int TStringGridWidget::firstWholeRow() const
{
    // On the last page the view may show part of a row at its top.
    int row = rowAt(0);
    if (row < 0)
        return 0;
    // A row cut off at the top is skipped unless it is the last row.
    if (rowViewportPosition(row) < 0 && row + 1 < rowCount())
        ++row;
    return row;
}

void StringGridFillCells(TStringGridWidget *grid, int firstCol, int firstRow, const QString &text)
{
    for (int col = firstCol; col < grid->ColCount(); ++col)
        for (int row = firstRow; row < grid->RowCount(); ++row)
            grid->SetCells(col, row, text);
}

void StringGridSetRowTexts(TStringGridWidget *grid, const QStringList &texts, const QString &prefix,
                           const QString &suffix, int startCol, int row)
{
    for (int i = 0; i < texts.size(); ++i)
        grid->SetCells(startCol + i, row, prefix + texts[i] + suffix);
}

void StringGridClearSelection(TStringGridWidget *grid)
{
    grid->clearSelection();
    grid->setCurrentIndex(QModelIndex());
}

void StringGridSetColumnWidths(TStringGridWidget *grid, const std::vector<int> &widths, int setWidth)
{
    int total = 0;
    for (int col = 0; col < static_cast<int>(widths.size()); ++col) {
        if (col < grid->ColCount()) {
            // A negative width hides the column.
            if (widths[col] < 0) {
                grid->hideColumn(col);
            } else {
                grid->showColumn(col);
                grid->setColumnWidth(col, widths[col]);
            }
        }
        total += widths[col] + grid->GridLineWidth();
    }
    // The grid is resized to the sum of widths plus one grid line per column.
    if (setWidth > 0)
        grid->resize(total + 1, grid->height());
}

int StringGridContentWidth(const TStringGridWidget *grid, int col)
{
    auto textWidth = [](const QFontMetrics &metrics, const QString &text) {
        int widest = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        return widest;
    };
    const QStyle *style = grid->style();
    const QHeaderView *header = grid->horizontalHeader();
    // A heading asks the header for its room (icon, sort mark and style sheet
    // padding included) and never less than its text beside the margins.
    int width = header->sectionSizeHint(col);
    if (const QTableWidgetItem *title = grid->horizontalHeaderItem(col)) {
        int heading = textWidth(header->fontMetrics(), title->text()) +
                      2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        if (!title->icon().isNull())
            heading += style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, header) +
                       style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        width = std::max(width, heading);
    }
    // A cell keeps the focus frame's margin either side of its text, gives a
    // pixel to the grid line, and the painter's text layout rounds up and
    // elides a text a pixel or two sooner than the font's advance says.
    const int pad = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) +
                    grid->GridLineWidth() + 4;
    const QFontMetrics metrics = grid->fontMetrics();
    for (int row = 0; row < grid->rowCount(); ++row)
        if (!grid->isRowHidden(row))
            if (const QTableWidgetItem *cell = grid->item(row, col); cell && !cell->text().isEmpty())
                width = std::max(width, textWidth(metrics, cell->text()) + pad);
    return width;
}

void StringGridWidenColumnsToContents(TStringGridWidget *grid)
{
    for (int col = 0; col < grid->ColCount(); ++col)
        if (!grid->isColumnHidden(col))
            grid->setColumnWidth(col, std::max(grid->columnWidth(col), StringGridContentWidth(grid, col)));
}

int StringGridTopRowForCurrentRow(int currentRow, int topRow, int visibleRows, int rowCount)
{
    int row = currentRow;
    // Example with 10 visible rows of 20: current row 12 from top 1 gives top 3, making it the
    // last visible row; a row above the bottom, or above the top, becomes the top row.
    if (row >= topRow && row >= topRow + visibleRows - 1)
        row = row - visibleRows + 1;
    // The top is pulled back so the view ends at the last row: current 15 from top 12 gives 15,
    // then 20-10 = 10.
    if (row + visibleRows - 1 > rowCount - 1)
        row = rowCount - visibleRows;
    return row;
}

void StringGridShowCurrentRow(TStringGridWidget *grid)
{
    const int top = StringGridTopRowForCurrentRow(grid->Row(), grid->TopRow(), grid->VisibleRowCount(),
                                                  grid->RowCount());
    // The title row stays in view above the first data row.
    grid->SetTopRow(top < 1 ? 1 : top);
}

} // namespace tessaran
