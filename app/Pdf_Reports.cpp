/*
 * Builds PDF reports of a pipe network with a PDF engine: either one large page holding the
 * network drawing, or a multi-page report with an optional cover sheet, the drawing with a results
 * key, chosen data tables and a results log. Both paths first render the network into a metafile
 * cropped to what is drawn. They then set up the engine from the report options, size the page to
 * the drawing's shape, call BeginDoc, and call EndDoc on every way out. The options stored at
 * set-up are read by the page callbacks, which rebuild the header and footer on each new page.
 */
#include "app/Pdf_Reports.h"

#include "drawing/Canvas_Drawings.h"
#include "drawing/MetaFileDrawing_Class.h"
#include "platform/MetafileCanvas.h"
#include "docexport/Engine_Messages.h"
#include "platform/qt/Dialog_Service.h"
#include "pumps/Form_Message.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace tessaran {
namespace {

// Converts UTF-8 text to the engine's UTF-16 string by going through QString.
WideString Wide(const std::string &utf8) { return QString::fromStdString(utf8).toStdU16String(); }

QString Q(const std::string &utf8) { return QString::fromStdString(utf8); }

// Keeps only the file's base name and swaps its last extension for ".pdf". For example,
// "C:\nets\plant.v2.net" becomes "plant.v2.pdf". Both slash kinds count as folder separators.
std::string ChangeExtensionToPdf(const std::string &networkFileName)
{
    std::string name = networkFileName;
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    // A network never saved has the name its tab shows: no hidden ".pdf".
    if (name.empty())
        name = "No Name";
    return name + ".pdf";
}

// Falls back to 96 when there is no application object yet or no primary screen. Otherwise the
// screen's logical DPI is rounded to a whole number.
int ScreenPixelsPerInchNow()
{
    if (QGuiApplication::instance())
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            return static_cast<int>(std::lround(screen->logicalDotsPerInch()));
    return 96;
}

// One entry of the report's table list. Each field is a pointer to a member, so a single loop can
// read any option and call any grid filler.
struct TSection {
    // The option that switches this section on.
    bool TReportOptions::*Flag;
    // A null heading marks the entry that inserts pump sheets instead of a table.
    const char *Heading;
    // Fills a grid with this section's results.
    void (TNetwork::*Populate)(TStringGrid &, int, int &) const;
    // Column count used to divide the page width: the width is the body width divided by (N +
    // 0.2).
    int N;
    // The option holding which grid columns to print, ended by -1.
    TReportDataColumns TReportOptions::*Columns;
};

// The table sections of the report in the order they appear.
const TSection Sections[] = {
    {&TReportOptions::includeFluidData, "Fluid Data", &TNetwork::PopulateStringGridFluidResults, 10,
     &TReportOptions::fluidDataColumns},
    {&TReportOptions::includePumpData, "Pump Data", &TNetwork::PopulateStringGridPumpResults, 15,
     &TReportOptions::pumpDataColumns},
    {&TReportOptions::includePumpGraph, nullptr, nullptr, 0, nullptr},
    {&TReportOptions::includePipeData, "Pipe Data", &TNetwork::PopulateStringGridPipeSummaryResults, 12,
     &TReportOptions::pipeDataColumns},
    {&TReportOptions::includePipeFactors, "Pipe Factors", &TNetwork::PopulateStringGridPipeFactorResults, 14,
     &TReportOptions::PipeFactorsColumns},
    {&TReportOptions::includePipeMaterials, "Pipe Materials", &TNetwork::PopulateStringGridPipeMaterialResults, 12,
     &TReportOptions::PipeMaterialsColumns},
    {&TReportOptions::includePipeFittings, "Pipe Fittings", &TNetwork::PopulateStringGridFittingResults, 12,
     &TReportOptions::PipeFittingsColumns},
    {&TReportOptions::includeComponents, "Components", &TNetwork::PopulateStringGridComponentResults, 11,
     &TReportOptions::ComponentsColumns},
    {&TReportOptions::includeFCVs, "Flow Control Valves (FCVs)", &TNetwork::PopulateStringGridFCVResults, 9,
     &TReportOptions::FCVsColumns},
    {&TReportOptions::includePRVs, "Pressure Reducing Valves (PRVs)", &TNetwork::PopulateStringGridPRVResults, 8,
     &TReportOptions::PRVsColumns},
    {&TReportOptions::includeBPVs, "Back Pressure Valves (BPVs)", &TNetwork::PopulateStringGridBPVResults, 8,
     &TReportOptions::BPVsColumns},
    {&TReportOptions::includeNodeData, "Node Data", &TNetwork::PopulateStringGridNodeResults, 12,
     &TReportOptions::nodeDataColumns},
    {&TReportOptions::includeEnergyData, "Energy Data", &TNetwork::PopulateStringGridEnergyResults, 11,
     &TReportOptions::energyDataColumns},
};

// Writes the text as one paragraph in the engine's current font and formatting.
void Paragraph(TdePDFEngine &engine, const std::string &text)
{
    engine.BeginPara();
    engine.TextOut(Wide(text));
    engine.EndPara();
}

} // namespace

// Sets the page to row PaperType of the table, keeping the orientation it already had. Width <
// Height means portrait, and equal sides count as landscape. For example, PaperType 3 with 16.5 x
// 11.7 stays 16.5 x 11.7. Any type outside 0..5 uses row 0.
void SetPaperSizeInches(int PaperType, double &Width, double &Height)
{
    static const double sides[6][2] = {{33.1, 46.8}, {23.1, 33.1}, {16.5, 23.4},
                                       {11.7, 16.5}, {8.27, 11.7}, {5.83, 8.27}};
    const int type = PaperType >= 0 && PaperType <= 5 ? PaperType : 0;
    const double shortSide = sides[type][0], longSide = sides[type][1];
    if (Width < Height) {
        Width = shortSide;
        Height = longSide;
    } else {
        Width = longSide;
        Height = shortSide;
    }
}

