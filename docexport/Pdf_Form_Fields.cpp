/*
 * Collects a document's form fields as they are added, places them on their pages, and writes them
 * as PDF field and widget objects with their appearance streams and the form dictionary.
 * AddFormItem converts a field's rectangle to native coordinates, shifts it into the content band,
 * drops or refuses fields that cannot be placed or shown, then gives each kept field an object
 * number and a font. AddFieldWidgets runs for each page and lists that page's widgets among its
 * annotations; radio buttons take their own object numbers there, and WriteFormField later skips
 * any button still numbered 0. WriteFormFields writes every field through WriteFormField and then
 * the form dictionary, whose resources name every font the fields draw with. BuildSignatureField
 * prepares the signature field apart from the other fields.
 */
#include "docexport/Pdf_Ex_Engine.h"

#include "docexport/Doc_Utils.h"
#include "platform/Codepage1252.h"
#include "platform/Font_Engine.h"
#include "platform/Font_Services.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tessaran {

namespace {

// Ends the text of each object handed to WriteObject.
const std::string CRLF = "\r\n";

std::string Number(Extended value) { return FormatPDFNumber(value); }

// The texts a field's appearances show.
std::vector<std::string> FieldTexts(const TdePDFFormField &field)
{
    // The value comes first even when it is empty; push buttons add their three captions and combo
    // and list boxes all their items, so every text an appearance may draw is checked and counted.
    std::vector<std::string> texts{field.FValue};
    if (auto *button = dynamic_cast<const TdePDFFormPushButton *>(&field))
        texts.insert(texts.end(), {button->FCaption, button->FDownCaption, button->FRolloverCaption});
    else if (auto *combo = dynamic_cast<const TdePDFFormComboBox *>(&field))
        texts.insert(texts.end(), combo->FItems.begin(), combo->FItems.end());
    else if (auto *list = dynamic_cast<const TdePDFFormListBox *>(&field))
        texts.insert(texts.end(), list->FItems.begin(), list->FItems.end());
    return texts;
}

// True when a text of the field has characters the code page lacks: its
// appearances then show glyphs of a composite font.
bool NeedsGlyphCodes(const TdePDFFormField &field)
{
    // A text with a character code page 1252 lacks, such as a Greek capital omega, cannot come
    // back unchanged from the round trip, while one such as "naïve" does, so only the first makes
    // the field need glyph codes.
    for (const std::string &text : FieldTexts(field))
        if (Cp1252ToUtf8(Utf8ToCp1252(text)) != text)
            return true;
    return false;
}

// Characters of the field's texts that its font lacks are shown in a font
// that has them, as the page's text is; a field with a character no
// installed font has cannot be shown and is refused.
void CheckFieldCharacters(const TdePDFFormField &field)
{
    // Each lacking character is gathered once, so the installed fonts are searched only once per
    // distinct character, however often it repeats.
    std::u16string lacking;
    const TFontFile own = FindFontFile(field.FFont);
    for (const std::string &text : FieldTexts(field))
        for (char16_t c : Utf8ToUtf16(text)) {
            const std::u16string one(1, c);
            // Control characters below the space and field blanks draw nothing, so they never
            // cause a refusal.
            if (c < u' ' || IsFieldBlank(c) || lacking.find(c) != std::u16string::npos || FaceCoversText(own, one))
                continue;
            lacking += c;
            // An empty family means no installed font has the character; the field's name goes
            // with the error so the caller can report which field was refused.
            if (FontFamilyCovering(one, field.FFont).empty())
                throw EFormFieldCharacters(field.FFieldName);
        }
}

} // namespace

