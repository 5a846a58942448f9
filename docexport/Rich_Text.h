#pragma once
// Rich text for the document engine: a reader of the rich text format into
// paragraphs of styled runs, held by TRichEdit, which the engine's
// DrawRichText lays out into a rectangle as text items, page after page.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "docexport/Doc_Types.h"
#include "platform/Graphics.h"

namespace tessaran {

class TStream;

class ERichTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TRichTextAlignment : std::uint8_t { Left, Center, Right, Justify };

// A stretch of text in one font; a tab is kept as u'\t' in the text.
struct TRichTextRun {
    WideString Text;
    TFont Font;
};

struct TRichTextParagraph {
    TRichTextAlignment Alignment = TRichTextAlignment::Left;
    // Left and first-line indents and explicit tab stops, in twips.
    int LeftIndent_twips = 0;
    int FirstLineIndent_twips = 0;
    std::vector<int> TabStops_twips;
    std::vector<TRichTextRun> Runs;
    // Characters of the paragraph without its break.
    std::size_t Length() const;
};

// The document held by a hidden rich-edit control: loaded from rich text
// (or, when the data does not start as rich text, from plain text in code
// page 1252), read as paragraphs of runs.
class TRichEdit {
public:
    // The font of text that names none.
    TFont DefaultFont;

    void LoadFromString(std::string_view data);
    // Reads the stream from position 0.
    void LoadFromStream(TStream &stream);
    // Raises ERichTextError when the file cannot be read.
    void LoadFromFile(const std::string &path);
    void Clear() { FParagraphs.clear(); }

    const std::vector<TRichTextParagraph> &Paragraphs() const { return FParagraphs; }
    // The plain text, paragraphs ended by CR LF as the control gives it.
    WideString Text() const;
    // Characters, a paragraph break counting as one.
    std::size_t TextLength() const;

private:
    std::vector<TRichTextParagraph> FParagraphs;
};

// Parses rich text; raises ERichTextError for data that is not rich text or
// nests deeper than any sane document.
std::vector<TRichTextParagraph> ParseRichText(std::string_view rtf, const TFont &defaultFont);

} // namespace tessaran