// Scales both sides by the same factor, so the ratio is kept, and never enlarges them. It halves
// while a halving still stays above the limit, then steps by 0.99 until the side fits. For
// example, width 1000 with a limit of 300 goes 1000, then 500, then 495, 490… and stops at about
// 299. A side of zero or less ends its loop.
void ShrinkToFit(double &Width, double &Height, double MaxWidth, double MaxHeight)
{
    double factor = 0.5;
    while (Width > MaxWidth && Width > 0) {
        if (Width * factor < MaxWidth)
            factor = 0.99;
        Width *= factor;
        Height *= factor;
    }
    // Height is fitted second, from the already width-fitted size, so both limits hold at the end.
    factor = 0.5;
    while (Height > MaxHeight && Height > 0) {
        if (Height * factor < MaxHeight)
            factor = 0.99;
        Width *= factor;
        Height *= factor;
    }
}

// Only the choice between a 16.5 x 11.7 and an 11.7 x 16.5 page comes out of this. w and h are
// first stretched to a √2 ratio in the orientation asked for. For example, Auto with 800 x 400 has
// r = 2, so h becomes 565.7 and the page is landscape. Portrait with the same size gives h = 1131
// and a portrait page. A height of zero or less is treated as ratio √2.
void PDFPageSizeForDrawing(double w, double h, TPageOrientation Orientation, double &PageWidth, double &PageHeight)
{
    const double r = h > 0 ? w / h : 1.414213562;
    switch (Orientation) {
    case PageOrientationAuto:
        if (w >= h && r < 1.414213562)
            w = 1.414213562 * h;
        else if (w > h && r > 1.414213562)
            h = 0.70710678 * w;
        else if (w < h && r < 0.70710678)
            w = 0.70710678 * h;
        else if (w <= h && r > 0.70710678)
            h = 1.414213562 * w;
        break;
    case PageOrientationPortrait:
        if (r < 0.70710678)
            w = 0.70710678 * h;
        else
            h = w / 0.70710678;
        break;
    case PageOrientationLandscape:
        if (r < 1.414213562)
            w = 1.414213562 * h;
        else
            h = w / 1.414213562;
        break;
    }
    if (w >= h) {
        PageWidth = 16.5;
        PageHeight = 11.7;
    } else {
        PageWidth = 11.7;
        PageHeight = 16.5;
    }
}

// Counts the columns before the first -1 end marker. For example, {3, 5, -1, 2} gives 2. With no
// marker, every entry counts.
int PDFGetNumDataCols(const TReportDataColumns &TheDataColumns)
{
    for (int i = 0; i < static_cast<int>(TheDataColumns.size()); ++i)
        if (TheDataColumns[static_cast<std::size_t>(i)] == -1)
            return i;
    return static_cast<int>(TheDataColumns.size());
}

// Joins the chosen parts with "  -  " and then drops the last five characters, which is the
// trailing separator. For example, name A and project B give "A  -  B". With nothing chosen, the
// result is empty.
std::string PDFHeaderText(const TReportOptions &Options)
{
    std::string text;
    if (Options.includeCompanyName)
        text += Options.companyName + "  -  ";
    if (Options.includeProjectName)
        text += Options.projectName + "  -  ";
    if (Options.includeEngineerRef)
        text += Options.engineerRef + "  -  ";
    return text.size() >= 5 ? text.substr(0, text.size() - 5) : std::string();
}

