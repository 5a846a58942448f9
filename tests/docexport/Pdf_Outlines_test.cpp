/*
 * Checks the outline writer through its output: each entry names its parent by list index, the
 * objects written to a memory stream are split out by number, and each body is compared byte for
 * byte. TwoPages maps page numbers to page objects and pixels to points, so every destination can
 * be worked out in advance.
 */
#include "docexport/Pdf_Outlines.h"

#include <gtest/gtest.h>

#include <map>

namespace tessaran {
namespace {

// The text of every object written, by number.
std::map<int, std::string> Objects(const TMemoryStream &out)
{
    std::string text(out.Bytes().begin(), out.Bytes().end());
    std::map<int, std::string> objects;
    std::size_t at = 0;
    // Each header " N 0 obj\r\n" is found, and N is read from the start of its line; the body runs
    // from after those 8 characters up to endobj, so it keeps its trailing \r\n.
    while ((at = text.find(" 0 obj\r\n", at)) != std::string::npos) {
        std::size_t start = text.rfind('\n', at);
        start = start == std::string::npos ? 0 : start + 1;
        int number = std::stoi(text.substr(start, at - start));
        std::size_t end = text.find("endobj", at);
        objects[number] = text.substr(at + 8, end - at - 8);
        at = end;
    }
    return objects;
}

// ParentNode is an index into the entry list, with -1 for a top-level item; Y of 96 pixels becomes
// 842 - 96 * 0.75 = 770 points.
TdeOutlineEntry Entry(const char16_t *title, int parent, int page, std::string url = "")
{
    TdeOutlineEntry e;
    e.Title = title;
    e.ParentNode = parent;
    e.PageNumber = page;
    e.Y = 96;
    e.URL = std::move(url);
    return e;
}

TdeOutlinePages TwoPages()
{
    TdeOutlinePages pages;
    // Pages 1 and 2 have objects 20 and 30; any other page gives 0, so page 9 has no object.
    pages.PageObject = [](int page) { return page == 1 ? 20 : page == 2 ? 30 : 0; };
    pages.PixelToPointX = [](Extended x) { return x * 0.75; };
    pages.PixelToPointY = [](int, Extended y) { return 842 - y * 0.75; };
    return pages;
}

TEST(PdfOutlines, TreeOfItemsWithCountsLinksAndDestinations)
{
    const std::vector<TdeOutlineEntry> entries = {
        Entry(u"A", -1, 1),        Entry(u"A1", 0, 2),  Entry(u"A1a", 1, 2), Entry(u"A1b", 1, 2),
        Entry(u"A2", 0, 1, " http://x.org "), Entry(u"B", -1, 9), Entry(u"C", -1, 1),
    };
    TMemoryStream out;
    TdePDFObjectWriter writer;
    writer.Begin(out);
    const int root = writer.NewObjectNumber();
    ASSERT_TRUE(HasOutlineRoot(entries));
    WriteOutlines(writer, root, entries, TwoPages());
    auto objects = Objects(out);
    // The outline dictionary is object 6 and A, B and C are 7 to 9; A1 and A2 are 10 and 11, and
    // A1a and A1b are 12 and 13.
    EXPECT_EQ(writer.LastObjNo(), 13);
    for (int n = 6; n <= 13; ++n)
        EXPECT_TRUE(writer.IsWritten(n)) << n;
    // Shown: A, B, C and A's children A1 and A2 (A1's own are closed).
    EXPECT_EQ(objects[6], "<<\r\n/First 7 0 R/Last 9 0 R/Count 5\r\n>>\r\n");
    EXPECT_EQ(objects[7], "<<\r\n/Title <FEFF0041>/Dest [20 0 R /XYZ 0.0000 770.0000 null]/Parent 6 0 R"
                          "/Next 8 0 R/First 10 0 R/Last 11 0 R/Count 2\r\n>>\r\n");
    // A page that was not written: no destination, still in the tree.
    EXPECT_EQ(objects[8], "<<\r\n/Title <FEFF0042>/Parent 6 0 R/Prev 7 0 R/Next 9 0 R\r\n>>\r\n");
    // A negative /Count marks A1 as closed over its two children, so they are not counted in A's 2
    // or the root's 5.
    EXPECT_EQ(objects[10], "<<\r\n/Title <FEFF00410031>/Dest [30 0 R /XYZ 0.0000 770.0000 null]/Parent 7 0 R"
                           "/Next 11 0 R/First 12 0 R/Last 13 0 R/Count -2\r\n>>\r\n");
    // A link opens its address and has no destination.
    EXPECT_EQ(objects[11], "<<\r\n/Title <FEFF00410032>/A <</S /URI /URI<687474703A2F2F782E6F7267> >>"
                           "/Parent 7 0 R/Prev 10 0 R\r\n>>\r\n");
}

TEST(PdfOutlines, TitlesAreUtf16Hexadecimal)
{
    // A title is FEFF followed by four upper-case hex digits for each UTF-16 unit.
    EXPECT_EQ(EncodeInfoString(u"A"), "FEFF0041");
    EXPECT_EQ(EncodeInfoString(u"\u00e9\u20ac"), "FEFF00E920AC");
    EXPECT_EQ(EncodeInfoString(u""), "FEFF");
}

TEST(PdfOutlines, NoTopLevelItemNoOutline)
{
    EXPECT_FALSE(HasOutlineRoot({}));
    // Parent index 3 lies past this one-entry list, so no entry is top-level.
    EXPECT_FALSE(HasOutlineRoot({Entry(u"orphan", 3, 1)}));
}

} // namespace
} // namespace tessaran
