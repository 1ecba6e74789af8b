/*
 * Packs a flipbook frame into control words and pixels, and unpacks such a stream over the frame
 * before it. EncodeRLE turns the bytes into words, has one RowEncoder append each row in turn to a
 * shared list, then stores that list as bytes. A row is cut into skips, runs and literals that
 * together cover its pixels exactly, which matters because DecodeRLE keeps a single pixel index
 * across the whole frame and gives the end-of-row word no meaning.
 */
#include "assets/RLECodec.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "assets/PixelComparison.h"
#include "core/ByteOrder.h"

namespace KS {

namespace {

// Encodes one row into the word list; the encoder's state lives only per row.
class RowEncoder {
public:
    RowEncoder(std::vector<uint32_t>& words, float tolerance) : mWords(words), mTolerance(tolerance) {}

    // One pass over the row, in which the pixels from first up to c are still owed to the stream.
    // With no previous frame, the row A A A A A B becomes a run of 5 with A, a literal of 1 with B
    // and an end-of-row word.
    void Encode(const uint32_t* row, const uint32_t* previous, size_t width)
    {
        mRow = row;
        size_t first = 0;     // f: the first pixel not yet written
        ptrdiff_t run = -1;   // g: where a run of similar pixels began, -1 for none
        uint32_t before = 0;  // d: the pixel before the current one
        size_t c = 0;
        while (c < width) {
            const uint32_t here = row[c];
            const bool last = c + 1 == width;
            size_t skip = 0;
            if (previous != nullptr && Alike(here, previous[c])) {
                size_t j = c;
                while (j < width && Alike(row[j], previous[j])) {
                    ++j;
                }
                // A match shorter than kMinSpan counts as none, and c then moves on by just one
                // pixel.
                skip = j - c >= RLECodec::kMinSpan ? j - c : 0;
            }
            bool runEnded = false;
            if (c >= 1 && skip == 0) {
                // Each pixel is compared with its left neighbour, not with the run's start, so
                // under a tolerance a slow gradient can form one run.
                const bool similar = Alike(before, here);
                if (similar && run < 0) {
                    run = ptrdiff_t(c) - 1;
                } else if (!similar && run >= 0) {
                    if (c - size_t(run) >= RLECodec::kMinSpan) {
                        runEnded = true;
                    } else {
                        run = -1;
                    }
                }
            }
            if (skip > 0 || runEnded || last) {
                // The pixel at c is not counted yet, so four alike pixels closing a row stay
                // literal (c - run is 3), while five become a run.
                if (run >= 0 && c - size_t(run) >= RLECodec::kMinSpan) {
                    Literal(first, size_t(run));
                    size_t count = c - size_t(run);
                    if (last && skip == 0 && !runEnded) {
                        ++count;  // the run takes in the last pixel
                    }
                    mWords.push_back(RLECodec::kRun | uint32_t(count));
                    mWords.push_back(before);
                    first = size_t(run) + count;
                }
                run = -1;
                if (skip > 0) {
                    Literal(first, c);
                    mWords.push_back(RLECodec::kSkip | uint32_t(skip));
                    first = c + skip;
                    // A single pixel left over would be passed by c = first + 1 and never written,
                    // so it goes out here. A skip that reaches the end of the row is followed by
                    // no end-of-row word.
                    if (first + 1 == width) {
                        Literal(first, width);
                        mWords.push_back(RLECodec::kEndOfRow);
                    }
                    if (first < width) {
                        // This pixel ended the skip, so it is known to differ from the previous
                        // frame; the scan resumes behind it, and a run may start from it.
                        before = row[first];
                    }
                    c = first + 1;
                    continue;
                }
                if (last) {
                    Literal(first, c + 1);
                    mWords.push_back(RLECodec::kEndOfRow);
                }
            }
            before = here;
            ++c;
        }
    }

private:
    bool Alike(uint32_t lhs, uint32_t rhs) const { return ComparePixels(lhs, rhs, mTolerance); }