std::string GetTempFolderPath()
{
    // The user's cache folder: a report waits there for its viewer.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        throw std::runtime_error("Cannot create the folder " + cache.toStdString());
    const std::string folder = cache.toStdString() + "/Reports";
    // An existing folder is accepted here (EEXIST), and the checks below decide whether it can be
    // used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("Cannot create the folder " + folder + ": " + std::strerror(errno));
    struct stat info {};
    // Not followed through a link: the folder must be a real one of our own.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        throw std::runtime_error("The folder " + folder + " is not this user's own");
    // Any group or other permission bits are removed, so only the owner keeps access.
    if ((info.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        throw std::runtime_error("Cannot make the folder " + folder + " private");
    // The trailing slash lets callers append a file name directly.
    return folder + "/";
}

std::string PDFReportFileName(const std::string &NetworkFileName) { return ChangeExtensionToPdf(NetworkFileName); }

// Same base name as the report, with the prefix keeping the drawing file apart from it in the same
// folder.
std::string PDFDrawingFileName(const std::string &NetworkFileName)
{
    return "TRZ_IMG_" + ChangeExtensionToPdf(NetworkFileName);
}

TPdfReports::TPdfReports()
{
    // The engine's settings that every document starts from.
    dePDFEngine1.SetInputXRes(96);
    dePDFEngine1.SetInputYRes(96);
    dePDFEngine1.SetReferencePoint(TdeReferencePoint::rpBand);
    dePDFEngine1.Font().Name = "Arial";
    dePDFEngine1.Font().SetHeight(-12);
    dePDFEngine1.ImageSettings().SourceDPI = 96;
    dePDFEngine1.ImageSettings().SetOutputImageFormat(TdeOutputImageFormat::ifJPEG);
    dePDFEngine1.Page().SetPaperSize(TdePaperSize::A3);
    dePDFEngine1.SetFontEncoding(TdePDFFontEncoding::feWinAnsiEncoding);
    dePDFEngine1.Compression().Level = TdeCompressionLevel::clNormal;
    dePDFEngine1.DocInfo().SetSubject(u"Pipe network design and results");
    dePDFEngine1.DocInfo().SetCreator(u"Tessaran");
    dePDFEngine1.DocInfo().SetTitle(u"Tessaran Pipe Network Report");
    dePDFEngine1.DocInfo().SetKeywords(u"Tessaran, pipe network, flow, pressure");
    // These callbacks run around each new page, so every page gets its header and footer rebuilt
    // from pageOptions_.
    dePDFEngine1.OnBeforeBeginPage = [this](TdeBaseComponent *) { dePDFEngine1BeforeBeginPage(); };
    dePDFEngine1.OnAfterBeginPage = [this](TdeBaseComponent *) { dePDFEngine1AfterBeginPage(); };
}

void TPdfReports::redraw()
{
    if (Context.RedrawScreen)
        Context.RedrawScreen();
}

// Tries the desktop's handler for PDFs. If that fails, it tells the user where the file is
// instead.
void TPdfReports::openWithViewer(const std::string &path)
{
    if (Dialogs().OpenWithDesktop(Q(path)))
        return;
    Dialogs().ShowMessage(TDialogKind::Information, NoPdfViewerText(Q(path)), Context.Parent);
}

// Renders the whole network into PDFMetafile, cropped to the drawn extent. The crop's top-left
// corner lands at the snapped origin (X0, Y0). To do this, every item is shifted temporarily,
// drawn, and then shifted back. Failures deriving from std::exception are reported here and not
// passed on, so callers see an unchanged or partly filled metafile.
void TPdfReports::PDFGenerateMetaFile(TMetafile &PDFMetafile)
{
    TNetwork &network = *Context.Network;
    TNetworkStates &states = *Context.NetworkStates;
    // Selects every item by setting the selection rectangle to the network's bounds. It returns
    // those bounds as min x, min y, max x, max y. MoveSelectedNodes relies on this selection.
    auto selectAll = [&] {
        int minX, minY, maxX, maxY;
        network.GetMinMaxXY(minX, minY, maxX, maxY, false);
        states.SelectionStartX = minX;
        states.SelectionStartY = minY;
        states.SelectionEndX = maxX;
        states.SelectionEndY = maxY;
        network.SetSelectedItems(states);
        return std::array<int, 4>{minX, minY, maxX, maxY};
    };
    try {
        int X0 = 0, Y0 = 0;
        // The origin is grid-snapped so the shifted network stays on grid lines.
        Context.SnapToGrid(X0, Y0);
        // The crop follows what is drawn, labels and results texts included,
        // with a little room for strokes and glyphs that reach past their box.
        const int room = 8;
        const TRect drawn = Context.Renderer->DrawnExtent(network, states, Context.ResultsMode);
        auto [MinX, MinY, MaxX, MaxY] = selectAll();
        // A network without items keeps the whole sheet.
        if (network.GetNodeCount() > 0 || network.FreeTextsCount > 0 || network.BackgroundImagesCount > 0) {
            MinX = std::min(MinX, drawn.Left) - room;
            MinY = std::min(MinY, drawn.Top) - room;
            MaxX = std::max(MaxX, drawn.Right) + room;
            MaxY = std::max(MaxY, drawn.Bottom) + room;
            int snappedX = MinX, snappedY = MinY;
            Context.SnapToGrid(snappedX, snappedY);
            // A snap that rounds up (or is held inside the sheet) would cut
            // the left or top edge: step down to a grid line instead.
            const int gx = std::max(1, static_cast<int>(network.MetaFileDrawing_XGridSpacing));
            const int gy = std::max(1, static_cast<int>(network.MetaFileDrawing_YGridSpacing));
            auto gridBelow = [](int value, int grid) {
                return value >= 0 ? value / grid * grid : -((-value + grid - 1) / grid) * grid;
            };
            MinX = snappedX <= MinX ? snappedX : gridBelow(MinX, gx);
            MinY = snappedY <= MinY ? snappedY : gridBelow(MinY, gy);
        } else {
            Context.SnapToGrid(MinX, MinY);
        }
        // Shifting by this delta puts the crop's top-left corner at (X0, Y0).
        const int dx = X0 - MinX, dy = Y0 - MinY;
        network.MoveSelectedNodes(dx, dy);
        network.MoveAllBackgroundImages(dx, dy);
        // Deselecting keeps selection marks out of the render.
        network.DeselectItems();
        // Every way out of the render moves the items back where they were.
        auto moveBack = [&] {
            selectAll();
            network.MoveSelectedNodes(-dx, -dy);
            network.MoveAllBackgroundImages(-dx, -dy);
            network.DeselectItems();
        };
        int W = 0, H = 0;
        try {
            // A selection open on the screen is not part of the document,
            // and the crop measured the drawing without it.
            Context.Renderer->DrawMetaFileFromNetwork(network, TMetaFileDrawing::DocumentStates(states),
                                                      Context.ResultsMode, network.ReportOptions.showGridLines,
                                                      false, 0, false);
            // The size runs from the origin to the crop's far edge. Non-positive results fall back
            // to fixed sheet sizes.
            W = MaxX - MinX + X0;
            H = MaxY - MinY + Y0;
            if (W < 1)
                W = 18060;
            if (H < 1)
                H = 12020;
            PDFMetafile.Clear();
            // The extra unit holds the pixel on the far edge.
            PDFMetafile.Width = W + 1;
            PDFMetafile.Height = H + 1;
            TMetafileCanvas canvas(PDFMetafile);
            canvas.IntersectClipRect(TRect{0, 0, W + X0, H + Y0});
            const TMetafile &drawing = Context.Renderer->MetaFile;
            // The renderer's metafile is drawn at its own size, so drawing units map one to one.
            // The clip and the metafile size do the cropping.
            canvas.StretchDraw(TRect{0, 0, drawing.Width, drawing.Height}, drawing);
            canvas.Close();
        } catch (...) {
            moveBack();
            throw;
        }
        moveBack();
        redraw();
    } catch (const std::exception &) {
        redraw();
        Dialogs().ShowMessage(TDialogKind::Information,
                              QString("Error occured while generated internal PDF Metafile."),
                              Context.Parent);
    }
}

// Copies the options into pageOptions_, which the page callbacks read later, so this must run
// before BeginDoc. It sets the output file, margins, header and footer bands (all in inches), the
// screen DPI used to turn drawing pixels into inches, and a page oriented to the metafile's shape.
// Any error is only reported, and the caller carries on.
void TPdfReports::PDFSetUpPDFEngineAndVariables(const TReportOptions &TheReportOptions,
                                                const std::string &PDFfilename, const TMetafile &PDFMetaFile)
{
    TdePDFEngine &e = dePDFEngine1;
    pageOptions_ = TheReportOptions;
    try {
        e.SetFileName(PDFfilename);
        e.Preferences().SetShowSetupDialog(false);
        e.Preferences().ActiveHyperLinks = true;
        e.Preferences().EmbedTrueTypeFonts = TdeTTFontEmbedding::etfSubset;
        e.Preferences().SetOpenAfterCreate(false);
        e.ViewerPreferences().CenterWindow = true;
        e.ViewerPreferences().FitWindow = false;
        e.ViewerPreferences().PageLayout = TdePageLayout::plOneColumn;
        e.ViewerPreferences().NonFullScreenPageMode = TdeNonFullScreenPageMode::nfspmUseThumbs;
        e.ImageSettings().SetOutputImageFormat(TdeOutputImageFormat::ifBMP);
        e.ImageSettings().JPEGQuality = 100;
        e.DocInfo().SetAuthor(Wide(TheReportOptions.companyName));
        e.SetMeasurementUnit(TdeUnitType::muInches);
        e.Compression().Level = TdeCompressionLevel::clFastest;
        e.Page().SetPaperSize(TdePaperSize::Custom);
        e.Page().SetHeaderHeight(0.8);
        e.Page().SetFooterHeight(0.8);
        e.Preferences().SetProcessAfterEachPage(true);
        e.Page().SetLeftMargin(0.8);
        e.Page().SetRightMargin(0.8);
        e.Page().SetBottomMargin(0.5);
        e.Page().SetTopMargin(0.5);
        // A DPI source given by the context takes precedence over asking the screen.
        const int dpi = Context.ScreenPixelsPerInch ? Context.ScreenPixelsPerInch() : ScreenPixelsPerInchNow();
        e.SetInputXRes(dpi);
        e.SetInputYRes(dpi);
        double pageWidth = 16.5, pageHeight = 11.7;
        PDFPageSizeForDrawing(PDFMetaFile.Width, PDFMetaFile.Height, TheReportOptions.pageOrientation, pageWidth,
                              pageHeight);
        e.Page().SetWidth(pageWidth);
        e.Page().SetHeight(pageHeight);
    } catch (const std::exception &) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QString("Exception in: PDFSetUpPDFEngine."),
                              Context.Parent);
    }
}