// Adds the kind-specific PDF field flag bits to the field's preference flags: push button 65536,
// radio 32768 plus 16384 for no toggle to off, combo 131072 plus 262144 when editable. For
// example, an editable combo box gets 393216 on top of its preferences; a check box matches no
// branch and keeps its preference flags alone.
int FormFieldFlags(const TdePDFFormField &field)
{
    int flags = field.FPreferences.Flags();
    if (dynamic_cast<const TdePDFFormPushButton *>(&field))
        flags += 65536;
    else if (auto *radio = dynamic_cast<const TdePDFFormRadioGroup *>(&field))
        flags += 32768 + (radio->FNoToggleToOff ? 16384 : 0);
    else if (auto *text = dynamic_cast<const TdePDFFormTextField *>(&field))
        flags += (text->FMultiLine ? 4096 : 0) + (text->FPassword ? 8192 : 0) + (text->FFileSelect ? 1048576 : 0) +
                 (text->FDoNotSpellCheck ? 4194304 : 0) + (text->FDoNotScroll ? 8388608 : 0);
    else if (auto *combo = dynamic_cast<const TdePDFFormComboBox *>(&field))
        flags += 131072 + (combo->FEditable ? 262144 : 0);
    else if (auto *list = dynamic_cast<const TdePDFFormListBox *>(&field))
        flags += list->FMultiSelect ? 2097152 : 0;
    return flags;
}

// Each check style's symbol for a widget's /CA entry; a style value past the six entries falls
// back to the first one.
std::string CheckStyleSymbol(TdeCheckStyle style)
{
    static const char *const symbols[] = {"4", "l", "8", "u", "n", "H"};
    const auto i = static_cast<std::size_t>(style);
    return symbols[i < 6 ? i : 0];
}

// The mark character of each check style, in the same order as the symbols; an out-of-range style
// again takes the first.
char16_t CheckStyleMark(TdeCheckStyle style)
{
    static const char16_t marks[] = {u'\u2713', u'\u25CF', u'\u2717', u'\u25C6', u'\u25A0', u'\u2605'};
    const auto i = static_cast<std::size_t>(style);
    return marks[i < 6 ? i : 0];
}

std::string PDFNameText(const std::string &utf8) { return PdfName(utf8); }

// ---- Collecting ---------------------------------------------------------------------