    // Pixels from up to end, when there are any.
    void Literal(size_t from, size_t end)
    {
        if (end <= from) {
            return;
        }
        mWords.push_back(RLECodec::kLiteral | uint32_t(end - from));
        mWords.insert(mWords.end(), mRow + from, mRow + end);
    }

    std::vector<uint32_t>& mWords;
    float mTolerance;
    const uint32_t* mRow = nullptr;
};

std::vector<uint32_t> LoadWords(const uint8_t* bytes, size_t count)
{
    std::vector<uint32_t> words(count);
    for (size_t i = 0; i < count; ++i) {
        words[i] = LoadLittleEndian32(bytes + i * 4);
    }
    return words;
}

} // namespace

ByteBuffer EncodeRLE(const uint8_t* pixels, size_t width, size_t height, float tolerance, const uint8_t* previous)
{
    // Dividing keeps the test itself from overflowing; past it, width x height x 4 fits a size_t.
    if (width > RLECodec::kMaxWidth || (width > 0 && height > SIZE_MAX / 4 / width)) {
        return ByteBuffer();
    }
    const float effective = tolerance < 0.0f ? RLECodec::kDefaultTolerance : tolerance;
    const size_t pixelCount = width * height;
    const std::vector<uint32_t> current = LoadWords(pixels, pixelCount);
    const std::vector<uint32_t> before = previous != nullptr ? LoadWords(previous, pixelCount) : std::vector<uint32_t>();
    std::vector<uint32_t> words;
    words.reserve(pixelCount);
    RowEncoder encoder(words, effective);
    for (size_t y = 0; y < height; ++y) {
        encoder.Encode(current.data() + y * width, previous != nullptr ? before.data() + y * width : nullptr, width);
    }
    ByteBuffer out = ByteBuffer::Allocate(words.size() * 4);
    // An empty buffer with words to store means the allocation failed; a frame without pixels
    // passes on and returns its empty buffer.
    if (out.Empty() && !words.empty()) {
        return ByteBuffer();
    }
    for (size_t i = 0; i < words.size(); ++i) {
        StoreLittleEndian32(out.Data() + i * 4, words[i]);
    }
    return out;
}

void DecodeRLE(const uint8_t* stream, size_t streamLength, uint8_t* destination, size_t destinationLength)
{
    if (stream == nullptr || destination == nullptr || streamLength < 4 || destinationLength < 4) {
        return;
    }
    const size_t wordCount = streamLength / 4;
    const size_t pixelCount = destinationLength / 4;
    size_t word = 0;
    size_t pixel = 0;
    // Each turn consumes at least the control word, so zero counts cannot stall the loop.
    while (word < wordCount && pixel < pixelCount) {
        const uint32_t control = LoadLittleEndian32(stream + word * 4);
        const size_t count = control & RLECodec::kCountMask;
        ++word;
        switch (control & RLECodec::kOperationMask) {
        case RLECodec::kSkip:
            // This can land past the frame; the loop test then stops before pixelCount - pixel
            // could wrap.
            pixel += count;
            break;
        case RLECodec::kRun: {
            if (word >= wordCount) {
                return;
            }
            const uint8_t* value = stream + word * 4;
            ++word;
            const size_t fill = std::min(count, pixelCount - pixel);
            for (size_t i = 0; i < fill; ++i) {
                std::memcpy(destination + (pixel + i) * 4, value, 4);
            }
            pixel += fill;
            break;
        }
        case RLECodec::kLiteral: {
            // Limited by the count, the room left and the words left, so a truncated stream copies
            // what it has.
            const size_t copy = std::min({count, pixelCount - pixel, wordCount - word});
            std::memcpy(destination + pixel * 4, stream + word * 4, copy * 4);
            pixel += copy;
            word += copy;
            break;
        }
        default:
            break;  // end of row and unknown operations carry no pixels
        }
    }
}

} // namespace KS
