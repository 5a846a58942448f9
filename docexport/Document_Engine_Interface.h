/*
 * Every member is pure virtual. The getters hand out references to the settings objects the engine
 * holds, except the colour and display type, which come back by value, and the three strings,
 * which come back as const references. Since those references are non-const, a handler can change
 * a setting in place without calling the matching setter. No member creates or frees anything, so
 * the caller must keep the engine alive while it calls through this interface.
 */
#pragma once
// The interface through which page-event handlers reach an engine: its
// settings objects and the lifecycle, drawing, band and state operations. The
// engine implements it; the handlers do not own the engine through it.

#include <string>
#include <vector>

#include "docexport/Document_Items.h"
#include "docexport/Engine_Settings.h"
#include "docexport/Graphics_Attributes.h"
#include "docexport/Page_Settings.h"
#include "platform/Metafile.h"
#include "platform/Stream.h"

namespace tessaran {

// Only declared here, because the interface uses it by reference alone and so needs no full
// definition.
class TRichEdit;

class IdeDocumentEngine {
public:
    virtual TColor BackgroundColor() const = 0;
    virtual TdePicture &BackgroundImage() = 0;
    virtual TdeBackgroundDisplayType BackgroundImageDisplayType() const = 0;
    virtual TdeBrush &Brush() = 0;
    virtual TdeFont &DefaultFont() = 0;
    virtual const std::string &FileDescription() const = 0;
    virtual TdeDocInfo &DocInfo() = 0;
    virtual const std::string &FileExtension() const = 0;
    virtual const std::string &FileName() const = 0;
    virtual TdeFont &Font() = 0;
    virtual TdeFrame &Frame() = 0;
    virtual TdeImageSettings &ImageSettings() = 0;
    virtual TdePageSettings &Page() = 0;
    virtual TdeBorder &PageBorder() = 0;
    virtual TdePen &Pen() = 0;
    virtual TdePreferences &Preferences() = 0;
    virtual TdeTableSettings &TableSettings() = 0;
    virtual TdeTextFormatting &TextFormatting() = 0;

    // Setters take their value by const reference or by value. SetPageBorder alone takes a
    // pointer, although its getter PageBorder returns a reference.
    virtual void SetBackgroundColor(TColor value) = 0;
    virtual void SetBackgroundImage(const TdePicture &value) = 0;
    virtual void SetBackgroundImageDisplayType(TdeBackgroundDisplayType value) = 0;
    virtual void SetBrush(const TdeBrush &value) = 0;
    virtual void SetDefaultFont(const TdeFont &value) = 0;
    virtual void SetFileDescription(const std::string &value) = 0;
    virtual void SetDocInfo(const TdeDocInfo &value) = 0;
    virtual void SetFileExtension(const std::string &value) = 0;
    virtual void SetFileName(const std::string &value) = 0;
    virtual void SetFont(const TdeFont &value) = 0;
    virtual void SetFrame(const TdeFrame &value) = 0;
    virtual void SetImageSettings(const TdeImageSettings &value) = 0;
    virtual void SetPage(const TdePageSettings &value) = 0;
    virtual void SetPageBorder(TdeBorder *value) = 0;
    virtual void SetPen(const TdePen &value) = 0;
    virtual void SetPreferences(const TdePreferences &value) = 0;
    virtual void SetTableSettings(const TdeTableSettings &value) = 0;
    virtual void SetTextFormatting(const TdeTextFormatting &value) = 0;