void TdeExPDFEngine::AddFormItem(std::unique_ptr<TdePDFFormField> field)
{
    // Fields given before the document starts, or null fields, are dropped without a word; a radio
    // group without buttons is dropped as well.
    if (!field || !IsDocumentStarted())
        return;
    auto *radio = dynamic_cast<TdePDFFormRadioGroup *>(field.get());
    if (radio && radio->FItems.empty())
        return;
    TdeRect &r = field->FRect;
    // The field's rectangle arrives in the caller's units and is turned into native coordinates
    // before the content band's origin is added.
    r = TdeRect{UnitToNativeX(r.Left), UnitToNativeY(r.Top), UnitToNativeX(r.Right), UnitToNativeY(r.Bottom)};
    const TdeBandType band = BandType();
    // The content band's rectangle is read by switching band type, and the caller's band type is
    // put back at once so this call leaves the band state as it found it.
    SetBandType(TdeBandType::btContent);
    const TdeRect b = BandRect();
    SetBandType(band);
    auto inBand = [&](const TdeRect &rect) {
        // Only the top-left corner is tested: with a band from 0 to 500 across, a field from 490
        // to 600 is kept and may reach past the band's right edge.
        return rect.Left >= b.Left && rect.Left <= b.Right && rect.Top >= b.Top && rect.Top <= b.Bottom;
    };
    auto offset = [&](TdeRect &rect) {
        rect.Left += b.Left;
        rect.Top += b.Top;
        rect.Right += b.Left;
        rect.Bottom += b.Top;
    };
    // A radio group keeps going even when every button falls outside the band; its dropped buttons
    // become null and are skipped in every later step.
    if (radio) {
        for (auto &[number, item] : radio->FItems) {
            if (!item)
                continue;
            TdeRect &ir = item->FRect;
            ir = TdeRect{UnitToNativeX(ir.Left), UnitToNativeY(ir.Top), UnitToNativeX(ir.Right),
                         UnitToNativeY(ir.Bottom)};
            offset(ir);
            if (!inBand(ir))
                item.reset();
        }
    } else {
        offset(r);
        if (!inBand(r))
            return;
    }
    // Refused before it takes an object number.
    if (!radio && !dynamic_cast<TdePDFFormCheckBox *>(field.get()) && NeedsGlyphCodes(*field)) {
        try {
            CheckFieldCharacters(*field);
        } catch (const EFormFieldCharacters &error) {
            // Without a handler the error reaches the caller; with one it is reported and only
            // this field is dropped, the document going on.
            if (!OnErrorMessage)
                throw;
            OnErrorMessage(this, error);
            return;
        }
    }
    // The object number is taken only after every check has passed, so a dropped or refused field
    // leaves no gap in the numbering.
    const int N = NewObjectNumber();
    field->FPageNo = CurrentPage();
    // A button without a page of its own lies on its group's page.
    if (radio)
        for (auto &[number, item] : radio->FItems)
            if (item && item->FPageNo == 0)
                item->FPageNo = field->FPageNo;
    // Radio groups and check boxes are the fields whose appearances draw marks.
    const bool marks = radio || dynamic_cast<TdePDFFormCheckBox *>(field.get());
    if (marks) {
        // The marks come from a face that has them, by glyph number.
        field->FFont.Name = "DejaVu Sans";
        field->FFont.Charset = DefaultFontCharset;
    }
    // The font is asked for as composite when the field draws marks or has a text beyond code page
    // 1252; KeepWhole below then turns its subsetting off.
    field->FFontIndex = FormFontIndex(field->FFont, marks || NeedsGlyphCodes(*field));
    // A reader draws the values typed into the field from its font: all of
    // the font, not the letters of the value written here.
    FFontTable[static_cast<std::size_t>(field->FFontIndex)]->KeepWhole();
    // Fields keep the order of arrival, which WriteFormFields follows, and the position in this
    // list gives unnamed fields their names.
    FPDFFormFields.emplace_back(N, std::move(field));
}

// Called while a page is written: only fields on the current page are listed, and each radio
// button is listed on its group's page whatever its own page number says.
void TdeExPDFEngine::AddFieldWidgets()
{
    for (auto &[N, field] : FPDFFormFields) {
        if (field->FPageNo != CurrentPage())
            continue;
        if (auto *radio = dynamic_cast<TdePDFFormRadioGroup *>(field.get())) {
            for (auto &[number, item] : radio->FItems)
                if (item) {
                    // Each kept radio button gets its widget's object number here, so
                    // WriteFormField can write the kids only after this has run for the group's
                    // page.
                    number = NewObjectNumber();
                    FAnnots += " " + ObjectReference(number);
                }
        } else {
            FAnnots += " " + ObjectReference(N);
        }
    }
}

// ---- The signature field -----------------------------------------------------------------

void TdeExPDFEngine::BuildSignatureField()
{
    const TdeFieldProperties &properties = DigitalSignature().FieldProperties;
    TdeRect bounds{properties.FieldBounds.FLLeft, properties.FieldBounds.FLTop, properties.FieldBounds.FLRight,
                   properties.FieldBounds.FLBotom};
    // An empty or inverted rectangle is widened to one unit, so Left 100 and Right 100 become
    // Right 101 and the field never has zero width or height.
    if (bounds.Right <= bounds.Left)
        bounds.Right = bounds.Left + 1;
    if (bounds.Bottom <= bounds.Top)
        bounds.Bottom = bounds.Top + 1;
    FSigFormField = std::make_unique<TdePDFFormSignatureField>();
    FSigFormField->FFieldName = properties.FieldName;
    FSigFormField->FBackgroundColor = properties.FillColor;
    FSigFormField->FPageNo = properties.PageNumber;
    // Every unit converts through its own factor: pixels, which convert to
    // themselves, are not scaled again.
    TdeRect r{UnitToNativeX(bounds.Left), UnitToNativeY(bounds.Top), UnitToNativeX(bounds.Right),
              UnitToNativeY(bounds.Bottom)};
    FSigFormField->FSignature = FSignature;
    // Set so that WriteFormFields lists the signature field and writes /SigFlags, provided the
    // signature object has a number by then.
    FSignDoc = true;
    FSigFieldName = properties.FieldName;
    const TdeBandType band = BandType();
    SetBandType(TdeBandType::btContent);
    const TdeRect b = BandRect();
    SetBandType(band);
    // The same shift into the content band as AddFormItem, but without its band test: the
    // signature field is placed wherever its bounds put it.
    r.Left += b.Left;
    r.Top += b.Top;
    r.Right += b.Left;
    r.Bottom += b.Top;
    FSigFormField->FRect = r;
    SetSignatureRect(r, properties.PageNumber);
}

