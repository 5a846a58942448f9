#include <random>

#include <gtest/gtest.h>

#include "Recording_Engine.h"
#include "docexport/Text_Utils.h"

namespace tessaran {
namespace {

using Engine = RecordingEngine<>;

TFont Font(int size = 10)
{
    TFont font;
    font.Size = size;
    return font;
}

int Width(const WideString &text, const TFont &font = Font()) { return GetTextSize(text, font).cx; }

TEST(TextUtils, SmallRoutines)
{
    EXPECT_EQ(ReverseString(u"abc"), u"cba");
    EXPECT_EQ(StripTrailingCRLF(std::string("ab\r\n")), "ab");
    EXPECT_EQ(StripTrailingCRLF(std::string("ab\n")), "ab\n");
    EXPECT_EQ(StripTrailingCRLF(std::string("\n")), "\n");
    const struct {
        const char16_t *text;
        int end;
    } paths[] = {
        {u"open c:\\dir\\file.txt now", 21},
        {u"open c:\\dir\\file now", 0},
        {u"c:\\dir\\file.txt", 16},
        {u"no path.txt here", 0},
        {u"c:\\a\\b.c|d", 9},
    };
    for (const auto &c : paths)
        EXPECT_EQ(FindFilePathEnd(c.text), c.end) << Utf16ToUtf8(c.text);
}

TEST(TextUtils, JustifyLineSendsTheRemainderToTheEnd)
{
    const TFont font = Font();
    const int blank = Width(u" ");
    // Room for five extra blanks over two gaps: 2 then 3.
    EXPECT_EQ(JustifyLine(u"aa bb cc", font, Width(u"aa bb cc") + 5 * blank + blank / 2), u"aa   bb    cc");
    // A single word is spaced letter by letter.
    EXPECT_EQ(JustifyLine(u"abc", font, Width(u"abc") + 4 * blank), u"a  b  c");
    EXPECT_EQ(JustifyLine(u"aa bb", font, Width(u"aa bb") - 3 * blank), u"aa bb");
    EXPECT_EQ(JustifyLine(u"", font, 100), u"");
    // A line that ends in a line break keeps the break whole at its end.
    EXPECT_EQ(JustifyLine(u"abc\r\n", font, Width(u"abc") + 4 * blank), u"a  b  c\r\n");
    EXPECT_EQ(JustifyLine(u"aa bb cc\r\n", font, Width(u"aa bb cc") + 5 * blank + blank / 2),
              u"aa   bb    cc\r\n");
    EXPECT_EQ(JustifyLine(u"\r\n", font, 100), u"\r\n");
}

TEST(TextUtils, HyperlinksInText)
{
    const struct {
        const char16_t *text;
        int start; // 0: none found
        const char16_t *link;
    } cases[] = {
        {u"Write to john.doe@mail.example.com today", 10, u"john.doe@mail.example.com"},
        // The punctuation that ends a sentence ends the address.
        {u"See www.example.com.", 5, u"www.example.com"},
        {u"See www.example.com/a/b; then", 5, u"www.example.com/a/b"},
        {u"Is it http://x.org/?", 7, u"http://x.org/"},
        {u"At ftp://x.org/f.zip: get it", 4, u"ftp://x.org/f.zip"},
        // A "+" tag is part of the mailbox.
        {u"Mail first.last+tag@sub.domain.co.uk.", 6, u"first.last+tag@sub.domain.co.uk"},
        {u"Open C:\\Data\\net.trz now", 6, u"C:\\Data\\net.trz"},
        // A drive path ends with its own file name, not that of a path after
        // it; its folders may hold blanks and dots.
        {u"Open C:\\dir\\file.txt and C:\\x.y", 6, u"C:\\dir\\file.txt"},
        {u"Open C:\\dir and D:\\x.y", 17, u"D:\\x.y"},
        {u"Run C:\\Program Files\\v1.2\\run.exe now", 5, u"C:\\Program Files\\v1.2\\run.exe"},
        {u"Ask me@home and www", 0, u""},
        {u"Nothing to see", 0, u""},
        {u"Go to https://x.org/a?b=1 (soon)", 7, u"https://x.org/a?b=1"},
        // Only whole addresses: a local part, "@", a domain of named labels.
        {u"0.0 bar.g@ 3.0m", 0, u""},
        {u"70.8% @ 1450 rpm", 0, u""},
        {u"Tank T1@3.0m full", 0, u""},
        {u"@example.com", 0, u""},
        {u"a@b. and x@.org and y@z..org", 0, u""},
        {u"0.0 bar.g@ 3.0m then ops@plant.example.com.", 22, u"ops@plant.example.com"},
        {u"http:// and www. alone", 0, u""},
        {u"Visit HTTPS://Example.org/x", 7, u"HTTPS://Example.org/x"},
        {u"www.name@host.org", 1, u"www.name@host.org"},
        // A home, a place on the page and brackets opened inside belong to
        // the address; a bracket it did not open does not, and one it leaves
        // open is as any other character.
        {u"See https://ex.org/~user/p#frag.", 5, u"https://ex.org/~user/p#frag"},
        {u"(see https://en.example.org/wiki/Pump_(device)).", 6, u"https://en.example.org/wiki/Pump_(device)"},
        {u"Open https://ex.org/f(x now", 6, u"https://ex.org/f(x"},
        {u"Open https://ex.org/f( now", 6, u"https://ex.org/f"},
        {u"Open https://ex.org/a(b/c) now", 6, u"https://ex.org/a(b/c"},
        // A mailbox is all of its local part, or no link at all; a quote
        // mark around the address is the sentence's.
        {u"Mail j.o'brien@acme-pumps.com now", 6, u"j.o'brien@acme-pumps.com"},
        {u"To 'ops@plant.org'.", 5, u"ops@plant.org"},
        // The letters of every script belong to a mailbox and a domain, as do
        // those written straight after it with no blank; a dot first, last
        // or twice in the local part leaves no address.
        {u"\u00E9ric.j@ex.org", 1, u"\u00E9ric.j@ex.org"},
        {u"ops@ex.org\u00E9t\u00E9", 1, u"ops@ex.org\u00E9t\u00E9"},
        {u"\u8BF7\u8054\u7CFBops@ex.org\u3002", 1, u"\u8BF7\u8054\u7CFBops@ex.org"},
        {u"Mail j..o@ex.org or .j@ex.org or j.@ex.org", 0, u""},
        {u"Mail mailto:ops@ex.org.", 6, u"mailto:ops@ex.org"},
        // A user part hides the host a web address opens: no link, and no
        // mailbox inside it.
        {u"See http://ops@ex.org/x", 0, u""},
        {u"See http://ops:pw@ex.org/x", 0, u""},
        // Sub-delimiters belong to a path; a closing "!" or quote does not.
        {u"See https://ex.org/a!b!", 5, u"https://ex.org/a!b"},
        {u"See 'https://ex.org/it's'", 6, u"https://ex.org/it's"},
        // Letters of any script belong to a host or a path; punctuation of
        // any script ends the address as ASCII punctuation does.
        {u"See https://ex.org/Pumpe_f\u00FCr_Wasser now", 5, u"https://ex.org/Pumpe_f\u00FCr_Wasser"},
        {u"See https://m\u00FCnchen.example/x.", 5, u"https://m\u00FCnchen.example/x"},
        {u"See https://ex.org/\u6CF5/a\u3002", 5, u"https://ex.org/\u6CF5/a"},
        {u"\u00BBhttps://ex.org/\u03B1\u00AB", 2, u"https://ex.org/\u03B1"},
        {u"https://ex.org/\u0645\u0636\u062E\u0629\u060C next", 1, u"https://ex.org/\u0645\u0636\u062E\u0629"},
        {u"www.\u00FCber.example\u201D", 1, u"www.\u00FCber.example"},
        // Symbols and other scripts' full stops inside a host are the host's.
        // A host the mapping refuses, or one the text goes on from as a word,
        // is no address: a shorter host would open another site. Letters
        // written straight after an address with no blank are the address's.
        {u"See https://i\u2764.ws/x now", 0, u""},
        // A host whose mapping holds a delimiter or "_" is refused (the STD3
        // rules): a full-width "@" would open evil.example.
        {u"See https://ex.org\uFF20evil.example/x now", 0, u""},
        {u"Mail ops@ex.org\uFF20evil.example now", 0, u""},
        {u"See https://my_host.example/x now", 0, u""},
        {u"Since https://ex.org\u00A92024 now", 0, u""},
        {u"See https://ex.org$x now", 0, u""},
        {u"See https://pump\u2122.example/x", 5, u"https://pump\u2122.example/x"},
        {u"See https://ex.org\u2764\u3002", 0, u""},
        {u"See https://ex\u3002org/x", 5, u"https://ex\u3002org/x"},
        {u"See https://ex.org:8080/x.", 5, u"https://ex.org:8080/x"},
        {u"See https://ex.org./x and https://ex.org.", 5, u"https://ex.org./x"},
        {u"See http://.ex.org/x or http://ex..org/x", 0, u""},
        {u"\u8A73\u7D30\u306Fhttps://ex.jp/info\u3092\u3054\u89A7", 4, u"https://ex.jp/info\u3092\u3054\u89A7"},
        // Braces and bars around an address are the sentence's, as quotes are;
        // one left open belongs to the mailbox.
        {u"Mail {ops@plant.org} now", 7, u"ops@plant.org"},
        {u"Mail |m14@ex.org| now", 7, u"m14@ex.org"},
        {u"Mail '{ops@plant.org}'.", 8, u"ops@plant.org"},
        {u"Mail {ops@plant.org now", 6, u"{ops@plant.org"},
        {u"Mail |m14@ex.org now", 6, u"|m14@ex.org"},
        {u"Mail {ops|@ex.org}", 7, u"ops|@ex.org"},
    };
    for (const auto &c : cases) {
        int start = 0;
        WideString link = u"old";
        FindNextHyperlink(c.text, start, link);
        EXPECT_EQ(start, c.start) << Utf16ToUtf8(c.text);
        EXPECT_EQ(link, c.link) << Utf16ToUtf8(c.text);
    }
}

// What a link's target becomes: a host in another script in its ASCII form,
// every other character beyond ASCII percent-encoded as UTF-8, or no
// target at all when the address cannot be written whole.
TEST(TextUtils, AddressesBeyondAsciiAreWrittenWholeAsUris)
{
    const struct {
        const char16_t *address;
        TdeLinkKind kind;
        const char *uri;
    } cases[] = {
        {u"https://ex.org/Pumpe_f\u00FCr_Wasser", TdeLinkKind::lkWeb, "https://ex.org/Pumpe_f%C3%BCr_Wasser"},
        {u"https://m\u00FCnchen.example/x", TdeLinkKind::lkWeb, "https://xn--mnchen-3ya.example/x"},
        {u"https://M\u00DCNCHEN.example/x", TdeLinkKind::lkWeb, "https://xn--mnchen-3ya.example/x"},
        {u"https://ex.org/\u6CF5/a", TdeLinkKind::lkWeb, "https://ex.org/%E6%B3%B5/a"},
        // A host the IDNA rules refuse is no address to open.
        {u"https://i\u2764.ws/x", TdeLinkKind::lkWeb, ""},
        // So is one whose mapping holds a delimiter: "a/c", "@".
        {u"https://ex\u2100.org/x", TdeLinkKind::lkWeb, ""},
        {u"https://ex.org\uFF20evil.example/x", TdeLinkKind::lkWeb, ""},
        {u"ops@ex.org\uFF20evil.example", TdeLinkKind::lkMail, ""},
        {u"https://a_\u00FC.example/x", TdeLinkKind::lkWeb, ""},
        {u"www.b\u00FCcher.example:8080/\u00E4?q=\u00F6#\u00FC", TdeLinkKind::lkWeb,
         "www.xn--bcher-kva.example:8080/%C3%A4?q=%C3%B6#%C3%BC"},
        {u"https://ex.org/\U0001F4A7", TdeLinkKind::lkWeb, "https://ex.org/%F0%9F%92%A7"},
        {u"https://ex.org/a\xD800" u"b", TdeLinkKind::lkWeb, ""},
        {u"https://ex.org/plain", TdeLinkKind::lkWeb, "https://ex.org/plain"},
        {u"{ops@plant.org", TdeLinkKind::lkMail, "%7Bops@plant.org"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LinkAddressForURI(c.address, c.kind), c.uri) << Utf16ToUtf8(c.address);
    // A host label longer in its ASCII form than a label may be.
    EXPECT_EQ(LinkAddressForURI(u"https://" + WideString(60, u'\u00FC') + u".example/x", TdeLinkKind::lkWeb), "");
}

TEST(TextUtils, EveryWholeLinkOfATextInOrder)
{
    const WideString text =
        u"70.8% @ 1450 rpm, ops@plant.example.com, http://x.org/a@b and C:\\d\\e.txt or D:\\f.g";
    const std::vector<TdeTextLink> links = FindHyperlinks(text);
    std::vector<std::pair<WideString, TdeLinkKind>> found;
    for (const TdeTextLink &link : links)
        found.emplace_back(text.substr(static_cast<std::size_t>(link.Start), static_cast<std::size_t>(link.Length)),
                           link.Kind);
    EXPECT_EQ(found, (std::vector<std::pair<WideString, TdeLinkKind>>{
                         {u"ops@plant.example.com", TdeLinkKind::lkMail},
                         {u"http://x.org/a@b", TdeLinkKind::lkWeb},
                         {u"C:\\d\\e.txt", TdeLinkKind::lkPath},
                         {u"D:\\f.g", TdeLinkKind::lkPath},
                     }));
}

// A drive path ends with its own file name whatever follows it on the
// line: another path (UNC or relative), an address or a tab; the address
// between is a link of its own.
TEST(TextUtils, DrivePathsEndWithTheirOwnFileName)
{
    using Found = std::vector<std::pair<WideString, TdeLinkKind>>;
    const struct {
        const char16_t *text;
        Found links;
    } cases[] = {
        {u"Files C:\\docs\\a.doc www.example.com \\\\srv\\share\\c.doc",
         {{u"C:\\docs\\a.doc", TdeLinkKind::lkPath}, {u"www.example.com", TdeLinkKind::lkWeb}}},
        {u"Files C:\\docs\\a.doc info@example.com sub\\c.doc",
         {{u"C:\\docs\\a.doc", TdeLinkKind::lkPath}, {u"info@example.com", TdeLinkKind::lkMail}}},
        {u"Files C:\\docs\\a.doc\thttps://ex.org/x",
         {{u"C:\\docs\\a.doc", TdeLinkKind::lkPath}, {u"https://ex.org/x", TdeLinkKind::lkWeb}}},
        // A path whose last name has no dot is no path; the tab ends it.
        {u"Files C:\\docs\\report\twww.example.com/p sub\\c.doc", {{u"www.example.com/p", TdeLinkKind::lkWeb}}},
        // Blanks inside folder and file names, dots inside folder names.
        {u"C:\\My Documents\\pump data.xls", {{u"C:\\My Documents\\pump data.xls", TdeLinkKind::lkPath}}},
        {u"C:\\v1.2\\a.doc now", {{u"C:\\v1.2\\a.doc", TdeLinkKind::lkPath}}},
        {u"C:\\d\\e.txt or D:\\f.g", {{u"C:\\d\\e.txt", TdeLinkKind::lkPath}, {u"D:\\f.g", TdeLinkKind::lkPath}}},
    };
    for (const auto &c : cases) {
        Found found;
        for (const TdeTextLink &link : FindHyperlinks(c.text))
            found.emplace_back(WideString(c.text).substr(static_cast<std::size_t>(link.Start),
                                                         static_cast<std::size_t>(link.Length)),
                               link.Kind);
        EXPECT_EQ(found, c.links) << Utf16ToUtf8(c.text);
    }
}

TEST(TextMeasure, ExtentsOfEmptyAndWideTexts)
{
    Engine engine;
    const TFont font = Font();
    const TSize blank = engine.GetTextExtent(u" ", font);
    EXPECT_EQ(engine.GetTextExtent(u"", font).cx, 1);
    EXPECT_EQ(engine.GetTextExtent(u"", font).cy, blank.cy);
    EXPECT_EQ(engine.GetAnsiTextExtent("", font).cx, 1);
    EXPECT_EQ(engine.GetTextExtent(u"ab\r\n", font).cx, engine.GetTextExtent(u"ab", font).cx);
    // Greek measures as Greek, not as question marks.
    EXPECT_NE(engine.GetTextExtent(u"\u03A9\u03A9\u03A9\u03A9", font).cx, engine.GetTextExtent(u"????", font).cx);
    EXPECT_EQ(engine.GetAnsiTextExtent("\x80", font).cx, engine.GetTextExtent(u"\u20AC", font).cx);

    engine.Font().Size = 10;
    EXPECT_EQ(engine.TextWidth(u""), 0);
    EXPECT_DOUBLE_EQ(engine.TextHeight(u""), blank.cy / 96.0);
    EXPECT_DOUBLE_EQ(engine.TextWidth(u"abc"), engine.GetTextExtent(u"abc", font).cx / 96.0);
}

// Words of random length, blanks and hard breaks.
WideString RandomText(std::mt19937 &random)
{
    static const char16_t letters[] = u"abcdefghijklmnopqrstuvwxyzMW\u03B1\u03A9\u00E9";
    std::uniform_int_distribution<int> words(1, 40), length(1, 14), letter(0, 30), kind(0, 9);
    WideString text;
    const int n = words(random);
    for (int w = 0; w < n; ++w) {
        const int l = length(random) * (kind(random) == 0 ? 4 : 1);
        for (int i = 0; i < l; ++i)
            text += letters[letter(random)];
        if (w + 1 < n)
            text += kind(random) == 1 ? u"\r\n" : u" ";
    }
    return text;
}

TEST(WordWrap, RandomTextsFitAndJoinBack)
{
    Engine engine;
    const TFont font = Font(9);
    std::mt19937 random(20261210);
    std::uniform_int_distribution<int> widths(6, 300);
    for (int round = 0; round < 300; ++round) {
        const WideString text = RandomText(random);
        const double width = widths(random);
        TWideStrings lines;
        EXPECT_EQ(engine.SplitWideTextToWidth(text, lines, font, false, width, width), static_cast<int>(width));
        WideString joined;
        int hardBreaks = 0;
        for (int i = 0; i < lines.Count(); ++i) {
            // Only a character wider than the whole line may stand alone beyond it.
            if (StripTrailingCRLF(lines[i]).size() > 1) {
                EXPECT_LE(engine.GetTextExtent(lines[i], font).cx, width) << Utf16ToUtf8(lines[i]);
            }
            joined += lines[i];
            hardBreaks += lines[i].ends_with(u"\r\n") ? 1 : 0;
        }
        ASSERT_EQ(joined, text) << "width " << width;
        int pairs = 0;
        for (std::size_t p = text.find(u"\r\n"); p != WideString::npos; p = text.find(u"\r\n", p + 2))
            ++pairs;
        EXPECT_EQ(hardBreaks, pairs);
    }
}

TEST(WordWrap, HardBreaksLongWordsAndContinuation)
{
    Engine engine;
    const TFont font = Font();
    const double wide = 1000;
    std::vector<WideString> lines;
    // The line after a hard break has the whole width, whatever FirstWidth says.
    engine.SplitTextToWidth(u"first line\r\nsecond line", lines, font, false, Width(u"first ", font), wide);
    EXPECT_EQ(lines, (std::vector<WideString>{u"first ", u"line\r\n", u"second line"}));

    lines.clear();
    engine.SplitTextToWidth(u"ends in a break\r\n", lines, font, false, wide, wide);
    EXPECT_EQ(lines, (std::vector<WideString>{u"ends in a break\r\n"}));

    // New text continues the last line.
    lines = {u"start "};
    engine.SplitTextToWidth(u"more", lines, font, false, wide, wide);
    EXPECT_EQ(lines, (std::vector<WideString>{u"start more"}));

    // A word longer than the line is cut into pieces that fit.
    lines.clear();
    const double narrow = Width(u"MMMM", font);
    engine.SplitTextToWidth(u"MMMMMMMMMM ok", lines, font, false, narrow, narrow);
    EXPECT_EQ(lines, (std::vector<WideString>{u"MMMM", u"MMMM", u"MM ok"}));

    // A character wider than the line gets a line of its own and the text goes on.
    lines.clear();
    engine.SplitTextToWidth(u"MMM i", lines, font, false, 2, 2);
    ASSERT_GE(lines.size(), 3u);
    WideString joined;
    for (const auto &line : lines)
        joined += line;
    EXPECT_EQ(joined, u"MMM i");

    // Single-line mode: the text and a blank plus twice the pen width.
    engine.Pen().Width = 3;
    EXPECT_EQ(engine.SplitTextToWidth(u"abc", lines, font, true, 1, 1), Width(u"abc ", font) + 6);
    EXPECT_EQ(lines, (std::vector<WideString>{u"abc"}));
    // No width: the list is left alone.
    engine.SplitTextToWidth(u"x y", lines, font, false, 0, 0);
    EXPECT_EQ(lines, (std::vector<WideString>{u"abc"}));
}

// Scripts written without blanks break where Unicode's line-breaking rules
// allow: between ideographs but never before a closing full stop, between
// Thai words, and from Latin into Chinese; a Latin word keeps its hyphen and
// slash, and a word cut for want of room keeps its letters' marks.
TEST(WordWrap, ScriptsWithoutBlanksBreakWhereUnicodeAllows)
{
    Engine engine;
    const TFont font = Font(12);
    const struct {
        const char16_t *text;
        const char16_t *fits; // the widest text a line holds
        std::vector<WideString> lines;
    } cases[] = {
        {u"管网计算程序根据每条", u"管网计算", {u"管网计算", u"程序根据", u"每条"}},
        {u"管网计算。程序", u"管网计算", {u"管网计", u"算。程序"}},
        {u"ความดันของท่อ", u"ความดันขอ", {u"ความดัน", u"ของท่อ"}},
        {u"泵站Pump station", u"泵站Pum", {u"泵站", u"Pump ", u"station"}},
        {u"well-known pipe/network", u"well-known pip", {u"well-known ", u"pipe/network"}},
        // SARA AM stays with its consonant, also where that leaves the line.
        {u"คำนวณ", u"ค", {u"คำ", u"น", u"ว", u"ณ"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        const double width = Width(c.fits, font) + 1;
        std::vector<WideString> lines;
        engine.SplitTextToWidth(c.text, lines, font, false, width, width);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(Templates, ExpandsPagesDatesInformationAndVariables)
{
    Engine engine;
    engine.Preferences().SetProcessAfterEachPage(false);
    engine.BeginDoc();
    engine.NewPage();
    engine.NewPage();
    engine.SetWorkingPage(2);
    engine.DocInfo().SetAuthor(u"Ann");
    EXPECT_EQ(engine.ExpandTemplates(u"Page <%pg#%> of <%PGCNT%> by <%Author%>", true), u"Page 2 of 3 by Ann");
    EXPECT_EQ(engine.ExpandTemplates(u"Page <%Pg#%>", false), u"Page <%Pg#%>");

    TdeDateTimeFormats formats;
    formats.ShortDate = "%Y";
    formats.LongTime = "T";
    SetUserDateTimeFormats(formats);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(engine.ExpandTemplates(u"<%ShortDate%>|<%LongTime%>", false),
              Utf8ToUtf16(std::to_string(local.tm_year + 1900) + "|T"));
    SetUserDateTimeFormats(TdeDateTimeFormats{});

    std::vector<WideString> asked;
    engine.OnCalcVariables = [&](TdeCustomDocumentEngine *, const WideString &name, WideString &value) {
        asked.push_back(name);
        if (name == u"Name")
            value = u"Pump <%Unit%>";
        else if (name == u"Unit")
            value = u"P1";
        else if (name == u"Self")
            value = u"ab<%Self%>";
    };
    EXPECT_EQ(engine.ExpandTemplates(u"<%Name%>, <%Empty%>!<%%>", false), u"Pump P1, !<%%>");
    EXPECT_EQ(asked, (std::vector<WideString>{u"Name", u"Unit", u"Empty"}));
    // A value that holds its own variable ends.
    const WideString self = engine.ExpandTemplates(u"<%Self%>", false);
    EXPECT_TRUE(self.starts_with(u"ababab") && self.ends_with(u"<%Self%>")) << Utf16ToUtf8(self);

    engine.Preferences().SetCalculateVariables(false);
    EXPECT_EQ(engine.ExpandTemplates(u"<%Pg#%> <%Name%>", true), u"<%Pg#%> <%Name%>");
    engine.EndDoc();
}

TEST(TextLines, LinesThatFitTheBoxAndTheirPlaces)
{
    Engine engine;
    engine.BeginDoc();
    TdeTextItem item;
    item.Font.Assign(Font());
    item.X = 100;
    item.Y = 200;
    for (const char16_t *line : {u"one ", u"two ", u"three ", u"four ", u"five"})
        item.Lines.Add(line);
    const double h = engine.GetTextExtent(u"W", item.Font).cy;
    const struct {
        double lines;
        int shown;
    } heights[] = {{3.5, 4}, {2.5, 2}, {9, 5}, {0.4, 0}};
    for (const auto &c : heights) {
        engine.Log.clear();
        engine.RenderTextLines(item, TdeHAlignment::haLeft, TdeVAlignment::vaTop, 400, c.lines * h, TdeRect{});
        EXPECT_EQ(static_cast<int>(engine.Log.size()), c.shown) << c.lines;
    }
    // Bottom alignment with 2-pixel margins: the last line ends 2 pixels above the box bottom.
    engine.Log.clear();
    const double boxHeight = 10 * h;
    engine.RenderTextLines(item, TdeHAlignment::haLeft, TdeVAlignment::vaBottom, 400, boxHeight, TdeRect{2, 2, 2, 2});
    ASSERT_EQ(engine.Log.size(), 5u);
    EXPECT_EQ(engine.Log.back(), "text five@102," + FloatToPDFStr(200 + boxHeight - 2 - h));
    // Justified: every line but the last is widened.
    engine.Log.clear();
    engine.RenderTextLines(item, TdeHAlignment::haJustify, TdeVAlignment::vaTop, 400, 10 * h, TdeRect{});
    ASSERT_EQ(engine.Log.size(), 5u);
    EXPECT_NE(engine.Log[0].find("o  "), std::string::npos);
    EXPECT_EQ(engine.Log[4], "text five@100," + FloatToPDFStr(200 + 4 * h));
    engine.EndDoc();
}

TEST(TextLines, TransformTextReadsFromTheRight)
{
    Engine engine;
    EXPECT_EQ(engine.TransformText(u"\u05D0\u05D1 12"), u"12 \u05D1\u05D0");
    EXPECT_EQ(engine.TransformText(u"abc"), u"abc");
}

} // namespace
} // namespace tessaran