    // The operations, in the order of the engine's own table.
    virtual void BeginDoc() = 0;
    virtual void EndDoc() = 0;
    virtual void NewPage() = 0;
    virtual void HTMLTextOut(double X, double Y, const WideString &HTMLText) = 0;
    virtual void TextOutV(double X, double Y, const WideString &Text, bool TopDown) = 0;
    // There are three TextOut forms: at a point, into a column by number, and with the text alone.
    // Only the last one returns a double.
    virtual void TextOut(double X, double Y, const WideString &Text) = 0;
    virtual void TextOut(int ColumnNo, const WideString &Text) = 0;
    virtual double TextOut(const WideString &Text) = 0;
    virtual void TextRect(const TdeRect &Rect, double X, double Y, const WideString &Text) = 0;
    virtual void DrawRichText(const TRichEdit &RichEdit, double ALeft, double ATop, double ARight, double ABottom,
                              int StartPos, int EndPos, TColor BackgroundColor) = 0;
    // The two ExportRichText overloads differ only in their destination, a file path or an open
    // stream. Their other arguments match DrawRichText's, apart from its rich edit source.
    virtual void ExportRichText(const std::string &FilePath, double ALeft, double ATop, double ARight,
                                double ABottom, int StartPos, int EndPos, TColor BackgroundColor) = 0;
    virtual void ExportRichText(TStream &FileStream, double ALeft, double ATop, double ARight, double ABottom,
                                int StartPos, int EndPos, TColor BackgroundColor) = 0;
    virtual void TextBox(const TdeRect &Rect, const WideString &Text, TdeHAlignment HAlignment,
                         TdeVAlignment VAlignment) = 0;
    virtual void SetTextRotation(int Angle) = 0;
    virtual void SetTextAlignment(TdeHAlignment value) = 0;
    // One DrawJPEGDirect form takes raw stream data with its pixel width and height. The other
    // takes a picture.
    virtual void DrawJPEGDirect(const TdeRect &ARect, int AImagePixelWidth, int AImagePixelHeight,
                                TStream &AStream) = 0;
    virtual void DrawJPEGDirect(const TdeRect &ImageRect, const TdePicture &AGraphic) = 0;
    virtual void DrawImage(double X, double Y, const TdePicture &AGraphic) = 0;
    virtual void DrawImage(const TdeRect &ImageRect, const TdePicture &AGraphic) = 0;
    // This form draws by an int Index in place of a picture. The int is of the same type that
    // AddImageAsResource returns.
    virtual void DrawImage(const TdeRect &ImageRect, int Index) = 0;
    virtual void DrawImage(int ColumnNo, double Width, double Height, const TdePicture &AGraphic) = 0;
    virtual int AddImageAsResource(const TdePicture &AGraphic) = 0;
    virtual void Line(double X1, double Y1, double X2, double Y2) = 0;
    virtual void Rectangle(double X1, double Y1, double X2, double Y2, bool IsFill) = 0;
    virtual void RoundRect(double X1, double Y1, double X2, double Y2, double X3, double Y3, bool IsFill) = 0;
    virtual void Ellipse(double X1, double Y1, double X2, double Y2, bool IsFill) = 0;
    virtual void Polygon(const TdePoints &Points, bool IsFill) = 0;
    virtual void PolyLine(const TdePoints &Points) = 0;
    virtual void Arc(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4) = 0;
    virtual void Pie(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4,
                     bool IsFill) = 0;
    virtual void Chord(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4,
                       bool IsFill) = 0;
    virtual void PolyBezier(const TdePoints &Points) = 0;
    virtual void BeginPara() = 0;
    virtual void EndPara() = 0;
    virtual std::vector<TdeColumn> *BeginTable(double X, double Y, int NoColumns) = 0;
    virtual double NewRow(double Height) = 0;
    virtual double NewRow() = 0;
    virtual void EndTable() = 0;
    virtual void PlayMetafile(TMetafile &Metafile) = 0;
    virtual void PlayMetafile(const TdeRect &DestRect, TMetafile &Metafile) = 0;
    virtual void PlayMetafile(double X, double Y, TMetafile &Metafile) = 0;
    // Header, footer, watermark and stamp share one pattern of three argument-free calls: Begin,
    // End and Clear.
    virtual void BeginHeader() = 0;
    virtual void EndHeader() = 0;
    virtual void ClearHeader() = 0;
    virtual void BeginFooter() = 0;
    virtual void EndFooter() = 0;
    virtual void ClearFooter() = 0;
    virtual void BeginWaterMark() = 0;
    virtual void EndWaterMark() = 0;
    virtual void ClearWaterMark() = 0;
    virtual void BeginStamp() = 0;
    virtual void EndStamp() = 0;
    virtual void ClearStamp() = 0;
    // The int that SaveEngineState returns is the kind of value that RestoreEngineState takes as
    // its index. ClearEngineStates takes none.
    virtual int SaveEngineState() = 0;
    virtual void RestoreEngineState(int index) = 0;
    virtual void ClearEngineStates() = 0;
    virtual void SetWorkingPage(int pageNo) = 0;
    // Both measuring calls use the TFont passed in, not the engine's current Font. They differ
    // only in taking wide text or a narrow std::string.
    virtual TSize GetTextExtent(const WideString &Text, const TFont &Font) = 0;
    virtual TSize GetAnsiTextExtent(const std::string &Text, const TFont &Font) = 0;

protected:
    // Protected and non-virtual, so deleting an engine through a pointer to this interface does
    // not compile; only the implementing class can be destroyed directly.
    ~IdeDocumentEngine() = default;
};

} // namespace tessaran