// ---- Writing ---------------------------------------------------------------------------

// A reader that redraws a field draws all of its text in the /DA font: a
// composite field font gives way to the font its appearances fell back to
// that has the most characters of its texts (all of them, where one font
// has them all).
int TdeExPDFEngine::FieldTextFont(const TdePDFFormField &field)
{
    // A field without a font, or whose font is simple, draws its texts in its own font.
    const int fi = field.FFontIndex;
    if (fi < 0 || FFontTable[static_cast<std::size_t>(fi)]->FontEncoding() != TdeFontEncoding::feCID)
        return fi;
    // Characters are counted with repeats, so a letter used three times weighs three times when
    // fonts are compared.
    std::u16string characters;
    for (const std::string &text : FieldTexts(field))
        for (char16_t c : Utf8ToUtf16(text))
            if (c >= u' ' && !IsFieldBlank(c))
                characters += c;
    const auto covered = [&](int index) {
        const auto &glyphs = FieldGlyphMap(index);
        return std::count_if(characters.begin(), characters.end(), [&](char16_t c) { return glyphs.contains(c); });
    };
    // Only a strictly larger count replaces the field's own font, so it wins every tie; if it
    // covers 5 of 8 characters and a fallback covers 8, the fallback becomes the /DA font.
    int best = fi;
    auto most = covered(fi);
    for (int index : FFieldFallbackFonts[fi])
        if (const auto n = covered(index); n > most) {
            best = index;
            most = n;
        }
    return best;
}

std::string TdeExPDFEngine::FieldRect(const TdePDFFormField &field)
{
    // Scales from the input resolution to screen pixels: with 96 screen pixels per inch and an
    // input of 192, fx is 0.5.
    const double fx = double(ScreenPixelsPerInch) / InputXRes();
    const double fy = double(ScreenPixelsPerInch) / InputYRes();
    const TdeRect &r = field.FRect;
    // The vertical conversion takes the page number because y is measured on the field's own page.
    return Number(PixelToPointX(r.Left) * fx) + " " + Number(PixelToPointY(field.FPageNo, r.Top) * fy) + " " +
           Number(PixelToPointX(r.Right) * fx) + " " + Number(PixelToPointY(field.FPageNo, r.Bottom) * fy);
}