// Draws the visible background images over the area where the metafile was played, from
// xStart..xEnd by yStart..yEnd inches. It maps each image's metafile coordinates by scale factors.
// For example, a 1000-unit-wide metafile over 10 inches gives 0.01 in per unit, so OrigX 200 lands
// 2 inches in. The offsets add the left margin and the top margin plus the header, which places
// the images in page coordinates.
void TPdfReports::PDFAddBackgroundImagesSystemDrawing(double xStartInches, double yStartInches, double xEndInches,
                                                      double yEndInches, int MetaFileWidth, int MetaFileHeight)
{
    TNetwork &network = *Context.Network;
    TdePDFEngine &e = dePDFEngine1;
    if (MetaFileWidth <= 0 || MetaFileHeight <= 0)
        return;
    const double left0 = xStartInches + e.Page().LeftMargin();
    const double top0 = yStartInches + e.Page().TopMargin() + e.Page().HeaderHeight();
    const double xScale = (xEndInches - xStartInches) / MetaFileWidth;
    const double yScale = (yEndInches - yStartInches) / MetaFileHeight;
    // Layer 3 is drawn first and layer 1 last, so lower-numbered layers end up on top. Images are
    // indexed from 1 to the count.
    for (int layer = 3; layer >= 1; --layer)
        for (int i = 1; i <= network.BackgroundImagesCount; ++i) {
            const TBackgroundImage &image = network.BackgroundImages[static_cast<std::size_t>(i)];
            if (image.HideImage || image.DisplayLayer != layer || !image.BitmapAdjusted ||
                image.BitmapAdjusted->Width() <= 0)
                continue;
            TdePicture picture;
            picture.Format = "jpeg";
            // Each bitmap is re-encoded as a quality-100 JPEG for the engine.
            picture.Data = EncodeJpeg(*image.BitmapAdjusted, 100, false);
            picture.Width = image.BitmapAdjusted->Width();
            picture.Height = image.BitmapAdjusted->Height();
            const TdeRect rect =
                MakeDocRect(left0 + image.OrigX * xScale, top0 + image.Origy * yScale,
                            left0 + (image.OrigX + image.ImageStretchWidth - 1) * xScale,
                            top0 + (image.Origy + image.ImageStretchHeight - 1) * yScale);
            e.DrawJPEGDirect(rect, picture);
        }
}

