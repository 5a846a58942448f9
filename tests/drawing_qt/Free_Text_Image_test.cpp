// Free texts on the screen's drawing show their letters in every style, also
// in a script that no slanted face has (Arabic): the recording played back
// as the window shows it, and the same render painted directly. Right-to-
// left lines read in the order the bidirectional algorithm gives, with the
// Arabic letters joined, as Qt's own text layout of the same line has them.

#include "drawing/MetaFileDrawing_Class.h"
#include "drawing_qt/Reference_Image.h"
#include "network/Network_Class.h"
#include "network/Network_States.h"
#include "platform/Codepage1252.h"
#include "platform/Font_Engine.h"
#include "platform/qt/Qt_Canvas.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tessaran {
namespace {

constexpr int kWidth = 700, kHeight = 200;

// Pixels darker than the paper.
int Ink(const QImage &image)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
    return ink;
}

struct Drawn {
    int Played = 0;
    int Direct = 0;
};

Drawn DrawFreeText(const std::string &text, TFontStyles style)
{
    TNetwork net;
    net.AddFreeText(text, 60, 60, clBlack, 16, style);
    TNetworkStates states;
    TMetaFileDrawing drawing(TNetwork::SheetWidth, TNetwork::SheetHeight);
    drawing.DrawMetaFileFromNetwork(net, states, false, false, false, 0, false);
    QImage played = WhiteImage(kWidth, kHeight);
    {
        QPainter painter(&played);
        PlayMetafile(painter, drawing.MetaFile, QRectF(0, 0, TNetwork::SheetWidth, TNetwork::SheetHeight));
    }
    QImage direct = WhiteImage(kWidth, kHeight);
    {
        TQtCanvas canvas(&direct);
        drawing.DrawNetworkOnCanvas(canvas, net, states, false, false, false, 0, false);
    }
    return {Ink(played), Ink(direct)};
}

TEST(FreeTextImage, EveryStyleShowsTheLettersOfEveryScript)
{
    const struct {
        const char *script;
        const char *text;
    } scripts[] = {
        {"Arabic", "\u0645\u0636\u062e\u0629 \u0627\u0644\u0645\u064a\u0627\u0647"},
        {"Hebrew", "\u05de\u05e9\u05d0\u05d1\u05d4 \u05de\u05d9\u05dd"},
        {"Greek", "\u0391\u03bd\u03c4\u03bb\u03af\u03b1 \u03bd\u03b5\u03c1\u03bf\u03cd"},
        {"CJK", "\u6cf5\u7ad9\u6c34\u7bb1"},
    };
    const struct {
        const char *name;
        TFontStyles style;
    } styles[] = {{"Bold", {TFontStyle::fsBold}},
                  {"Italic", {TFontStyle::fsItalic}},
                  {"Bold Italic", {TFontStyle::fsBold, TFontStyle::fsItalic}}};
    for (const auto &script : scripts) {
        const Drawn regular = DrawFreeText(script.text, {});
        ASSERT_GT(regular.Played, 100) << script.script;
        for (const auto &style : styles) {
            SCOPED_TRACE(std::string(script.script) + " in " + style.name);
            const Drawn styled = DrawFreeText(script.text, style.style);
            // As much ink as the regular letters, give or take the weight:
            // blanks have none.
            EXPECT_GT(styled.Played, regular.Played / 2);
            EXPECT_GT(styled.Direct, regular.Direct / 2);
        }
    }
}

// The free text's line as the window shows it: played from the recording
// and painted directly.
struct Pictures {
    QImage Played;
    QImage Direct;
};

Pictures PaintFreeText(const std::string &text, TFontStyles style, int size, int angle)
{
    TNetwork net;
    const int at = net.AddFreeText(text, 300, 300, clBlack, size, style);
    net.GetFreeText(at).Angle = angle;
    TNetworkStates states;
    TMetaFileDrawing drawing(TNetwork::SheetWidth, TNetwork::SheetHeight);
    drawing.DrawMetaFileFromNetwork(net, states, false, false, false, 0, false);
    Pictures pictures{WhiteImage(900, 600), WhiteImage(900, 600)};
    {
        QPainter painter(&pictures.Played);
        PlayMetafile(painter, drawing.MetaFile, QRectF(0, 0, TNetwork::SheetWidth, TNetwork::SheetHeight));
    }
    {
        TQtCanvas canvas(&pictures.Direct);
        drawing.DrawNetworkOnCanvas(canvas, net, states, false, false, false, 0, false);
    }
    return pictures;
}

TFont FreeTextFont(TFontStyles style, int size)
{
    TFont font;
    font.Name = "Arial";
    font.Size = size;
    font.Style = style;
    return font;
}

// Pixels that differ clearly between two pictures of the same size.
int Differing(const QImage &a, const QImage &b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 96 ? 1 : 0;
    return differing;
}