void TdeExPDFEngine::WriteFormField(int i, int N, TdePDFFormField &field)
{
    // Width and height in points, the size of the appearance streams' boxes.
    const double W = (field.FRect.Right - field.FRect.Left) * FPixelToPointMultiplier;
    const double H = (field.FRect.Bottom - field.FRect.Top) * FPixelToPointMultiplier;
    const int fi = field.FFontIndex;
    const TFont &font = field.FFont;
    const std::string R = FieldRect(field);
    // Text strings in UTF-16, so no character is lost to a code page.
    auto U = [&](const std::string &utf8) { return "<" + EncodeInfoString(Utf8ToUtf16(utf8), N) + ">"; };
    auto A = [&](const std::string &ascii) { return "<" + AHex(ascii, N) + ">"; };
    // Built once the appearances are written: they decide the fonts.
    const auto DA = [&] {
        return "/F" + std::to_string(FieldTextFont(field)) + " " + std::to_string(font.Size) + " Tf " +
               ColorToPDFRGB(font.Color) + " rg ";
    };
    const std::string back = ColorToPDFRGB(field.FBackgroundColor);
    const std::string border = ColorToPDFRGB(field.FBorderColor);
    auto name = [&](const char *kind) {
        // An unnamed field is named by its kind and its position in the list, so the third field,
        // if an unnamed text field, becomes "Text2".
        return field.FFieldName.empty() ? kind + std::to_string(i) : field.FFieldName;
    };
    const int flags = FormFieldFlags(field);
    std::string text;

    if (auto *button = dynamic_cast<TdePDFFormPushButton *>(&field)) {
        // Three appearance objects: normal, pressed and rollover, each drawing its own caption.
        const int n = NewObjectNumber(), d = NewObjectNumber(), r = NewObjectNumber();
        WritePushButtonAppearance(button->FCaption, n, false, W, H, field.FBackgroundColor, field.FBorderColor, font,
                                  fi);
        WritePushButtonAppearance(button->FDownCaption, d, true, W, H, field.FBackgroundColor, field.FBorderColor,
                                  font, fi);
        WritePushButtonAppearance(button->FRolloverCaption, r, false, W, H, field.FBackgroundColor,
                                  field.FBorderColor, font, fi);
        text = "/Type /Annot /Subtype /Widget /Rect [ " + R + " ] " + GetBorderStyleEntry(2, 2) + "/TU " +
               U(field.FAltFeildName) + " " + "/DA " + A(DA()) + " " + "/FT /Btn ";
        // An invisible button gets no /MK and no /AP entries, only the highlight mode and its
        // name.
        if (field.FVisible)
            text += "/MK << /BG [ " + back + " ] /BC [ " + border + " ] /AC " + U(button->FDownCaption) + " /RC " +
                    U(button->FRolloverCaption) + " /CA " + U(button->FCaption) + ">> " + "/H /P " + "/AP << /N " +
                    ObjectReference(n) + " /D " + ObjectReference(d) + " /R " + ObjectReference(r) + " >>";
        else
            text += "/H /N ";
        text += "/T " + U(name("Btn")) + " ";
        switch (button->FActionKind) {
        case TdeButtonActionKind::bakResetForm: text += "/A << /S /ResetForm >>"; break;
        case TdeButtonActionKind::bakSubmitForm:
            // HTML submission sets flag 4 and XFDF flag 32; any other format writes no /Flags
            // entry.
            text += std::string("/A << /S /SubmitForm ") +
                    (button->FSubmitFormat == TdeSubmitFormat::sfHTML   ? "/Flags 4 "
                     : button->FSubmitFormat == TdeSubmitFormat::sfXFDF ? "/Flags 32 "
                                                                        : "") +
                    "/F " + A(button->FSubmitURL) + " >>";
            break;
        case TdeButtonActionKind::bakJavaScript: text += "/A << /S /JavaScript /JS " + U(button->FJavaScript) + " >>"; break;
        case TdeButtonActionKind::bakNone: break;
        }
    } else if (auto *check = dynamic_cast<TdePDFFormCheckBox *>(&field)) {
        const int on = NewObjectNumber(), off = NewObjectNumber(), downOn = NewObjectNumber(),
                  downOff = NewObjectNumber();
        // Four appearances: checked and unchecked for the normal and the pressed state, named /Yes
        // and /Off; /V, /DV and /AS all take the box's current state.
        const TdeCheckStyle style = check->FCheckStyle;
        WriteCheckAppearance(style, on, true, W, H, field.FBackgroundColor, field.FBorderColor, font, fi);
        WriteCheckAppearance(style, off, false, W, H, field.FBackgroundColor, field.FBorderColor, font, fi);
        WriteCheckDownAppearance(style, downOn, true, W, H, field.FBackgroundColor, field.FBorderColor, font, fi);
        WriteCheckDownAppearance(style, downOff, false, W, H, field.FBackgroundColor, field.FBorderColor, font, fi);
        const char *state = check->FChecked ? "/Yes " : "/Off ";
        text = "/Type /Annot /Rect [ " + R + " ] " + GetBorderStyleEntry(1, 0) + " " + "/H /N " + "/FT /Btn " +
               "/Subtype /Widget " + "/DA " + A(DA()) + " " + "/MK << /BC [ " + border + " ] /BG [ " + back +
               " ] /CA " + A(CheckStyleSymbol(style)) + ">> " + "/AP << /N << /Yes " + ObjectReference(on) +
               " /Off " + ObjectReference(off) + " >> /D << /Yes " + ObjectReference(downOn) + " /Off " +
               ObjectReference(downOff) + " >> >> " + "/T " + U(name("ChBtn")) + " " + "/V " + state + "/DV " +
               state + "/AS " + state;
    } else if (auto *radio = dynamic_cast<TdePDFFormRadioGroup *>(&field)) {
        // /V and /DV are written only when the selected index is in range and that button was not
        // dropped for lying outside the band.
        const int selected = radio->FSelectedIndex;
        if (selected >= 0 && selected < static_cast<int>(radio->FItems.size()) &&
            radio->FItems[static_cast<std::size_t>(selected)].second) {
            const std::string value = PDFNameText(radio->FItems[static_cast<std::size_t>(selected)].second->FValue);
            text += "/DV /" + value + " /V /" + value;
        }
        text += "/T " + U(name("RBtn")) + " " + "/DA " + A(DA()) + " " + "/FT /Btn" + "/Kids [";
        for (std::size_t j = 0; j < radio->FItems.size(); ++j) {
            auto &[K, item] = radio->FItems[j];
            // A null button or one still numbered 0, which AddFieldWidgets never numbered, gets no
            // kid entry and no widget object.
            if (!item || K == 0)
                continue;
            text += " " + ObjectReference(K);
            const int a1 = NewObjectNumber(), a2 = NewObjectNumber(), a3 = NewObjectNumber(),
                      a4 = NewObjectNumber();
            const double iw = (item->FRect.Right - item->FRect.Left) * FPixelToPointMultiplier;
            const double ih = (item->FRect.Bottom - item->FRect.Top) * FPixelToPointMultiplier;
            const std::string value = PDFNameText(item->FValue);
            // Each kid points to its page and to the group as parent; only the selected button's
            // appearance state is its value, every other one is /Off.
            const std::string widget =
                "/Type /Annot/Subtype /Widget/P " + ObjectReference(PageObject(field.FPageNo)) + "/Rect [" +
                FieldRect(*item) + "]" + "/Parent " + ObjectReference(N) + " " + "/MK <<" + "/BG [" +
                ColorToPDFRGB(item->FBackgroundColor) + "]" + "/BC [" + ColorToPDFRGB(item->FBorderColor) + "]" +
                "/CA " + "<" + AHex(CheckStyleSymbol(radio->FCheckStyle), K) + ">" + ">>" +
                (static_cast<int>(j) == selected ? "/AS /" + value : std::string("/AS /Off")) + "/F 4" +
                "/AP <<" + "/N <<" + "/" + value + " " + ObjectReference(a1) + "/Off " + ObjectReference(a2) +
                ">>" + " /D <<" + "/" + value + " " + ObjectReference(a3) + "/Off " + ObjectReference(a4) + ">>" +
                " >>";
            // The kids draw with the group's font index, since the buttons have no font of their
            // own.
            WriteCheckAppearance(radio->FCheckStyle, a1, true, iw, ih, item->FBackgroundColor, item->FBorderColor,
                                 font, fi);
            WriteCheckAppearance(radio->FCheckStyle, a2, false, iw, ih, item->FBackgroundColor, item->FBorderColor,
                                 font, fi);
            WriteCheckDownAppearance(radio->FCheckStyle, a3, true, iw, ih, item->FBackgroundColor,
                                     item->FBorderColor, font, fi);
            WriteCheckDownAppearance(radio->FCheckStyle, a4, false, iw, ih, item->FBackgroundColor,
                                     item->FBorderColor, font, fi);
            // The kid widget is written here, under the number AddFieldWidgets gave it.
            WriteObject(widget + CRLF, K, true);
        }
        text += "]";
    } else if (auto *edit = dynamic_cast<TdePDFFormTextField *>(&field)) {
        const int n = NewObjectNumber();
        WriteTextFieldAppearance(field.FValue, edit->FMultiLine, n, W, H, field.FBackgroundColor, field.FBorderColor,
                                 font, fi, edit->FShowBorder);
        // Alignment maps to /Q: right 2, center 1, anything else 0; /MaxLen is written only when
        // the length is not -1.
        text = "/Type /Annot /Subtype /Widget " + GetBorderStyleEntry(1, 0) + " " + "/MK << " +
               (edit->FShowBorder ? "/BC [ " + border + " ] " : std::string()) + "/BG [ " + back + " ] " + ">> " +
               "/Rect [ " + R + " ] " + "/DA " + A(DA()) + " " + "/FT /Tx " +
               (edit->FAlignment == TdeAnnotAlignment::aalRight    ? "/Q 2"
                : edit->FAlignment == TdeAnnotAlignment::aalCenter ? "/Q 1"
                                                                   : "/Q 0") +
               " /V " + U(field.FValue) + " " + "/DV " + U(field.FValue) + "/AP << /N " + ObjectReference(n) +
               " >> " + "/T " + U(name("Text")) + " " +
               (edit->FMaxLength != -1 ? "/MaxLen " + std::to_string(edit->FMaxLength) : std::string());
    } else if (auto *combo = dynamic_cast<TdePDFFormComboBox *>(&field)) {
        std::string V;
        // The shown value is the selected item when the index is in range, else the field's value,
        // else "Choice".
        if (combo->FSelectedIndex >= 0 && combo->FSelectedIndex < static_cast<int>(combo->FItems.size()))
            V = combo->FItems[static_cast<std::size_t>(combo->FSelectedIndex)];
        else
            V = !field.FValue.empty() ? field.FValue : "Choice";
        const int n = NewObjectNumber();
        WriteComboBoxAppearance(V, n, field.FBackgroundColor, W, H, field.FBorderColor, font, fi);
        std::string options;
        for (const std::string &item : combo->FItems)
            options += " " + U(item);
        // The combo box's default appearance starts with a text offset ahead of the font and
        // colour.
        text = "/Type /Annot /Subtype /Widget /Rect [ " + R + " ]" + GetBorderStyleEntry(1, 0) + " " + "/Opt [ " +
               options + " ] " + "/DA <" + AHex("3 14.5 Td " + DA(), N) + "> " + "/FT /Ch " + "/MK << /BC [ " +
               border + " ] /BG [ " + back + " ] >> " + "/AP << /N " + ObjectReference(n) + " >> " + "/T " +
               U(name("Combo")) + " " + "/V " + U(V) + " " + "/DV " + U(V) + " ";
    } else if (auto *list = dynamic_cast<TdePDFFormListBox *>(&field)) {
        const int n = NewObjectNumber();
        WriteListBoxAppearance(list->FItems, n, W, H, field.FBackgroundColor, field.FBorderColor, font, fi);
        std::string options;
        for (const std::string &item : list->FItems)
            options += " " + U(item);
        text = "/Type /Annot /Subtype /Widget /Rect [ " + R + " ]" + GetBorderStyleEntry(1, 3) + " " + "/Opt [ " +
               options + " ] " + "/DA " + A(DA()) + " " + "/FT /Ch " + "/MK << /BC [ " + border + " ] /BG [ " + back +
               " ] >> ";
        // A list box's value is always its first item; an empty list writes no /V or /DV.
        if (!list->FItems.empty())
            text += "/V " + U(list->FItems.front()) + " " + "/DV " + U(list->FItems.front()) + " ";
        text += "/AP << /N " + ObjectReference(n) + " >> " + "/T " + U(name("List")) + " ";
    }
    // A radio group's widgets carry /F 4 on the kids, so the parent field gets none.
    if (!dynamic_cast<TdePDFFormRadioGroup *>(&field))
        text += "/F 4";
    // Every field, the radio parent included, carries its /Ff flags.
    text += " /Ff " + std::to_string(flags);
    WriteObject(text + CRLF, N, true);
}