// Draws the results key into a 1000 x 100 metafile. The left 400 units hold a framed title and the
// context's key text. The rest holds the colour key when results colours are in use. Outside
// results mode the metafile is left as it was, so the caller must give it a usable size
// beforehand.
void TPdfReports::AddKeyToMetaFile(TMetafile &TheMetafile)
{
    if (!Context.ResultsMode)
        return;
    TheMetafile.Clear();
    TheMetafile.Width = 1000;
    TheMetafile.Height = 100;
    TMetafileCanvas canvas(TheMetafile);
    canvas.IntersectClipRect(TRect{0, 0, 1000, 100});
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 1;
    DrawFilledRectangle(canvas, 0, 0, 400, 100, clWhite);
    DrawStyledRectangle(canvas, 0, 0, 390, 100, clBlack, TPenStyle::psSolid, TBrushStyle::bsClear);
    DrawCanvasText(canvas, 10, 4, "Tessaran Results Key", clBlack, 18);
    DrawCanvasText(canvas, 20, 51, Context.ResultsKeyText, clBlack, 18);
    if (Context.DrawResultsColorKey && Context.Network && Context.Network->ConfigOptions.UseResultsColors)
        Context.DrawResultsColorKey(canvas, 400, 0, 1000, 100, 18, clBlack, clBlack, 4);
    canvas.Close();
}

// Estimates the height of a cell by splitting the text to the column width and multiplying the
// line count by the text height. Texts longer than 15 characters are multiplied again by length /
// 15 in whole numbers. For example, 40 characters on 2 lines give 2 × height × 2, and 16 to 29
// characters keep a factor of 1.
double TPdfReports::PDFGetCalculatedTableRowHeight(const std::string &AString, double AColWidth, const TFont &AFont)
{
    TdePDFEngine &e = dePDFEngine1;
    const WideString text = Wide(AString);
    std::vector<WideString> lines;
    const double nativeWidth = AColWidth * e.NativeConversionFactor();
    e.SplitTextToWidth(text, lines, AFont, false, nativeWidth, nativeWidth);
    double height = static_cast<double>(lines.size()) * e.TextHeight(text);
    if (text.size() > 15)
        height *= static_cast<double>(text.size() / 15);
    return height;
}

// Sets each table column's title to rows 0 and 1 of the chosen grid column, joined by a space. It
// stops at the shorter of the chosen columns and the engine's column list.
void TPdfReports::PDFTableInsertRowTitleFields(std::vector<TdeColumn> &List1, const TStringGrid &TheStringGrid,
                                               const TReportDataColumns &TheDataColumns)
{
    const int n = PDFGetNumDataCols(TheDataColumns);
    for (int i = 0; i < n && i < static_cast<int>(List1.size()); ++i) {
        const int c = TheDataColumns[static_cast<std::size_t>(i)];
        if (c < 0)
            continue;
        List1[static_cast<std::size_t>(i)].Title = Wide(TheStringGrid.Cell(c, 0) + " " + TheStringGrid.Cell(c, 1));
        List1[static_cast<std::size_t>(i)].Alignment = TdeHAlignment::haGeneral;
    }
}

// Writes grid rows from row 2 onward as table rows. Rows 0 and 1 are the titles. It starts a new
// page with a repeated title row whenever the next row would not fit above the footer.
void TPdfReports::PDFTableInsertFromStringGrid(const TStringGrid &TheStringGrid,
                                               const TReportDataColumns &TheDataColumns)
{
    TdePDFEngine &e = dePDFEngine1;
    const int n = PDFGetNumDataCols(TheDataColumns);
    // A list that starts with its end marker chooses no columns: no table.
    if (n == 0)
        return;
    std::vector<TdeColumn> *columns = e.BeginTable(0, 1.0, n);
    if (!columns)
        return;
    PDFTableInsertRowTitleFields(*columns, TheStringGrid, TheDataColumns);
    double space = 1000;
    // The first row whose grid columns 0..n-1 are all empty ends the table. These are grid
    // positions, not the mapped data columns.
    for (int r = 2; r < TheStringGrid.RowCount(); ++r) {
        bool empty = true;
        for (int c = 0; c < n && empty; ++c)
            empty = TheStringGrid.Cell(c, r).empty();
        if (empty)
            break;
        double rowHeight = 0;
        for (int i = 0; i < n; ++i) {
            const double width = i < static_cast<int>(columns->size()) ? (*columns)[static_cast<std::size_t>(i)].Width
                                                                        : e.TableSettings().ColumnWidth();
            rowHeight = std::max(rowHeight, PDFGetCalculatedTableRowHeight(
                                                TheStringGrid.Cell(TheDataColumns[static_cast<std::size_t>(i)], r),
                                                width / e.NativeConversionFactor(), e.Font()));
        }
        // space starts at 1000 so the first row always goes on the current page. After that,
        // NewRow returns the room left. The 1.1 factor leaves a margin above the footer.
        if (1.1 * rowHeight < space - e.Page().FooterHeight()) {
            space = e.NewRow();
        } else {
            e.EndTable();
            // NewPage runs the header callback, which changes the font, so the table font size is
            // saved and put back.
            const int fontSize = e.Font().Size;
            e.NewPage();
            e.Font().Size = fontSize;
            e.Font().Color = clBlack;
            e.Pen().Color = clBlack;
            columns = e.BeginTable(0, 0, n);
            if (!columns)
                return;
            PDFTableInsertRowTitleFields(*columns, TheStringGrid, TheDataColumns);
            space = e.NewRow();
        }
        for (int i = 0; i < n; ++i)
            e.TextOut(i, Wide(TheStringGrid.Cell(TheDataColumns[static_cast<std::size_t>(i)], r)));
    }
    e.EndTable();
}

