/*
 * Writes a document outline as PDF outline item objects under a given root object. OutlineWriter
 * walks a flat list of entries linked by parent index, and numbers and writes each item with its
 * title, its destination or web action, and its /Parent, /Prev, /Next, /First and /Last
 * references. WriteOutlines starts at the first top-level entry, then writes the root with its
 * first and last top-level items and the count a reader shows. The text helpers encode as UTF-16BE
 * behind a byte order mark.
 */
#include "docexport/Pdf_Outlines.h"

#include <cmath>

#include "docexport/Doc_Utils.h"

namespace tessaran {

namespace {

const std::string CRLF = "\r\n";

// Strips blanks, tabs and line breaks from both ends; a text of only these gives an empty string.
std::string Trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

class OutlineWriter {
public:
    OutlineWriter(TdePDFObjectWriter &writer, const std::vector<TdeOutlineEntry> &entries,
                  const TdeOutlinePages &pages)
        : FWriter(writer), FEntries(entries), FPages(pages)
    {
    }

    // Gives the index of the first entry after index after whose ParentNode is parent, or -1 if
    // there is none; -1 as after scans from the start.
    int FirstWithParent(int parent, int after) const
    {
        for (int i = after + 1; i < static_cast<int>(FEntries.size()); ++i)
            if (FEntries[i].ParentNode == parent)
                return i;
        return -1;
    }

    // Numbers the item before its following siblings and its children and
    // writes it after them; count and last gather the siblings.
    int WriteItem(int i, int parent, int previous, int &count, int &last)
    {
        const TdeOutlineEntry &entry = FEntries[i];
        // The number is taken before the next sibling is written, so that sibling can name it as
        // /Prev.
        const int o = FWriter.NewObjectNumber();
        last = o;
        std::string body = "/Title " + FWriter.HexString(TextStringBytes(entry.Title), o);
        // A URL wins over a page destination; an entry whose page has no object gets neither.
        if (!entry.URL.empty()) {
            body += "/A <</S /URI /URI" + FWriter.HexString(Trimmed(entry.URL), o) + " >>";
        } else if (int pageObj = FPages.PageObject(entry.PageNumber); pageObj > 0) {
            // A position that is not a number keeps the page and leaves the
            // view where it is.
            auto position = [](Extended value) {
                return std::isfinite(value) ? FormatPDFNumber(value) : std::string("null");
            };
            body += "/Dest [" + TdePDFObjectWriter::ObjectReference(pageObj) + " /XYZ " +
                    position(FPages.PixelToPointX(entry.X)) + " " +
                    position(FPages.PixelToPointY(entry.PageNumber, entry.Y)) + " null]";
        }
        if (parent > 0)
            body += "/Parent " + TdePDFObjectWriter::ObjectReference(parent);
        if (previous > 0)
            body += "/Prev " + TdePDFObjectWriter::ObjectReference(previous);
        if (int sibling = FirstWithParent(entry.ParentNode, i); sibling >= 0) {
            // count enters at 1 for the chain's first item and each further sibling adds one, so
            // three siblings give 3.
            ++count;
            const int next = WriteItem(sibling, parent, o, count, last);
            body += "/Next " + TdePDFObjectWriter::ObjectReference(next);
        }
        // Children are found only when they come after their parent in the list.
        if (int child = FirstWithParent(i, i); child >= 0) {
            // Counts direct children only, not deeper levels; childLast ends as the object number
            // of the last child in the chain.
            int childCount = 1;
            int childLast = o;
            const int first = WriteItem(child, o, 0, childCount, childLast);
            body += "/First " + TdePDFObjectWriter::ObjectReference(first) + "/Last " +
                    TdePDFObjectWriter::ObjectReference(childLast);
            // Top-level items show their children; deeper ones are closed.
            body += (entry.ParentNode == -1 ? "/Count " : "/Count -") + std::to_string(childCount);
            if (entry.ParentNode == -1)
                FShownChildren += childCount;
        }
        FWriter.WriteObject(body + CRLF, o, true);
        return o;
    }

    // Children of top-level items written so far: shown, as their parents are open.
    int FShownChildren = 0;

private:
    TdePDFObjectWriter &FWriter;
    const std::vector<TdeOutlineEntry> &FEntries;
    const TdeOutlinePages &FPages;
};

} // namespace

std::string EncodeInfoString(const WideString &text) { return "FEFF" + WideStrToHex(text); }

// Each UTF-16 code unit goes high byte first after the FE FF mark, so "A" gives FE FF 00 41.
std::string TextStringBytes(const WideString &text)
{
    std::string bytes = "\xFE\xFF";
    for (char16_t c : text) {
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
    }
    return bytes;
}

bool HasOutlineRoot(const std::vector<TdeOutlineEntry> &entries)
{
    for (const TdeOutlineEntry &entry : entries)
        if (entry.ParentNode == -1)
            return true;
    return false;
}

void WriteOutlines(TdePDFObjectWriter &writer, int rootObjNo, const std::vector<TdeOutlineEntry> &entries,
                   const TdeOutlinePages &pages)
{
    OutlineWriter outline(writer, entries, pages);
    // With no top-level entry nothing is written, not even the root object.
    const int top = outline.FirstWithParent(-1, -1);
    if (top < 0)
        return;
    int count = 1;
    // WriteItem overwrites this with the first item's number at once; after the call it holds the
    // last top-level item's number.
    int last = rootObjNo;
    const int first = outline.WriteItem(top, rootObjNo, 0, count, last);
    // The root counts every item a reader shows: the top-level items and
    // the children of those, which are open.
    writer.WriteObject("/First " + TdePDFObjectWriter::ObjectReference(first) + "/Last " +
                           TdePDFObjectWriter::ObjectReference(last) + "/Count " +
                           std::to_string(count + outline.FShownChildren) + CRLF,
                       rootObjNo, true);
}

} // namespace tessaran