struct Glyph {
    QString Face;
    quint32 Id = 0;
    double X = 0;
    friend bool operator==(const Glyph &a, const Glyph &b) { return a.Face == b.Face && a.Id == b.Id; }
};

std::ostream &operator<<(std::ostream &out, const Glyph &g)
{
    return out << g.Face.toStdString() << ":" << g.Id;
}

// The glyphs of runs from left to right, blanks left out (a blank between
// two scripts may come from either face).
std::vector<Glyph> LeftToRight(const QList<QGlyphRun> &runs)
{
    std::vector<Glyph> glyphs;
    for (const QGlyphRun &run : runs) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> blanks = raw.glyphIndexesForString(QStringLiteral(" "));
        const QString face = raw.familyName() + " " + raw.styleName();
        for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i)
            if (blanks.isEmpty() || run.glyphIndexes()[i] != blanks[0])
                glyphs.push_back({face, run.glyphIndexes()[i], run.positions()[i].x()});
    }
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const Glyph &a, const Glyph &b) { return a.X < b.X; });
    return glyphs;
}

// Qt's own layout of the line, each letter in the face the font engine
// draws it from, the direction found from the text as a text box finds it.
QList<QGlyphRun> QtLayout(const TFont &font, const std::u16string &text)
{
    static std::map<std::string, QString> families;
    const auto qtFont = [&](const TFontFile &file) {
        auto found = families.find(file.Path);
        if (found == families.end()) {
            const int id = QFontDatabase::addApplicationFont(QString::fromStdString(file.Path));
            found = families.emplace(file.Path, QFontDatabase::applicationFontFamilies(id).value(0)).first;
        }
        QFont q(found->second);
        q.setStyleName(QRawFont(QString::fromStdString(file.Path), 20).styleName());
        q.setPixelSize(font.PixelHeight());
        return q;
    };
    const QString line = QString::fromStdU16String(text);
    QList<QTextLayout::FormatRange> formats;
    for (qsizetype i = 0; i < line.size(); ++i) {
        char32_t code = line[i].unicode();
        qsizetype units = 1;
        if (line[i].isHighSurrogate() && i + 1 < line.size()) {
            code = QChar::surrogateToUcs4(line[i], line[i + 1]);
            units = 2;
        }
        // Letters of one face in one range: Qt shapes each range apart.
        const QFont face = qtFont(FindFontFileForCharacter(font, code));
        if (!formats.isEmpty() && formats.back().format.font() == face) {
            formats.back().length += static_cast<int>(units);
        } else {
            QTextCharFormat format;
            format.setFont(face);
            formats.append({static_cast<int>(i), static_cast<int>(units), format});
        }
        i += units - 1;
    }
    QTextLayout layout(line, qtFont(FindFontFile(font)));
    QTextOption option;
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

const struct {
    const char *script;
    const char16_t *text;
    bool laidOut; // drawn laid out, not letter by letter
} kLines[] = {
    {"Latin", u"Main pump P-14 \u00e0 l'usine", false},
    {"Greek", u"\u0391\u03bd\u03c4\u03bb\u03af\u03b1 \u03bd\u03b5\u03c1\u03bf\u03cd", false},
    {"Cyrillic", u"\u041d\u0430\u0441\u043e\u0441 \u0432\u043e\u0434\u044b", false},
    {"CJK", u"\u6cf5\u7ad9\u6c34\u7bb1", false},
    {"Hebrew", u"\u05de\u05e9\u05d0\u05d1\u05ea \u05de\u05d9\u05dd \u05e8\u05d0\u05e9\u05d9\u05ea", true},
    {"Arabic", u"\u0645\u0636\u062e\u0629 \u0627\u0644\u0645\u064a\u0627\u0647 \u0627\u0644\u0631\u0626\u064a\u0633\u064a\u0629", true},
    {"Latin then Arabic", u"Pump \u0645\u0636\u062e\u0629 3 A", true},
    {"Arabic then Latin", u"\u0645\u0636\u062e\u0629 Pump 12 \u0627\u0644\u0645\u064a\u0627\u0647", true},
    {"Hebrew then Latin", u"\u05de\u05d9\u05dd P-7 \u05e8\u05d0\u05e9\u05d9\u05ea", true},
    {"Latin then Hebrew", u"Tank \u05de\u05d9\u05dd (2)", true},
};

const struct {
    const char *name;
    TFontStyles style;
} kStyles[] = {{"Regular", {}},
               {"Bold", {TFontStyle::fsBold}},
               {"Italic", {TFontStyle::fsItalic}},
               {"Bold Italic", {TFontStyle::fsBold, TFontStyle::fsItalic}}};

// Every line in every style reads as Qt lays it out: the same glyphs of the
// same faces in the same order from left to right, right-to-left runs
// turned and joined; and the drawing, played or painted directly, at any
// size or angle, shows exactly those glyphs.
TEST(FreeTextImage, EveryLineReadsInTheOrderOfItsLayout)
{
    for (const auto &line : kLines) {
        const std::u16string text = line.text;
        EXPECT_EQ(IsLaidOutText(text), line.laidOut) << line.script;
        for (const auto &style : kStyles) {
            SCOPED_TRACE(std::string(line.script) + " in " + style.name);
            const TFont font = FreeTextFont(style.style, 16);
            const TLaidOutText laid = LayOutText(font, text, 0);
            const QList<QGlyphRun> ours(laid.Runs.begin(), laid.Runs.end());
            const std::vector<Glyph> drawn = LeftToRight(ours);
            const std::vector<Glyph> expected = LeftToRight(QtLayout(font, text));
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(drawn, expected);
        }
    }
    // The drawing shows the laid-out glyphs, whatever its size and angle.
    const struct {
        int size, angle;
    } placements[] = {{16, 0}, {10, 0}, {28, 0}, {16, 90}, {16, 35}};
    for (const auto &line : kLines) {
        if (!line.laidOut)
            continue;
        for (const auto &style : kStyles)
            for (const auto &placement : placements) {
                SCOPED_TRACE(std::string(line.script) + " in " + style.name + " at " + std::to_string(placement.size) +
                             " points, " + std::to_string(placement.angle) + " degrees");
                const TFont font = FreeTextFont(style.style, placement.size);
                QImage expected = WhiteImage(900, 600);
                {
                    QPainter painter(&expected);
                    painter.translate(300, 300);
                    painter.rotate(-placement.angle);
                    painter.setPen(Qt::black);
                    for (const QGlyphRun &run : LayOutText(font, line.text, MeasureFont(font).Ascent).Runs)
                        painter.drawGlyphRun(QPointF(0, 0), run);
                }
                const int ink = Ink(expected);
                ASSERT_GT(ink, 20);
                const Pictures pictures = PaintFreeText(Utf16ToUtf8(line.text), style.style, placement.size,
                                                        placement.angle);
                EXPECT_LE(Differing(pictures.Direct, expected), ink / 50);
                EXPECT_LE(Differing(pictures.Played, expected), ink / 50);
            }
    }
}

// A free text of an Arabic and a Hebrew line, slanted, on a window at 200 %:
// each line is drawn laid out, the second a line's height below the first.
TEST(FreeTextImage, TwoRightToLeftLinesShowLaidOutOnAWindowAtTwiceTheSize)
{
    const std::u16string lines[] = {kLines[5].text, kLines[4].text};
    const TFontStyles italic{TFontStyle::fsItalic};
    TNetwork net;
    net.AddFreeText(Utf16ToUtf8(lines[0] + u"\r\n" + lines[1]), 100, 100, clBlack, 12, italic);
    TNetworkStates states;
    TMetaFileDrawing drawing(TNetwork::SheetWidth, TNetwork::SheetHeight);
    drawing.DrawMetaFileFromNetwork(net, states, false, false, false, 0, false);
    QImage played = WhiteImage(900, 500);
    {
        QPainter painter(&played);
        PlayMetafile(painter, drawing.MetaFile, QRectF(0, 0, 2.0 * TNetwork::SheetWidth, 2.0 * TNetwork::SheetHeight));
    }
    const TFont font = FreeTextFont(italic, 12);
    const int lineHeight = MeasureText(font, std::u16string_view(u"A")).Extent.cy;
    QImage expected = WhiteImage(900, 500);
    {
        QPainter painter(&expected);
        painter.scale(2, 2);
        painter.setPen(Qt::black);
        for (int line = 0; line < 2; ++line)
            for (const QGlyphRun &run : LayOutText(font, lines[line], MeasureFont(font).Ascent).Runs)
                painter.drawGlyphRun(QPointF(100, 100 + line * lineHeight), run);
    }
    const int ink = Ink(expected);
    ASSERT_GT(ink, 500);
    EXPECT_LE(Differing(played, expected), ink / 50);
}

// Arabic is drawn in its joined forms: most letters of a line of words take
// another glyph than the letter has standing alone.
TEST(FreeTextImage, ArabicLettersAreDrawnJoined)
{
    const std::u16string text = kLines[5].text;
    for (const auto &style : kStyles) {
        SCOPED_TRACE(style.name);
        const TLaidOutText laid = LayOutText(FreeTextFont(style.style, 16), text, 0);
        ASSERT_EQ(laid.Runs.size(), 1u);
        const QRawFont raw = laid.Runs[0].rawFont();
        const QList<quint32> alone = raw.glyphIndexesForString(QString::fromStdU16String(text));
        ASSERT_FALSE(alone.contains(0u));
        const std::set<quint32> aloneForms(alone.begin(), alone.end());
        int joined = 0;
        for (quint32 id : laid.Runs[0].glyphIndexes())
            joined += aloneForms.count(id) == 0 ? 1 : 0;
        // Eighteen letters in three words: only a word's first alef and the
        // like stand alone.
        EXPECT_GE(joined, 12);
    }
}

} // namespace
} // namespace tessaran