// Inserts a sheet for each fixed-speed pump in use, found through every node link's pipe. In
// results mode the pump's display units are switched to the network's result units for the sheet.
// The units are restored afterwards, including when the sheet throws.
void TPdfReports::PDFPumpSheetsInsert()
{
    if (!Context.CreatePDFPumpSheet)
        return;
    TNetwork &network = *Context.Network;
    const TConfigOptions &options = network.ConfigOptions;
    for (int i = 1; i <= network.NodeLinksCount; ++i) {
        const int pipeId = network.GetNodeLink(i).PipeId;
        TPipe &pipe = network.GetPipe(pipeId);
        if (pipe.PumpCount <= 0 || !pipe.PumpUseInCalc || pipe.Pump.PumpType != PumpFixedSpeed)
            continue;
        const TUnit flowUnit = pipe.Pump.PumpPoints.FlowDisplayUnit;
        const TUnit headUnit = pipe.Pump.PumpPoints.HeadDisplayUnit;
        if (Context.ResultsMode) {
            pipe.Pump.PumpPoints.FlowDisplayUnit =
                options.ShowPipeMassFlowRate || options.ShowPipeGasFlowRate ? options.UnitOfMassFlow
                                                                             : options.UnitOfFlow;
            pipe.Pump.PumpPoints.HeadDisplayUnit = options.UnitOfPressureLoss;
        }
        try {
            Context.CreatePDFPumpSheet(network, pipeId, Context.ResultsMode, dePDFEngine1, pipe.Pump);
        } catch (...) {
            pipe.Pump.PumpPoints.FlowDisplayUnit = flowUnit;
            pipe.Pump.PumpPoints.HeadDisplayUnit = headUnit;
            throw;
        }
        pipe.Pump.PumpPoints.FlowDisplayUnit = flowUnit;
        pipe.Pump.PumpPoints.HeadDisplayUnit = headUnit;
    }
}

// Clears the previous page's header and footer before the engine starts a page. The next callback
// then builds them again.
void TPdfReports::dePDFEngine1BeforeBeginPage()
{
    IdeDocumentEngine &e = dePDFEngine1;
    e.ClearHeader();
    e.ClearFooter();
}

void TPdfReports::dePDFEngine1AfterBeginPage()
{
    IdeDocumentEngine &e = dePDFEngine1;
    const TReportOptions &o = pageOptions_;
    // A cover sheet, when present, is page 1 and gets no header or footer.
    if (dePDFEngine1.CurrentPage() == 1 && o.includeCoverSheet)
        return;
    const double textWidth = e.Page().Width() - e.Page().LeftMargin() - e.Page().RightMargin();
    e.BeginHeader();
    e.Font().Name = "Verdana";
    e.Font().Size = 10;
    e.Font().Color = clBlack;
    e.TextOut(0, e.Page().HeaderHeight() / 2, Wide(PDFHeaderText(o)));
    if (o.includeDate) {
        e.Font().Size = 8;
        // The C locale gives the same month names whatever the user's language.
        const QString date = QLocale::c().toString(QDate::currentDate(), "dd MMMM, yyyy");
        // The date and page texts are placed a fixed distance in from the right edge of the text
        // area.
        e.TextOut(textWidth - 1.5, e.Page().HeaderHeight() / 2, date.toStdU16String());
    }
    e.EndHeader();
    e.BeginFooter();
    e.Font().Name = "Verdana";
    e.Font().Size = 8;
    e.Font().Color = clBlack;
    e.TextOut(0, e.Page().FooterHeight() / 1.5, u"Designed using Tessaran");
    const std::string page = "Page " + std::to_string(dePDFEngine1.CurrentPage());
    if (o.includePageNumber && o.includePageCount)
        e.TextOut(textWidth - 1.5, e.Page().FooterHeight() / 1.5,
                  Wide(page + " of " + std::to_string(dePDFEngine1.PageCount())));
    else if (o.includePageNumber)
        e.TextOut(textWidth - 1, e.Page().FooterHeight() / 1.5, Wide(page));
    e.EndFooter();
}

// Writes a one-page PDF of the network drawing, opens it in a viewer, and returns whether it was
// made. Setup or drawing errors derived from std::exception are shown to the user and give false.
bool TPdfReports::PDFCreateFileSystemDrawing(const std::string &PDFfilename)
{
    TdePDFEngine &e = dePDFEngine1;
    TMetafile metafile;
    bool made = false;
    try {
        metafile.SetBytes(TMetafile::EmptyPicture(1, 1));
        PDFGenerateMetaFile(metafile);
    } catch (const std::exception &) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              "Error creating temporary metafile in memory.\r\rPlease check system resources.\r",
                              Context.Parent);
        return false;
    }
    TdeEngineMessages engineMessages(e);
    try {
        PDFSetUpPDFEngineAndVariables(Context.Network->ReportOptions, PDFfilename, metafile);
        // A0, turned as the set-up turned the page for the drawing.
        double pageWidth = e.Page().Width(), pageHeight = e.Page().Height();
        // Row 0, with its sides swapped to match the orientation chosen by the setup.
        SetPaperSizeInches(0, pageWidth, pageHeight);
        e.Page().SetWidth(pageWidth);
        e.Page().SetHeight(pageHeight);
        e.BeginDoc();
        try {
            // Shrunk to 0.8 of the page when larger, never enlarged, and
            // centred; the crop to the drawn extent keeps edge labels whole.
            double w = metafile.Width, h = metafile.Height;
            ShrinkToFit(w, h, 0.8 * pageWidth, 0.8 * pageHeight);
            const double x0 = (pageWidth - w) / 2;
            // The centring counts the header and footer bands as taken height.
            const double y0 = (pageHeight - (e.Page().HeaderHeight() + e.Page().FooterHeight() + h)) / 2;
            e.PlayMetafile(MakeDocRect(x0, y0, x0 + w, y0 + h), metafile);
            PDFAddBackgroundImagesSystemDrawing(x0, y0, x0 + w, y0 + h, metafile.Width, metafile.Height);
        } catch (...) {
            // EndDoc is called on failure too, so the engine closes the document before the error
            // goes on.
            e.EndDoc();
            throw;
        }
        e.EndDoc();
        made = true;
    } catch (const std::exception &) {
        redraw();
        Dialogs().ShowMessage(TDialogKind::Information,
                              "Error creating temporary metafile:\r\r" + Q(PDFfilename) + "\r\r" +
                                  "Please check that the PDF file is not already open in a separate window." + "\r",
                              Context.Parent);
        return false;
    }
    // Warnings the engine collected while writing are shown after the file exists, and the file is
    // still opened.
    if (!engineMessages.Empty())
        Dialogs().ShowMessage(TDialogKind::Warning, Q(engineMessages.Text(PDFfilename)), Context.Parent);
    openWithViewer(PDFfilename);
    return made;
}

