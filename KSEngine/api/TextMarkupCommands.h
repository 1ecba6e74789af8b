#ifndef KESTRINE_TEXT_MARKUP_COMMANDS_H
#define KESTRINE_TEXT_MARKUP_COMMANDS_H

/*
 * The engine's markup scanner for the editor's text fields: the spans of a
 * text in text order. Plain C; the conventions are CommandConventions.h's.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* kind: 0 text, 1 reference, 2 variable, 3 pause, 4 clear, 5 wait. The
 * offsets delimit the span's bytes of the scanned text. */
typedef struct MarkupSpanRecord {
    int32_t kind;
    int32_t start;
    int32_t end;
    float color[4]; /* red, green, blue, alpha */
    float size;     /* the size factor; 1 for normal text */
    uint8_t hasColor;
    uint8_t bold;
    uint8_t italic;
} MarkupSpanRecord;

typedef struct MarkupSpanList {
    MarkupSpanRecord* spans; /* one array; null when count is 0 */
    int32_t count;
} MarkupSpanList;

/* Null or empty text, or a text without spans, gives {null, 0}. */
MarkupSpanList ScanTextMarkup(const char* text);
/* Frees an array ScanTextMarkup returned; the count is not used. */
void ReleaseTextMarkup(MarkupSpanRecord* spans, int32_t count);

#ifdef __cplusplus
}
#endif

#endif
