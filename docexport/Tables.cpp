// Tables: built row by row, split over pages when closed, and drawn page
// by page with backgrounds, grid lines, a title row and cell contents.

#include <algorithm>
#include <cmath>

#include "docexport/Document_Engine.h"
#include "platform/Pascal.h"

namespace tessaran {

namespace {

double PrintableHeight(const TdePageSettings &page)
{
    // The page height left between the top margin and header and the footer and bottom margin.
    return page.NativeHeight() - page.NativeTopMargin() - page.NativeHeaderHeight() - page.NativeBottomMargin() -
           page.NativeFooterHeight();
}

} // namespace

std::vector<TdeColumn> *TdeCustomDocumentEngine::BeginTable(double X, double Y, int NoColumns)
{
    // Returns null when no document is open or the point lies outside the band; otherwise the
    // caller fills the returned column list.
    if (!FIsDocumentStarted)
        return nullptr;
    const double x = UnitToNativeX(X) + FBandRect.Left;
    const double y = UnitToNativeY(Y) + FBandRect.Top;
    if (!IsInsideBand(x, y))
        return nullptr;
    FIsTableStarted = true;
    FTableItem = std::make_unique<TdeTableItem>(NoColumns, FTableSettings);
    FTableItem->X = x;
    FTableItem->Y = y;
    // The table may reach the band's right and bottom edges; its font, pen, brush and text effects
    // are those current when it starts.
    FTableItem->MaxWidth = FBandRect.Right - x;
    FTableItem->MaxHeight = FBandRect.Bottom - y;
    FTableItem->Font = FFont;
    FTableItem->Pen = FPen;
    FTableItem->Brush = FBrush;
    FTableItem->TextEffects = FTextEffects;
    return FTableItem->GetColumnsList();
}

double TdeCustomDocumentEngine::AddTableRow(const double *height)
{
    // Native per unit of the caller, whose pixels are the input resolution's.
    const double f = UnitToNativeY(1);
    if (!FIsTableStarted || !FTableItem)
        return -1 / f;
    TdeTableItem &table = *FTableItem;
    const double printable = PrintableHeight(*FPage);
    table.RowItemsList.emplace_back();
    // The height of the rows already added, taken before RowCount grows, is used for the returned
    // room.
    const double above = table.CalculateRowHeight();
    ++table.RowCount;
    const double title = table.Settings.NativeTitleHeight();
    int rowHeight = 0;
    if (!height) {
        // The table's own row height stays cut to the page for its later rows.
        if (table.Settings.NativeRowHeight() > printable - title)
            table.Settings.SetNativeRowHeight(printable - title - 1);
        rowHeight = static_cast<int>(Round(table.Settings.NativeRowHeight()));
    } else {
        // An explicit height too tall is cut to the limit: printable 1000 and title 50 give 950
        // for a request of 1200 native.
        rowHeight = f * *height > printable - title ? static_cast<int>(std::floor(printable - title))
                                                     : static_cast<int>(Round(f * *height));
    }
    table.RowHeights.push_back(rowHeight);
    const double used = height ? rowHeight : table.Settings.NativeRowHeight();
    // The room left in the band below the new row, in the caller's units.
    return ((FBandRect.Bottom - table.Y - above) - used) / f;
}

double TdeCustomDocumentEngine::NewRow() { return AddTableRow(nullptr); }

double TdeCustomDocumentEngine::NewRow(double Height) { return AddTableRow(&Height); }

void TdeCustomDocumentEngine::TextOut(int ColumnNo, const WideString &Text)
{
    if (!IsTextAllowed() || !FIsTableStarted || !FTableItem)
        return;
    TdeTableItem &table = *FTableItem;
    // Only a row added by NewRow and an existing column take text.
    if (table.RowCount < 0 || ColumnNo < 0 || ColumnNo >= table.ColCount())
        return;
    auto item = std::make_unique<TdeTextItem>();
    // X and Y hold the column and row indices, not positions; RenderTableItem matches cells by X.
    item->X = ColumnNo;
    item->Y = table.RowCount;
    item->Font = table.Font;
    item->Brush = table.Brush;
    item->BiDiMode = FBiDiMode;
    TdeColumn &column = table.Columns[static_cast<std::size_t>(ColumnNo)];
    const TdeRect &m = table.Settings.NativeInternalMargin();
    const double sideMargins = static_cast<double>(Round(m.Left) + Round(m.Right));
    const double w = static_cast<double>(Round(column.Width)) - sideMargins;
    // With auto width, the text stays on one line and the column widens to the text plus its side
    // margins.
    const bool singleLine = table.Settings.AutoAdjustColumnWidth;
    const int r = SplitWideTextToWidth(ExpandTemplates(Text, false), item->Lines, item->Font, singleLine, w, w);
    if (singleLine && r + sideMargins > column.Width)
        column.Width = r + sideMargins;
    const double h = GetTextExtent(u"W", item->Font).cy;
    // Lines times the height of "W" plus top and bottom margins: 3 lines of 14 with margins 2 and
    // 2 give 46; a row only grows, never shrinks.
    const int needed = static_cast<int>(Round(item->Lines.Count() * h) + Round(m.Top) + Round(m.Bottom));
    int &rowHeight = table.RowHeights[static_cast<std::size_t>(table.RowCount)];
    if (needed >= 0 && needed > rowHeight)
        rowHeight = needed;
    FNoSorting = false;
    table.RowItemsList[static_cast<std::size_t>(table.RowCount)].push_back(std::move(item));
}

void TdeCustomDocumentEngine::EndTable()
{
    if (!FIsDocumentStarted || !FIsTableStarted || !FTableItem)
        return;
    // Tables are numbered by FTablenumber, and the per-table lists grow to hold index t.
    const int t = ++FTablenumber;
    FTableItem->TableNumber = t;
    if (static_cast<int>(FRowsOnPage.size()) <= t) {
        FRowsOnPage.resize(static_cast<std::size_t>(t + 1));
        FTableOnLastpage.resize(static_cast<std::size_t>(t + 1), false);
    }
    if (static_cast<int>(FTables.size()) <= t)
        FTables.resize(static_cast<std::size_t>(t + 1));
    std::vector<int> &counts = FRowsOnPage[static_cast<std::size_t>(t)];
    // counts[0] is the table's first page; the row counts for each page follow, and a 0 ends the
    // list.
    counts.assign(1, FCurrentPage);
    TdeTableItem &table = *FTableItem;
    // The table moves into FTables; the reference stays valid, since the object itself does not
    // move.
    FTables[static_cast<std::size_t>(t)] = std::move(FTableItem);

    // The table is shown once on each page it spans.
    bool placedOnThisPage = false;
    // One placement is added for each page the table spans.
    auto place = [&] {
        if (!placedOnThisPage)
            AddItem(std::make_unique<TdeTablePlacement>(t));
        placedOnThisPage = true;
    };
    // On the first page the rows start below the title when the title is enabled.
    double y = table.Y + (table.Settings.EnableTitle ? table.Settings.NativeTitleHeight() : 0);
    int n = 0;
    // j moves on only when a row fits, so a row that does not fit is tried again on the next page.
    for (int j = 0; j <= table.RowCount && j < static_cast<int>(table.RowHeights.size());) {
        const TdePageSettings &page = CurrentPageItem() ? CurrentPageItem()->Settings() : *FPage;
        const double printable = PrintableHeight(page);
        int &entry = table.RowHeights[static_cast<std::size_t>(j)];
        const int c = entry;
        // The stored height is cut to the printable height for drawing, while this pass still adds
        // the uncut height.
        if (printable < c)
            entry = static_cast<int>(std::floor(printable));
        const double top = page.NativeTopMargin() + page.NativeHeaderHeight();
        y += c;
        // A row that does not fit even a fresh page stays where it is
        // rather than starting pages without end.
        if (y <= page.NativeHeight() - page.NativeBottomMargin() - page.NativeFooterHeight() ||
            (n == 0 && y - c <= top)) {
            ++n;
            ++j;
            continue;
        }
        counts.push_back(n);
        place();
        // FIsTableStarted is false while NewPage runs; without automatic pagination no page is
        // added and counting goes on from the top.
        FIsTableStarted = false;
        if (FIsAutoPaginate) {
            NewPage();
            placedOnThisPage = false;
        }
        FIsTableStarted = true;
        n = 0;
        y = top;
    }
    // Rows on pages of 20 and 5 starting at page 3 give {3, 20, 5, 0}.
    counts.push_back(n);
    counts.push_back(0);
    FTableOnLastpage[static_cast<std::size_t>(t)] = false;
    place();
    FIsTableStarted = false;
}

void TdeCustomDocumentEngine::RenderTableItem(TdeTableItem &item)
{
    const int t = item.TableNumber;
    if (t < 0 || t >= static_cast<int>(FRowsOnPage.size()))
        return;
    const std::vector<int> &counts = FRowsOnPage[static_cast<std::size_t>(t)];
    const int firstPage = counts.empty() ? 0 : counts[0];
    // With {3, 20, 5, 0}, page 4 is slot 2, drawing 5 rows from row 20; pages outside the table
    // draw nothing.
    const int slot = FCurrentPage - firstPage + 1;
    if (slot < 1 || slot >= static_cast<int>(counts.size()))
        return;
    int rows = counts[static_cast<std::size_t>(slot)];
    int firstRow = 0;
    for (int k = 1; k < slot; ++k)
        firstRow += counts[static_cast<std::size_t>(k)];
    // On the first page the title is drawn as row -1, one row more.
    const bool titled = slot == 1 && item.Settings.EnableTitle;
    if (titled) {
        firstRow = -1;
        ++rows;
    }
    // On the page after the first, the table's top moves to the top of the printable area, and the
    // item keeps that value.
    if (FCurrentPage == firstPage + 1)
        item.Y = FPage->NativeTopMargin() + FPage->NativeHeaderHeight();
    // True when the next count is the closing 0, that is, on the table's last page.
    FTableOnLastpage[static_cast<std::size_t>(t)] =
        slot + 1 < static_cast<int>(counts.size()) && counts[static_cast<std::size_t>(slot + 1)] == 0;

    const TdeRect &m = item.Settings.NativeInternalMargin();
    const bool singleLine = item.Settings.AutoAdjustColumnWidth;
    // Wraps the title to the column width less the side margins, drops an empty first line, and
    // returns lines times the height of "W" plus top and bottom margins.
    auto wrapTitle = [&](const TdeColumn &column, const TFont &font, TWideStrings &lines) {
        SplitWideTextToWidth(ExpandTemplates(column.Title, true), lines, font, singleLine, 0,
                             column.Width - m.Left - m.Right);
        if (lines.Count() > 0 && lines[0].empty())
            lines.Delete(0);
        return lines.Count() * GetTextExtent(u"W", font).cy + m.Top + m.Bottom;
    };
    // The title row is as tall as the setting or the tallest wrapped column title, whichever is
    // larger.
    double titleHeight = item.Settings.NativeTitleHeight();
    if (titled)
        for (const TdeColumn &column : item.Columns) {
            TWideStrings lines;
            titleHeight = std::max(titleHeight, wrapTitle(column, item.Font, lines));
        }

    double y = item.Y;
    for (int j = firstRow; j < firstRow + rows; ++j) {
        if (j >= 0 && j >= static_cast<int>(item.RowHeights.size()))
            break;
        double h = j < 0 ? titleHeight : item.RowHeights[static_cast<std::size_t>(j)];
        double x = item.X;
        for (int col = 0; col < item.ColCount(); ++col) {
            // x sums the widths of the columns before; a column starting at or past MaxWidth ends
            // the row.
            if (col > 0)
                x += item.Columns[static_cast<std::size_t>(col - 1)].Width;
            if (x - item.X >= item.MaxWidth)
                break;
            const TdeColumn &column = item.Columns[static_cast<std::size_t>(col)];
            TdePen pen = item.Pen;
            TdeBrush brush = item.Brush;
            TdeFont font = item.Font;
            TdeFrame frame;
            TdeHAlignment align = column.Alignment;
            // The handler may change the pen, brush, font, frame and alignment of each cell; row
            // -1 is the title.
            if (OnCellDraw)
                OnCellDraw(this, j, col, pen, brush, font, frame, align);
            TWideStrings titleLines;
            // With the cell's own font, a title cell can make the row taller still.
            if (j < 0)
                h = std::max(h, wrapTitle(column, font, titleLines));
            const double right = x + column.Width, bottom = y + h;
            TdePen clearPen = pen;
            clearPen.Style = TPenStyle::psClear;
            // The background is filled with a clear pen, and the frame lines are drawn over it.
            DrawRectangleShape(clearPen, &brush, x, y, right, bottom);
            DrawFrameLines(pen, frame, x, y, right, bottom);
            // Cells whose margins leave no room get no contents.
            if (m.Left + m.Right >= column.Width || m.Top + m.Bottom >= h)
                continue;
            if (j < 0) {
                TdeTextItem title;
                title.Font = font;
                title.Brush = brush;
                title.TextEffects = item.TextEffects;
                title.Lines = titleLines;
                title.X = x;
                title.Y = y;
                RenderTextLines(title, align, TdeVAlignment::vaTop, column.Width, h, m);
                continue;
            }
            // The first item for this column is drawn and then put back as it was, so the stored
            // column and row indices survive for later pages.
            for (auto &cell : item.RowItemsList[static_cast<std::size_t>(j)]) {
                if (auto *text = dynamic_cast<TdeTextItem *>(cell.get())) {
                    if (text->X != col)
                        continue;
                    const TdeTextItem saved = *text;
                    text->Font = font;
                    text->Brush = brush;
                    text->Lines.Put(0, ExpandTemplates(text->Lines[0], true));
                    text->X = x;
                    text->Y = y;
                    RenderTextLines(*text, align, TdeVAlignment::vaTop, column.Width, h, m);
                    *text = saved;
                    break;
                }
                if (auto *image = dynamic_cast<TdeImageItem *>(cell.get())) {
                    if (image->X != col)
                        continue;
                    const TdeImageItem saved = *image;
                    // The picture is placed inside the margins and shrunk to fit the cell.
                    image->X = x + m.Left;
                    image->Y = y + m.Top;
                    image->Width = std::min(image->Width, column.Width - m.Left - m.Right);
                    image->Height = std::min(image->Height, h - m.Top - m.Bottom);
                    // The cell was sized to the picture's proportions: the
                    // whole picture, bitmap or drawing, is scaled into it
                    // rather than cut to it.
                    image->Settings.Autosize = false;
                    image->Settings.Stretch = true;
                    RenderImageItem(*image);
                    *image = saved;
                    break;
                }
            }
        }
        // Each row moves down by its height; the title row's height may have grown over the
        // columns.
        y += h;
    }
}

} // namespace tessaran