// Writes the full report and opens it in a viewer. The order is: cover sheet, drawing page with
// key, the sections switched on in Sections order, and the log summary. It returns false after
// showing an error when an exception derived from std::exception ends the writing.
bool TPdfReports::PDFCreateFileSpreadsheetResults(const std::string &PDFfilename,
                                                  const TReportOptions &TheReportOptions)
{
    TdePDFEngine &e = dePDFEngine1;
    TMetafile metafile, keyMetafile;
    // The key metafile gets its size here because AddKeyToMetaFile leaves it untouched outside
    // results mode, and it is played either way.
    keyMetafile.SetBytes(TMetafile::EmptyPicture(1000, 100));
    keyMetafile.Width = 1000;
    keyMetafile.Height = 100;
    std::optional<TFormMessageShown> pleaseWait;
    TdeEngineMessages engineMessages(e);
    try {
        metafile.SetBytes(TMetafile::EmptyPicture(1, 1));
        PDFGenerateMetaFile(metafile);
        pleaseWait.emplace(
            "Creating PDF. Please wait...\r\r\rAfter the PDF is opened, on the top menu\r\r  Select  View -> "
            "Show/Hide -> Rulers & Grids -> Line Weights\r\rto remove thick line weights from PDF default settings.",
            Context.Parent);
        // Lets the wait message paint before the blocking work starts. The first report after
        // start-up waits twice as long.
        QApplication::processEvents();
        QThread::msleep(static_cast<unsigned long>(PleaseWaitMilliseconds));
        if (PDFFirstReportPending) {
            QThread::msleep(static_cast<unsigned long>(PleaseWaitMilliseconds));
            PDFFirstReportPending = false;
        }

        PDFSetUpPDFEngineAndVariables(TheReportOptions, PDFfilename, metafile);
        double PW = e.Page().Width(), PH = e.Page().Height();
        // Row 3 of the paper table, keeping the orientation the setup chose.
        SetPaperSizeInches(3, PW, PH);
        double w = metafile.Width, h = metafile.Height;
        // The drawing starts 0.5 in and 1 in into the body and must end
        // inside it, above the footer band.
        const double bodyWidth = PW - e.Page().LeftMargin() - e.Page().RightMargin();
        const double bodyHeight =
            PH - e.Page().TopMargin() - e.Page().BottomMargin() - e.Page().HeaderHeight() - e.Page().FooterHeight();
        // The drawing is placed at 0.5 in, 1 in, so the limits subtract that offset from the body.
        // The result must also stay within 0.7 of the page, which leaves the key's area free.
        ShrinkToFit(w, h, std::min(0.7 * PW, bodyWidth - 0.5), std::min(0.7 * PH, bodyHeight - 1.0));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The destructor restores the cursor on every way out of this scope, including exceptions.
        struct TCursorBack {
            ~TCursorBack() { QApplication::restoreOverrideCursor(); }
        } cursorBack;
        e.BeginDoc();
        try {
            const TReportOptions &o = TheReportOptions;
            if (o.includeCoverSheet) {
                TdeTextFormatting &format = e.TextFormatting();
                format.Alignment = TdeHAlignment::haCenter;
                format.SetBeforeSpace(1);
                format.SetLeftIndent(0.1);
                format.LineSpacing = 1.5;
                format.SetFirstLineIndent(0.2);
                format.SetRightIndent(0.1);
                e.Pen().Color = TColor(0x808080);
                e.Pen().Width = 1;
                e.Brush().Color = clWhite;
                if (Context.Logo && !Context.Logo->Empty()) {
                    // The logo's size in inches is taken at 72 pixels per inch. If it is wider
                    // than the page less 3 in, it is set to half the page width. If it is taller
                    // than the page height / 2.5, it is set to that height. For example, 720 x 360
                    // px is 10 x 5 in; on a 16.5 x 11.7 page only the height limit of 4.68
                    // applies, giving 9.36 x 4.68 in.
                    double lw = Context.Logo->Width() / 72.0, lh = Context.Logo->Height() / 72.0;
                    if (PW - 3 < lw && lw > 0) {
                        const double f = (PW / 2) / lw;
                        lw *= f;
                        lh *= f;
                    }
                    if (PH / 2.5 < lh && lh > 0) {
                        const double f = (PH / 2.5) / lh;
                        lw *= f;
                        lh *= f;
                    }
                    const double x = (PW - e.Page().LeftMargin() - e.Page().RightMargin() - lw) / 2;
                    const double y = e.Page().TopMargin() + 0.04 * PH;
                    TdeImageSettings &image = e.ImageSettings();
                    image.Autosize = false;
                    image.IsFrame = false;
                    e.Frame().IsLeft = false;
                    image.SetOutputImageFormat(TdeOutputImageFormat::ifJPEG);
                    image.Stretch = true;
                    image.Center = true;
                    image.KeepAspectRatio = true;
                    image.SourceDPI = 72;
                    TdePicture logo;
                    logo.Format = "jpeg";
                    logo.Data = Context.Logo->SaveToBytes();
                    logo.Width = Context.Logo->Width();
                    logo.Height = Context.Logo->Height();
                    e.DrawImage(MakeDocRect(x, y, x + lw, y + lh), logo);
                }
                // A frame around the body, inset 0.25 in on each side horizontally.
                e.Rectangle(0.25, 0, PW - e.Page().LeftMargin() - e.Page().RightMargin() - 0.25,
                            PH - (e.Page().TopMargin() + e.Page().HeaderHeight() + e.Page().BottomMargin() +
                                  e.Page().FooterHeight()),
                            false);
                e.Font().Name = "Verdana";
                e.Font().Color = clBlack;
                // Title size follows page width: 16.5 in gives 33 pt. A blank paragraph with space
                // before of half the page height pushes the title down the sheet.
                e.Font().Size = static_cast<int>(2 * PW);
                format.SetBeforeSpace(0.5 * PH);
                Paragraph(e, " ");
                format.SetBeforeSpace(0);
                Paragraph(e, o.title);
                e.Font().Size = static_cast<int>(1.5 * PW);
                Paragraph(e, o.subtitle);
                e.NewPage();
            }

            // The drawing page.
            e.ImageSettings().SourceDPI = 300;
            e.Pen().Color = TColor(0x808080);
            e.Pen().Width = 1;
            e.Pen().Style = TPenStyle::psSolid;
            e.Brush().Color = clWhite;
            e.Brush().Style = TBrushStyle::bsClear;
            AddKeyToMetaFile(keyMetafile);
            e.Pen().Width = 0;
            e.PlayMetafile(MakeDocRect(0.5, 1.0, 0.5 + w, 1.0 + h), metafile);
            PDFAddBackgroundImagesSystemDrawing(0.5, 1.0, 0.5 + w, 1.0 + h, metafile.Width, metafile.Height);
            // The key ends at 0.7 of the page width and is 3 in wide, at the top of the body.
            e.PlayMetafile(MakeDocRect(0.7 * PW - 3, 0, 0.7 * PW, 0.3), keyMetafile);

            // The tables.
            const int TF = PH >= PW ? 8 : static_cast<int>(8 * 1.25);
            TdeTableSettings &table = e.TableSettings();
            table.AutoAdjustColumnWidth = false;
            // Sets the row height so about 42 rows fill the body, with 2 inches kept aside.
            table.SetRowHeight((PH - e.Page().TopMargin() - e.Page().BottomMargin() - 2) / 42);
            table.EnableTitle = true;
            table.SetTitleHeight(table.RowHeight() + 0.1);
            table.SetInternalMargin(MakeDocRect(0.05, 0.02, 0, 0));
            e.TextFormatting().SetBeforeSpace(0.1);
            e.TextFormatting().Alignment = TdeHAlignment::haLeft;
            TStringGrid ownGrid(26, 3);
            // A context-supplied work grid is reused. Otherwise a local 26 x 3 grid is used, which
            // the fillers resize.
            TStringGrid &grid = Context.WorkGrid ? *Context.WorkGrid : ownGrid;
            for (const TSection &section : Sections) {
                if (!(o.*section.Flag))
                    continue;
                if (!section.Heading) {
                    PDFPumpSheetsInsert();
                    continue;
                }
                e.NewPage();
                e.Font().Size = static_cast<int>(1.5 * PW);
                Paragraph(e, section.Heading);
                grid.Clear();
                int finishRow = 0;
                (Context.Network->*section.Populate)(grid, 0, finishRow);
                // For example, a 14.9 in wide body with N = 12 gives columns of about 1.22 in.
                table.SetColumnWidth((PW - e.Page().LeftMargin() - e.Page().RightMargin()) / (section.N + 0.2));
                e.Font().Size = TF;
                PDFTableInsertFromStringGrid(grid, o.*section.Columns);
            }

            if (o.includeLogInfo) {
                TResultsLog log;
                Context.Network->SolveLogSummary(log, true, true);
                std::string text;
                for (std::size_t i = 0; i < log.Lines.size(); ++i)
                    text += (i ? "\r\n" : "") + log.Lines[i];
                e.NewPage();
                e.Font().Size = static_cast<int>(1.5 * PW);
                Paragraph(e, "Results Log Summary");
                e.Font().Size = TF - 2;
                Paragraph(e, text);
            }
        } catch (...) {
            e.EndDoc();
            throw;
        }
        e.EndDoc();
    } catch (const std::exception &) {
        redraw();
        // The wait message is closed before the error dialog so the two do not overlap.
        pleaseWait.reset();
        Dialogs().ShowMessage(
            TDialogKind::Information,
            "Error occured while generating customized PDF report document:\r\r" + Q(PDFfilename) + "\r\r" +
                "It may be that the file is already open and locked from updating. " + "\r\r" +
                "PLEASE CHECK THE PDF FILE IS NOT ALREADY OPEN and close it if it is." + "\r",
            Context.Parent);
        return false;
    }
    redraw();
    pleaseWait.reset();
    if (!engineMessages.Empty())
        Dialogs().ShowMessage(TDialogKind::Warning, Q(engineMessages.Text(PDFfilename)), Context.Parent);
    openWithViewer(PDFfilename);
    return true;
}

} // namespace tessaran