void TdeExPDFEngine::WriteFormFields()
{
    // Numbered before the fields are written, since the form's /DA is encoded with this object's
    // number.
    FAcroForms = NewObjectNumber();
    // Free text annotations name /Helv in their appearance; a reader finds
    // it in the form's resources.
    std::string helv;
    // The /Helvetica font object is written only when at least one free text annotation exists.
    if (std::any_of(FAnnotList.begin(), FAnnotList.end(),
                    [](const auto &entry) { return dynamic_cast<TdePDFFreeTextAnnot *>(entry.second.get()); })) {
        const int font = NewObjectNumber();
        WriteObject("/Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding" + CRLF, font, true);
        helv = " /Helv " + ObjectReference(font);
    }
    std::string fields;
    for (std::size_t i = 0; i < FPDFFormFields.size(); ++i) {
        auto &[N, field] = FPDFFormFields[i];
        WriteFormField(static_cast<int>(i), N, *field);
        // A radio group is listed by its parent number; its kids hang beneath it.
        fields += std::to_string(N) + " 0 R ";
    }
    // A signature field the file does not carry is not listed. A signed
    // file says so: signatures exist (1) and the file is changed only by
    // appending (2).
    std::string sigFlags;
    if (FSignDoc && FSigObjNumber > 0) {
        fields += std::to_string(FSigObjNumber) + " 0 R ";
        sigFlags = "/SigFlags 3";
    }
    std::string text;
    if (!FPDFFormFields.empty()) {
        // The form's default appearance uses the first field's font at 12 points in black.
        text = "/Fields [" + fields + "]" + sigFlags + "/NeedAppearances false" + "/DA <" +
               AHex("/F" + std::to_string(FPDFFormFields.front().second->FFontIndex) + " 12 Tf 0 g", FAcroForms) +
               ">" + "/DR << /Font <<";
        // Every font the fields' appearances draw with, so that a reader
        // redrawing a field has them; each once, as a key stands once in a
        // dictionary.
        std::vector<int> listed;
        // Each field's font comes before its fallbacks, and listed keeps every index once: fields
        // with font 2 (fallback 5) and font 5 give /F2 and /F5 only.
        for (const auto &[N, field] : FPDFFormFields) {
            const int fi = field->FFontIndex;
            if (fi < 0)
                continue;
            std::vector<int> fonts{fi};
            const std::vector<int> &fallbacks = FFieldFallbackFonts[fi];
            fonts.insert(fonts.end(), fallbacks.begin(), fallbacks.end());
            for (int index : fonts) {
                if (std::find(listed.begin(), listed.end(), index) != listed.end())
                    continue;
                listed.push_back(index);
                text += " /F" + std::to_string(index) + " " +
                        ObjectReference(FFontTable[static_cast<std::size_t>(index)]->FontInfo().FfiFontObjRef);
            }
        }
        text += helv + ">> >>" + CRLF;
    } else {
        // Without form fields the dictionary still lists any signature field, and /DR holds only
        // /Helv when a free text annotation needs it.
        text = "/Fields [" + fields + "]" + sigFlags + " /NeedAppearances false /" + "Resources " + ObjectReference(5);
        if (!helv.empty())
            text += " /DR << /Font <<" + helv + ">> >>";
        text += CRLF;
    }
    WriteObject(text, FAcroForms, true);
}

} // namespace tessaran
