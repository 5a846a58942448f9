/*
 * Adds annotations, page event actions, custom metadata and document-level scripts to the PDF
 * writer. Annotations and page actions are collected while a document is open. Each annotation
 * reserves its object number when added, so the page that shows it can refer to it before the
 * object exists. At the document's end, the annotation objects, the form fields, the XMP metadata
 * stream and the scripts object are written first; then the base class finishes the file, and its
 * catalog takes the object numbers set here. Strings that go into these objects pass through
 * EncryptString with the number of the object that holds them.
 */
#include "docexport/Pdf_Ex_Engine.h"

#include <algorithm>

#include "docexport/Doc_Utils.h"
#include "docexport/Pdf_CCITT.h"
#include "docexport/Pdf_Compression.h"
#include "platform/Codepage1252.h"
#include "platform/Stream.h"

#include <ctime>
#include <fstream>
#include <iterator>
#include <time.h>

namespace tessaran {

namespace {

// Ends each dictionary line and each stream header written here.
const std::string CRLF = "\r\n";

// Each table is read through NameOf with the numeric value of an enumeration, so its order follows
// the order of that enumeration.
const char *const TextAnnotIcons[] = {"Comment", "Key", "Note", "Help", "NewParagraph", "Paragraph", "Insert"};
const char *const Alignments[] = {"left", "right", "center"};
const char *const HighlightModes[] = {"/N", "/I", "/O", "/P"};
const char *const LineEndings[] = {"None",      "Butt",        "Square",     "Circle",      "Diamond",
                                   "OpenArrow", "ClosedArrow", "ROpenArrow", "RClosedArrow"};
const char *const BorderStyles[] = {"/S", "/D", "/B", "/I", "/U"};
const char *const BorderStyleLetters[] = {"S", "D", "B", "I", "U"};
const char *const EffectStyles[] = {"/S", "/C"};
const char *const Intensities[] = {"0", "1", "2"};
const char *const MarkupTypes[] = {"/Highlight", "/Underline", "/Squiggly", "/StrikeOut"};
const char *const CaretSymbols[] = {"/P", "/None"};
const char *const StampNames[] = {"/Approved",   "/Experimental", "/NotApproved", "/AsIs",       "/Expired",
                                  "/NotForPublicRelease", "/Confidential", "/Final", "/Sold", "/Departmental",
                                  "/ForComment", "/TopSecret",    "/Draft",       "/ForPublicRelease"};
const char *const AttachmentIcons[] = {"/Graph", "/PushPin", "/Paperclip", "/Tag"};

// Gives the table entry for an enumeration value, falling back to the first entry when the value
// is past the end; for example, BorderStyles with value 7 gives "/S".
template <std::size_t N, typename E> const char *NameOf(const char *const (&table)[N], E value)
{
    const auto i = static_cast<std::size_t>(value);
    return i < N ? table[i] : table[0];
}

std::string Number(Extended value) { return FormatPDFNumber(value); }

// The name an attached file goes by in the document: the folders it was
// taken from mean nothing to a reader, who saves it under this name.
std::string AttachedName(const std::string &path)
{
    // Both separators are accepted. "C:\docs\a.pdf" gives "a.pdf", a path with no separator is
    // kept whole, and a path ending in a separator gives an empty name.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The local date and time with the zone's offset from UTC.
std::string ModificationDate()
{
    // tzset refreshes the global timezone before it is read. timezone counts seconds west of UTC,
    // so dividing by 60 gives the bias FormatCreationTime expects; a zone at UTC+1 gives -3600
    // seconds, which is -60 minutes.
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return FormatCreationTime(local, static_cast<int>(timezone / 60));
}

} // namespace

const char *ActionTypeName(TdeAnnotActionType type)
{
    // Indexed by TdeAnnotActionType; each name is the value written after /S.
    static const char *const names[] = {"/GoTo", "/URI", "/Named", "/GoToR", "/Launch", "/JavaScript"};
    return NameOf(names, type);
}

const char *DestinationFitName(TdeDestinationFit fit)
{
    static const char *const names[] = {"/XYZ", "/Fit", "/FitH", "/FitV", "/FitR"};
    return NameOf(names, fit);
}

const char *NamedActionName(TdeNamedActionType type)
{
    // These names carry a leading space, so callers write "/N" straight before them.
    static const char *const names[] = {" /NextPage", " /PrevPage", " /FirstPage", " /LastPage"};
    return NameOf(names, type);
}

// An action object is always created, so FDocEventJSAction is never null; SetDocEventJSAction
// keeps this by putting in an empty object when given null.
TdeExPDFEngine::TdeExPDFEngine(TdeBaseComponent *owner)
    : TdeCustomPDFEngine(owner), FDocEventJSAction(std::make_unique<TdeDocEventJSAction>())
{
}

TdeExPDFEngine::~TdeExPDFEngine() = default;

void TdeExPDFEngine::SetDocEventJSAction(std::unique_ptr<TdeDocEventJSAction> value)
{
    FDocEventJSAction = value ? std::move(value) : std::make_unique<TdeDocEventJSAction>();
}

// ---- Collecting ---------------------------------------------------------------------

void TdeExPDFEngine::AddAnnotItem(std::unique_ptr<TdePDFAnnot> annot)
{
    // A null annotation, or one given while no document is open, is dropped.
    if (!annot || !IsDocumentStarted())
        return;
    TdeRect r{UnitToNativeX(annot->Rect.Left), UnitToNativeY(annot->Rect.Top), UnitToNativeX(annot->Rect.Right),
              UnitToNativeY(annot->Rect.Bottom)};
    // The band is switched to the content band only to read its rectangle, and the caller's band
    // is restored afterwards.
    const TdeBandType band = BandType();
    SetBandType(TdeBandType::btContent);
    const TdeRect bandRect = BandRect();
    // The rectangle is made relative to the content band's top-left corner. For example, a band at
    // Left 50 and Top 80 moves Left 10 to 60.
    r.Left += bandRect.Left;
    r.Top += bandRect.Top;
    r.Right += bandRect.Left;
    r.Bottom += bandRect.Top;
    SetBandType(band);
    // Only the top-left corner is tested; an annotation whose corner lies outside the content band
    // is dropped.
    if (r.Left < bandRect.Left || r.Left > bandRect.Right || r.Top < bandRect.Top || r.Top > bandRect.Bottom)
        return;
    annot->Rect = r;
    annot->PageNo = CurrentPage();
    // The object number is reserved now, so EndPageOutput can list the annotation on its page long
    // before WriteAnnotations writes the object.
    FAnnotList.emplace_back(NewObjectNumber(), std::move(annot));
}

void TdeExPDFEngine::AddCustomDocInfo(std::unique_ptr<TdePDFCustomDocInfo> item)
{
    // Items given before BeginDoc are kept for the document it begins.
    if (item)
        FCstDocInfoList.push_back(*item);
}

void TdeExPDFEngine::AddPageEventAction(std::unique_ptr<TdePageEventAction> action)
{
    if (!action || !IsDocumentStarted())
        return;
    // Only one event entry is kept per page: a later action for the same page replaces the earlier
    // one.
    std::erase_if(FPageEventActionList, [&](const auto &listed) { return listed->PageNo == action->PageNo; });
    FPageEventActionList.push_back(std::move(action));
}

// ---- Output hooks ---------------------------------------------------------------------

void TdeExPDFEngine::BeginDocOutput()
{
    // The certificate is checked before the file is made: without a
    // usable one the document is written unsigned (or not at all when no
    // handler takes the error).
    bool sign = false;
    // The certificate is prepared before the base class opens the file, so a failure is reported
    // before any output exists.
    if (DigitalSignature().Enabled) {
        sign = PrepareSignature(DigitalSignature().SignatureProperties);
        if (!sign)
            ReportError<ESignatureCertificate>();
    }
    TdeCustomPDFEngine::BeginDocOutput();
    // Per-document lists are reset after the base begin. FCstDocInfoList is left as it is, so
    // items added beforehand are kept.
    FAnnotList.clear();
    FPDFFormFields.clear();
    FFieldGlyphMaps.clear();
    FFieldFallbackFonts.clear();
    FAcroForms = 0;
    FSigFormField.reset();
    // Built after FSigFormField is reset above; building it earlier would lose the field.
    if (sign)
        BuildSignatureField();
    FPageEventActionList.clear();
    FCstDocInfo = 0;
    FDocEventJS = 0;
    FDocEventJSAction->Clear();
}

void TdeExPDFEngine::EndPageOutput()
{
    // References to the annotations on this page are added to FAnnots before the base class ends
    // the page.
    for (const auto &[objNo, annot] : FAnnotList)
        if (annot->PageNo == CurrentPage())
            FAnnots += " " + ObjectReference(objNo);
    AddFieldWidgets();
    TdeCustomPDFEngine::EndPageOutput();
}

void TdeExPDFEngine::EndDocOutput()
{
    // Nothing extra is written unless the writer holds an open file.
    if (FWriter.Active()) {
        try {
            if (!FAnnotList.empty())
                WriteAnnotations();
            // A free-text annotation also calls for the form-field objects, just as form fields
            // and signing do.
            const bool freeText =
                std::any_of(FAnnotList.begin(), FAnnotList.end(), [](const auto &entry) {
                    return dynamic_cast<TdePDFFreeTextAnnot *>(entry.second.get()) != nullptr;
                });
            if (!FPDFFormFields.empty() || FSignDoc || freeText)
                WriteFormFields();
            if (!FCstDocInfoList.empty())
                WriteMetadata();
            if (!FDocEventJSAction->Empty())
                WriteDocumentScripts();
        } catch (...) {
            // On failure the half-written file is discarded and the lists are cleared. The
            // exception is rethrown without running the base EndDocOutput.
            DiscardOutput();
            FAnnotList.clear();
            FPDFFormFields.clear();
            throw;
        }
    }
    // The base class then writes the catalog. Its GetCatalogEntries call sees the object numbers
    // that were set by the writers above.
    TdeCustomPDFEngine::EndDocOutput();
    FAnnotList.clear();
    FPDFFormFields.clear();
    FFieldGlyphMaps.clear();
    FFieldFallbackFonts.clear();
    FCstDocInfoList.clear();
    FPageEventActionList.clear();
}

std::string TdeExPDFEngine::GetCatalogEntries()
{
    std::string text = TdeCustomPDFEngine::GetCatalogEntries();
    // A number of 0 means that object was not written, and its entry is left out.
    if (FAcroForms > 0)
        text += " /AcroForm " + ObjectReference(FAcroForms);
    if (FCstDocInfo > 0)
        text += " /Metadata " + ObjectReference(FCstDocInfo);
    if (FDocEventJS > 0)
        text += " /AA " + ObjectReference(FDocEventJS);
    return text;
}

std::string TdeExPDFEngine::GetPageEntries(int pageObjNo)
{
    std::string text = TdeCustomPDFEngine::GetPageEntries(pageObjNo);
    // Only the first entry for the current page is used; AddPageEventAction keeps at most one per
    // page.
    for (const auto &event : FPageEventActionList) {
        if (event->PageNo != CurrentPage())
            continue;
        // The action strings are encrypted with the number of the page object, because the /AA
        // dictionary sits inside that object.
        const std::string open = event->OpenAction ? EventActionText(*event->OpenAction, pageObjNo) : "";
        const std::string close = event->CloseAction ? EventActionText(*event->CloseAction, pageObjNo) : "";
        // When neither action produces any text, no /AA entry is written.
        if (open.empty() && close.empty())
            break;
        text += "/AA << ";
        if (!open.empty())
            text += "/O <</S " + open + ">>";
        if (!close.empty())
            text += "/C <</S " + close + ">>";
        text += " >>";
        break;
    }
    return text;
}

std::unique_ptr<TMemoryStream> TdeExPDFEngine::EncodeCCITTImage(const TBitmap &bitmap, TdeOutputImageFormat format)
{
    const std::vector<std::uint8_t> samples = MonochromeSamples(bitmap);
    // CCITT 3 uses one-dimensional coding; every other format given here is coded as Group 4.
    if (format == TdeOutputImageFormat::ifCCITT3)
        return EncodeCCITT1D(samples, bitmap.Width(), bitmap.Height());
    return EncodeCCITTGroup4(samples, bitmap.Width(), bitmap.Height());
}

// ---- Strings, points and destinations ---------------------------------------------------

std::string TdeExPDFEngine::AHex(const std::string &utf8, int objNo)
{
    // The UTF-8 text is turned into code page 1252 bytes, encrypted for objNo, and written as
    // hexadecimal digits.
    return StrToHex(EncryptString(Utf8ToCp1252(utf8), objNo, 0));
}

std::string TdeExPDFEngine::LiteralString(const std::string &text, int objNo)
{
    // With encryption on, the encrypted bytes can take any value, so they are written as a hex
    // string instead of a literal one.
    if (FPDFEncrypt)
        return "<" + StrToHex(EncryptString(text, objNo, 0)) + ">";
    return PdfLiteralString(text);
}

int TdeExPDFEngine::PageObject(int pageNo) const
{
    // A page number out of range gives 0, and so does a page that was never written; callers treat
    // 0 as "no page".
    if (pageNo < 1 || pageNo > static_cast<int>(FPageList.size()))
        return 0;
    return FPageList[static_cast<std::size_t>(pageNo - 1)].ObjNo;
}

std::string TdeExPDFEngine::Point(int pageNo, double x, double y)
{
    // Converts user units to native pixels, then to points, with y flipped against the height of
    // page pageNo.
    return Number(PixelToPointX(UnitToNativeX(x))) + " " + Number(PixelToPointY(pageNo, UnitToNativeY(y)));
}

std::string TdeExPDFEngine::Destination(int pageNo, const std::string &page, TdeDestinationFit fit,
                                        const TdeRect &rect, int zoom, bool resolutionFactor)
{
    // With resolutionFactor set, native values are scaled by the screen resolution over the input
    // resolution; for example, 96 over 300 gives 0.32.
    const double fx = resolutionFactor ? double(ScreenPixelsPerInch) / InputXRes() : 1.0;
    const double fy = resolutionFactor ? double(ScreenPixelsPerInch) / InputYRes() : 1.0;
    auto X = [&](double v) { return Number(PixelToPointX(v) * fx); };
    auto Y = [&](double v) { return Number(PixelToPointY(pageNo, v) * fy); };
    std::string parameters;
    switch (fit) {
    // /XYZ takes the left edge, the top edge and the zoom. /FitR takes left, bottom, right and
    // top, as PDF requires.
    case TdeDestinationFit::dfXYZ: parameters = X(rect.Left) + " " + Y(rect.Top) + " " + std::to_string(zoom); break;
    case TdeDestinationFit::dfFit: break;
    case TdeDestinationFit::dfFitH: parameters = Y(rect.Top) + " "; break;
    case TdeDestinationFit::dfFitV: parameters = X(rect.Left) + " "; break;
    case TdeDestinationFit::dfFitR:
        parameters = X(rect.Left) + " " + Y(rect.Bottom) + " " + X(rect.Right) + " " + Y(rect.Top) + " ";
        break;
    }
    // For example, a /Fit destination on object 12 gives "/D [12 0 R /Fit  ]".
    return "/D [" + page + " " + DestinationFitName(fit) + " " + parameters + " ]";
}

// ---- Actions ------------------------------------------------------------------------------

std::string TdeExPDFEngine::AnnotActionText(TdeAnnotAction &action, int objNo)
{
    // Builds the /A entry. An action of any type not handled below gives an empty string, so no /A
    // is written.
    std::string text = std::string("/Type /Action/S ") + ActionTypeName(action.SubType());
    if (auto *goTo = dynamic_cast<TdeGoToAction *>(&action)) {
        TdeRect &r = goTo->DestRect;
        // The converted rectangle is stored back into the action's DestRect.
        r = TdeRect{UnitToNativeX(r.Left), UnitToNativeY(r.Top), UnitToNativeX(r.Right), UnitToNativeY(r.Bottom)};
        const int page = PageObject(goTo->DestPageNo);
        // A target page that was not written yields no action at all.
        if (page <= 0)
            return "";
        // Only /FitR destinations get the resolution factor.
        text += Destination(goTo->DestPageNo, ObjectReference(page), goTo->Fit, r, goTo->Zoom,
                            goTo->Fit == TdeDestinationFit::dfFitR);
    } else if (auto *uri = dynamic_cast<TdeURIAction *>(&action)) {
        text += " /URI <" + AHex(uri->URIText, objNo) + ">";
    } else if (auto *named = dynamic_cast<TdeNamedAction *>(&action)) {
        text += std::string("/N ") + NamedActionName(named->NamedAction);
    } else if (auto *remote = dynamic_cast<TdeGoToRAction *>(&action)) {
        // A page of another file is named by its index there: an object of
        // this file means nothing to it.
        text += "/F <" + AHex(remote->FileName, objNo) + ">" +
                Destination(remote->DestPageNo, std::to_string(std::max(0, remote->DestPageNo - 1)), remote->Fit,
                            remote->DestRect, remote->Zoom, false) +
                " /NewWindow " + (remote->NewWindow ? "true" : "false");
    } else if (auto *launch = dynamic_cast<TdeLaunchAction *>(&action)) {
        text += "/F <" + AHex(launch->FileName, objNo) + "> /NewWindow " + (launch->NewWindow ? "true" : "false");
    } else if (auto *script = dynamic_cast<TdeJavaScriptAction *>(&action)) {
        text += "/JS <" + UHex(script->Script, objNo) + ">";
    } else {
        return "";
    }
    return "/A << " + text + " >> ";
}

std::string TdeExPDFEngine::EventActionText(const TdeAnnotAction &action, int pageObjNo)
{
    // Strings here are encrypted with the number of the page object that holds the /AA entry.
    const int P = pageObjNo;
    if (auto *script = dynamic_cast<const TdeJavaScriptAction *>(&action))
        return "/JavaScript /JS <" + UHex(script->Script, P) + ">";
    if (auto *named = dynamic_cast<const TdeNamedAction *>(&action))
        return std::string("/Named /N ") + NamedActionName(named->NamedAction);
    if (auto *uri = dynamic_cast<const TdeURIAction *>(&action))
        return "/URI /URI <" + AHex(uri->URIText, P) + ">";
    if (auto *launch = dynamic_cast<const TdeLaunchAction *>(&action))
        return "/Launch /F <" + AHex(launch->FileName, P) + "> /NewWindow " + (launch->NewWindow ? "true" : "false");
    if (auto *goTo = dynamic_cast<const TdeGoToAction *>(&action)) {
        // A page that is not written (yet) has no object to go to.
        const int page = PageObject(goTo->DestPageNo);
        if (page <= 0)
            return "";
        return "/GoTo " +
               Destination(goTo->DestPageNo, ObjectReference(page), goTo->Fit, goTo->DestRect, goTo->Zoom, false);
    }
    if (auto *remote = dynamic_cast<const TdeGoToRAction *>(&action))
        return "/GoToR/F <" + AHex(remote->FileName, P) + ">" +
               Destination(remote->DestPageNo, std::to_string(std::max(0, remote->DestPageNo - 1)), remote->Fit,
                           remote->DestRect, remote->Zoom, false) +
               " /NewWindow " + (remote->NewWindow ? "true" : "false");
    return "";
}

// ---- Annotations ---------------------------------------------------------------------------

std::string TdeExPDFEngine::AnnotationText(TdePDFAnnot &a, int N)
{
    const int page = a.PageNo;
    // Annotation coordinates are always scaled from input resolution to screen resolution before
    // they are converted to points.
    const double fx = double(ScreenPixelsPerInch) / InputXRes();
    const double fy = double(ScreenPixelsPerInch) / InputYRes();
    auto X = [&](double v) { return Number(PixelToPointX(v) * fx); };
    auto Y = [&](double v) { return Number(PixelToPointY(page, v) * fy); };
    // The rectangle is written as left, top, right, bottom, with y flipped into page space.
    std::string text = "/Type /Annot/Rect [" + X(a.Rect.Left) + " " + Y(a.Rect.Top) + " " + X(a.Rect.Right) + " " +
                       Y(a.Rect.Bottom) + "]";
    const std::string RGB = ColorToPDFRGB(a.BorderColor);
    // The strings are encrypted with N, the annotation's own object number, because they sit
    // inside that object.
    const std::string U = UHex(a.Contents, N);
    // The modification date is taken at writing time, at the document's end.
    const std::string M = "/M" + LiteralString(ModificationDate(), N);
    const std::string TS = " /T <" + UHex(a.Title, N) + ">" + "/Subj<" + UHex(a.Subject, N) + ">";
    auto points = [&](const TdePoints &list) {
        std::string s;
        for (const TdePoint &p : list)
            s += Point(page, p.X, p.Y) + " ";
        return s;
    };
    auto BS = [](const TdePDFShapeAnnot &s) {
        return "/BS << /W " + std::to_string(s.BorderWidth) + "/D [" + s.DashPattern + "] /S " +
               NameOf(BorderStyles, s.BorderStyle) + ">>";
    };
    auto RD = [](const std::array<double, 4> &d) {
        return Number(d[0]) + " " + Number(d[1]) + " " + Number(d[2]) + " " + Number(d[3]);
    };
    // The kinds that write a border style of their own take no second one
    // from the brush: a key stands once in a dictionary.
    bool ownBorder = false;

    if (auto *t = dynamic_cast<TdePDFTextAnnot *>(&a)) {
        text += "/Subtype /Text /T <" + UHex(a.Title, N) + ">/C [" + RGB + "]/Subj<" + UHex(a.Subject, N) + ">" + M +
                "/Name /" + NameOf(TextAnnotIcons, t->Icon) + "/Contents <" + U + ">" +
                (t->Open ? "/Open true" : "/Open false");
    } else if (auto *f = dynamic_cast<TdePDFFreeTextAnnot *>(&a)) {
        // The default appearance is operator text (a font and a colour),
        // not a text string.
        text += "/Subtype /FreeText/Contents <" + AHex(Utf16ToUtf8(a.Contents), N) + ">/DA <" +
                StrToHex(EncryptString("/Helv " + std::to_string(f->Font.Size) + " Tf " +
                                           ColorToPDFRGB(f->TextColor) + " rg",
                                       N, 0)) +
                ">/DS <" +
                UHex(Utf8ToUtf16("font: " + f->Font.Name + " " + std::to_string(f->Font.Size) +
                                 "pt; text-align:" + NameOf(Alignments, f->Alignment) + "; color: #" +
                                 ColorToHex(f->TextColor)),
                     N) +
                ">";
    } else if (auto *l = dynamic_cast<TdePDFLinkAnnot *>(&a)) {
        // Only the third number of the /Border array is set, the border width.
        text += std::string("/Subtype /Link/H ") + NameOf(HighlightModes, l->HighlightMode) + "/Border [0 0 " +
                std::to_string(l->BorderWidth) + "]/C [" + RGB + "]";
    } else if (auto *line = dynamic_cast<TdePDFLineAnnot *>(&a)) {
        ownBorder = true;
        text += "/Subtype /Line/L [" + Point(page, line->StartX, line->StartY) + " " +
                Point(page, line->EndX, line->EndY) + "]" + BS(*line) + "/LE [/" +
                NameOf(LineEndings, line->BeginStyle) + " /" + NameOf(LineEndings, line->EndStyle) + "]/C [" + RGB +
                "]/IC [" + ColorToPDFRGB(line->InteriorColor) + "]/Contents <" + U + ">" + TS + M;
    } else if (auto *sq = dynamic_cast<TdePDFSquareAnnot *>(&a)) {
        ownBorder = true;
        // A circle annotation that reaches this branch is written as /Circle; everything else in
        // it is shared with the square.
        const bool circle = dynamic_cast<TdePDFCircleAnnot *>(&a) != nullptr;
        text += std::string("/Subtype ") + (circle ? "/Circle" : "/Square") + BS(*sq) + "/C [" + RGB + "]/IC [" +
                ColorToPDFRGB(sq->InteriorColor) + "]/Contents <" + U + "> /BE << /S " +
                NameOf(EffectStyles, sq->EffectStyle) + " /I " + NameOf(Intensities, sq->EffectIntensity) +
                (circle ? ">>/RD [" : ">> /RD [") + RD(sq->RectDifferences) + "]" + TS + M;
    } else if (auto *pl = dynamic_cast<TdePDFPolyLineAnnot *>(&a)) {
        ownBorder = true;
        text += "/Subtype /PolyLine /Vertices [" + points(pl->Vertices) + "] " + BS(*pl) + "/C [" + RGB + "]/LE [/" +
                NameOf(LineEndings, pl->BeginStyle) + " /" + NameOf(LineEndings, pl->EndStyle) + "] /IC [" +
                ColorToPDFRGB(pl->InteriorColor) + "] /BE << /S " + NameOf(EffectStyles, pl->EffectStyle) + " /I " +
                NameOf(Intensities, pl->EffectIntensity) + ">> /T <" + UHex(a.Title, N) + ">/Contents <" + U +
                ">/Subj<" + UHex(a.Subject, N) + ">" + M;
    } else if (auto *pg = dynamic_cast<TdePDFPolygonAnnot *>(&a)) {
        ownBorder = true;
        text += "/Subtype /Polygon /Vertices [" + points(pg->Vertices) + "] " + BS(*pg) + "/C [" + RGB + "] /IC [" +
                ColorToPDFRGB(pg->InteriorColor) + "]/Contents <" + U + "> /BE << /S " +
                NameOf(EffectStyles, pg->EffectStyle) + " /I " + NameOf(Intensities, pg->EffectIntensity) + ">>" +
                TS.substr(1) + M;
    } else if (auto *st = dynamic_cast<TdePDFStampAnnot *>(&a)) {
        text += std::string("/Subtype /Stamp /Name ") + NameOf(StampNames, st->StampName) + "/C [" + RGB +
                "] /Contents <" + U + ">/T <" + UHex(a.Title, N) + ">/Subj<" + UHex(a.Subject, N) + ">" + M;
    } else if (auto *mk = dynamic_cast<TdePDFTextMarkupAnnot *>(&a)) {
        text += std::string("/Subtype ") + NameOf(MarkupTypes, mk->MarkupType) + "/QuadPoints [" +
                points(mk->QuadPoints) + "]/Contents <" + U + ">/C [" + RGB + "] " + TS + M;
    } else if (auto *ca = dynamic_cast<TdePDFCaretAnnot *>(&a)) {
        text += std::string("/Subtype /Caret /Sy ") + NameOf(CaretSymbols, ca->Symbol) + "/C [" + RGB +
                "]/Contents <" + U + "> /RD [" + RD(ca->RectDifferences) + "]" + TS + M;
    } else if (auto *ink = dynamic_cast<TdePDFInkAnnot *>(&a)) {
        text += "/Subtype /Ink /InkList [[" + points(ink->InkPoints) + "]] /C [" + RGB + "]/Contents <" + U + ">" +
                TS + M;
    } else if (auto *fa = dynamic_cast<TdePDFFileAttachmentAnnot *>(&a)) {
        std::vector<std::uint8_t> bytes;
        bool attached = true;
        try {
            // A file the stream layer refuses stops the whole document; a file that cannot be read
            // only leaves the attachment out.
            bytes = ReadWholeFile(fa->FileName);
        } catch (const EFileRefused &) {
            throw;
        } catch (const EStreamError &) {
            attached = false; // a file that is not there is not attached
        }
        if (attached) {
            // The embedded file gets its own stream object, written before the annotation that
            // refers to it.
            const int F = NewObjectNumber();
            TMemoryStream source(std::move(bytes)), data;
            WriteStreamData(source, data, Compression().Enabled, Compression().Level);
            // /Length is the size of the data as stored, after compression when compression is on.
            FWriter.WriteObject("/Length " + std::to_string(data.Size()) + CRLF +
                                    (Compression().Enabled ? "/Filter /FlateDecode" + CRLF : std::string()),
                                F, false);
            FWriter.WriteEncodedStreamPart(data);
            text += std::string("/Subtype /FileAttachment/Name ") + NameOf(AttachmentIcons, fa->Icon) + "/C [" +
                    RGB + "]/Subj<" + UHex(a.Subject, N) + ">/Contents <" + U + "> /T <" + UHex(a.Title, N) + ">" +
                    M + "/FS << /F <" + AHex(AttachedName(fa->FileName), N) + ">/EF<< /F " + ObjectReference(F) +
                    "/Type /Filespec >>>>";
        }
    }
    // The brush adds its border only for kinds that did not write /BS themselves above.
    if (a.Brush && !ownBorder)
        text += "/BS << /W " + std::to_string(a.Brush->Width()) + "/S /" + NameOf(BorderStyleLetters, a.Brush->Style) +
                " >>";
    if (a.Action)
        text += AnnotActionText(*a.Action, N);
    return text + CRLF;
}

void TdeExPDFEngine::WriteAnnotations()
{
    // Each annotation is written under the number reserved for it in AddAnnotItem.
    for (auto &[objNo, annot] : FAnnotList)
        FWriter.WriteObject(AnnotationText(*annot, objNo), objNo, true);
}

// ---- Metadata and document scripts ---------------------------------------------------------

void TdeExPDFEngine::WriteMetadata()
{
    FCstDocInfo = NewObjectNumber();
    const std::string packet = BuildXmpPacket(FCstDocInfoList);
    // /Length is the byte count of the XMP packet.
    FWriter.WriteObject("/Type /Metadata\r\n/Subtype /XML\r\n/Length " + std::to_string(packet.size()) + CRLF,
                        FCstDocInfo, false);
    FWriter.WriteEncodedStreamPart(TMemoryStream(std::vector<std::uint8_t>(packet.begin(), packet.end())));
}

void TdeExPDFEngine::WriteDocumentScripts()
{
    FDocEventJS = NewObjectNumber();
    const TdeDocEventJSAction &js = *FDocEventJSAction;
    // Maps each document event key to its script: before and after print, before and after save,
    // and before close.
    const std::pair<const char *, const std::string *> scripts[] = {
        {"/WP", &js.BeforePrint}, {"/DP", &js.AfterPrint}, {"/WS", &js.BeforeSave},
        {"/DS", &js.AfterSave},   {"/WC", &js.BeforeClose},
    };
    std::string body;
    // Events without a script are left out. This method is called only when the action is not
    // empty, so at least one event may be written.
    for (const auto &[key, script] : scripts)
        if (!script->empty())
            body += std::string(key) + " << /S /JavaScript/JS <" + AHex(*script, FDocEventJS) + "> >>" + CRLF;
    FWriter.WriteObject(body, FDocEventJS, true);
}

} // namespace tessaran
