// Free texts on the screen's drawing show their letters in every style, also
// in a script that no slanted face has (Arabic): the recording played back
// as the window shows it, and the same render painted directly.

#include "drawing/MetaFileDrawing_Class.h"
#include "drawing_qt/Reference_Image.h"
#include "network/Network_Class.h"
#include "network/Network_States.h"
#include "platform/qt/Qt_Canvas.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
} // namespace tessaran
