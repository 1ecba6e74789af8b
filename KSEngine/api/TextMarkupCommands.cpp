/*
 * Scans one text with the engine's markup scanner and hands the spans out as a plain C array. The
 * scanner fills a temporary vector, whose records are copied field by field into an array that the
 * caller gives back through ReleaseTextMarkup.
 */
#include "api/TextMarkupCommands.h"

#include <vector>

#include "data/TextMarkup.h"

extern "C" {

MarkupSpanList ScanTextMarkup(const char* text)
{
    MarkupSpanList list = {nullptr, 0};
    if (text == nullptr || text[0] == '\0')
        return list;
    std::vector<KS::MarkupSpanRecord> records;
    KS::TextMarkup::Scan(text, records);
    if (records.empty())
        return list;
    // Made with new[] to match the delete[] in ReleaseTextMarkup, which also takes the null of an
    // empty list.
    list.spans = new MarkupSpanRecord[records.size()];
    list.count = int32_t(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const KS::MarkupSpanRecord& from = records[i];
        MarkupSpanRecord& to = list.spans[i];
        to.kind = int32_t(from.kind);
        to.start = from.start;
        to.end = from.end;
        to.color[0] = from.color.r;
        to.color[1] = from.color.g;
        to.color[2] = from.color.b;
        to.color[3] = from.color.a;
        to.size = from.size;
        to.hasColor = from.hasColor;
        to.bold = from.bold;
        to.italic = from.italic;
    }
    return list;
}

void ReleaseTextMarkup(MarkupSpanRecord* spans, int32_t count)
{
    (void)count;
    delete[] spans;
}

} // extern "C"
