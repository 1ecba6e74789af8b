/*
 * Pins down the word stream that EncodeRLE writes and what DecodeRLE makes of it, then the colour
 * comparison that decides which pixels count as alike. Encode and Decode wrap both functions for
 * vectors of 32-bit words. A frame may be encoded against a previous one; unchanged stretches then
 * become skips, and the decoder needs that previous frame in its destination. Later tests damage
 * streams and check their greatest length.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/PixelComparison.h"
#include "assets/RLECodec.h"

namespace {

using Words = std::vector<uint32_t>;
using KS::RLECodec;

// A stream word holds its kind and a count together. The count must leave the kind's bits clear,
// or the OR would produce another kind.
constexpr uint32_t L(uint32_t n) { return RLECodec::kLiteral | n; }
constexpr uint32_t R(uint32_t n) { return RLECodec::kRun | n; }
constexpr uint32_t S(uint32_t n) { return RLECodec::kSkip | n; }
// Has no count: it closes a row whose last word was not a skip.
constexpr uint32_t kEOR = RLECodec::kEndOfRow;

Words Encode(const Words& pixels, size_t width, const Words* previous, float tolerance)
{
    // Pixels are expected in whole rows; a remainder shorter than the width would be left out. A
    // width of 0 gives a height of 0 instead of a division by zero.
    const size_t height = width == 0 ? 0 : pixels.size() / width;
    KS::ByteBuffer stream =
        KS::EncodeRLE(reinterpret_cast<const uint8_t*>(pixels.data()), width, height, tolerance,
                      previous != nullptr ? reinterpret_cast<const uint8_t*>(previous->data()) : nullptr);
    Words words(stream.Size() / 4);
    // An empty vector may return a null pointer, which memcpy does not allow even for zero bytes.
    if (!words.empty()) {
        std::memcpy(words.data(), stream.Data(), stream.Size());
    }
    return words;
}

// Works in place: the destination brings the previous frame and its own size, and the decoder
// changes only the pixels that literals and runs cover.
void Decode(const Words& stream, Words& destination)
{
    KS::DecodeRLE(reinterpret_cast<const uint8_t*>(stream.data()), stream.size() * 4,
                  reinterpret_cast<uint8_t*>(destination.data()), destination.size() * 4);
}

struct RowCase {
    const char* name;
    Words pixels;
    Words previous;  // empty: no previous frame
    Words expected;
};

TEST(RLECodecTest, EncodesRowsAsLiteralsRunsAndSkips)
{
    const uint32_t v = 0xFF336699;
    // Three alike stay in a literal because a run would gain nothing: {1, v, v, v, 2} takes six
    // words as L(5) and also six as L(1), R(3), L(1) with their values. Unchanged pixels become a
    // skip from four on. A row that ends with a skip gets no end-of-row word, since the skip
    // already reaches the last column.
    const RowCase cases[] = {
        {"ten alike make one run", Words(10, v), {}, {R(10), v, kEOR}},
        {"three alike stay literal", Words(3, v), {}, {L(3), v, v, v, kEOR}},
        {"one pixel", {v}, {}, {L(1), v, kEOR}},
        {"a run between literals", {1, 2, 3, v, v, v, v, v, 9}, {}, {L(3), 1, 2, 3, R(5), v, L(1), 9, kEOR}},
        {"three alike inside a literal", {1, v, v, v, 2}, {}, {L(5), 1, v, v, v, 2, kEOR}},
        {"an unchanged row is one skip", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {S(6)}},
        {"a skip in the middle", {1, 2, 3, 4, 5, 6, 7, 8}, {9, 9, 3, 4, 5, 6, 9, 9},
         {L(2), 1, 2, S(4), L(2), 7, 8, kEOR}},
        {"a skip to the end has no end of row", {1, 2, 3, 4, 5, 6}, {9, 9, 3, 4, 5, 6}, {L(2), 1, 2, S(4)}},
        {"a skip leaving one pixel", {1, 3, 4, 5, 6, 7}, {9, 3, 4, 5, 6, 9}, {L(1), 1, S(4), L(1), 7, kEOR}},
        {"three unchanged pixels are no skip", {1, 2, 3, 4}, {1, 2, 3, 9}, {L(4), 1, 2, 3, 4, kEOR}},
        {"a run ended by a skip", {v, v, v, v, v, 1, 2, 3, 4}, {0, 0, 0, 0, 0, 1, 2, 3, 4}, {R(5), v, S(4)}},
    };
    for (const RowCase& row : cases) {
        const Words* previous = row.previous.empty() ? nullptr : &row.previous;
        EXPECT_EQ(Encode(row.pixels, row.pixels.size(), previous, 0.0f), row.expected) << row.name;
    }
}

TEST(RLECodecTest, EveryRowEndsOnItsOwn)
{
    const uint32_t v = 0xFF000000;
    // A run must span four pixels before the last column, so four alike at a row's end stay literal.
    const Words frame = {v, v, v, v, v, 1, 2, 3, 4, 5};
    // With a width of 5 the first row is a run and the second a literal. Both end with their own
    // kEOR although the row is full, and no run or literal continues into the next row.
    EXPECT_EQ(Encode(frame, 5, nullptr, 0.0f), (Words{R(5), v, kEOR, L(5), 1, 2, 3, 4, 5, kEOR}));
    EXPECT_EQ(Encode(Words(4, v), 4, nullptr, 0.0f), (Words{L(4), v, v, v, v, kEOR}));
}

TEST(RLECodecTest, ToleranceDecidesWhatIsAlike)
{
    // Two greys one step apart: a CIE94 difference well below 0.7.
    const uint32_t a = 0xFF808080;
    const uint32_t b = 0xFF818181;
    ASSERT_TRUE(KS::ComparePixels(a, b, 0.7f));
    const Words row = {a, b, a, b, a};
    EXPECT_EQ(Encode(row, row.size(), nullptr, 0.0f), (Words{L(5), a, b, a, b, a, kEOR})) << "0 is exact";
    // The run stores b although three of the five pixels are a, so those decode one step off. A
    // tolerance above zero makes the stream lossy.
    EXPECT_EQ(Encode(row, row.size(), nullptr, -1.0f), (Words{R(5), b, kEOR})) << "negative means 0.7";
}

TEST(RLECodecTest, DecodingRebuildsTheFrameFromThePreviousOne)
{
    struct Size {
        size_t width;
        size_t height;
    };
    // The pattern below changes every 6 pixels. None of these widths is a multiple of 6, so its
    // stretches meet the row ends at different columns.
    for (const Size size : {Size{1, 1}, Size{7, 3}, Size{16, 9}, Size{33, 5}}) {
        const size_t count = size.width * size.height;
        Words previous(count);
        Words current(count);
        for (size_t i = 0; i < count; ++i) {
            previous[i] = 0xFF000000u | uint32_t(i % 5);
            // Stretches that repeat, that match the previous frame and that do neither.
            current[i] = (i / 6) % 3 == 0 ? previous[i] : (i / 6) % 3 == 1 ? 0xFF00FF00u : 0xFF000000u | uint32_t(i * 7);
        }
        // A tolerance of 0 is needed for the exact comparison at the end.
        const Words stream = Encode(current, size.width, &previous, 0.0f);
        // Skips leave their pixels untouched, so decoding has to start from the frame the stream
        // was encoded against.
        Words frame = previous;
        Decode(stream, frame);
        EXPECT_EQ(frame, current) << size.width << "x" << size.height;
    }
}

TEST(RLECodecTest, DecodingStopsAtTheDestinationsEnd)
{
    Words destination(5, 7);
    // The run claims 100 pixels but only the 5 that exist are written.
    Decode({R(100), 1}, destination);
    EXPECT_EQ(destination, Words(5, 1));
    destination.assign(3, 7);
    Decode({L(6), 1, 2, 3, 4, 5, 6}, destination);
    EXPECT_EQ(destination, (Words{1, 2, 3}));
    destination.assign(3, 7);
    // The skip keeps the first 7. The literal promises nine words but the stream holds one, so 4
    // is written and the last 7 stays.
    Decode({S(1), L(9), 4}, destination);
    EXPECT_EQ(destination, (Words{7, 4, 7})) << "a literal cut short by the stream";
    destination.assign(3, 7);
    Decode({R(2)}, destination);
    EXPECT_EQ(destination, Words(3, 7)) << "a run without its value";
    // Continues with the three 7s left by the case above. Nothing before L(1) moves the write
    // position, so 6 lands in the first pixel.
    Decode({0x10000002, L(0), R(0), 5, L(1), 6}, destination);
    EXPECT_EQ(destination, (Words{6, 7, 7})) << "unknown words and empty counts are passed over";
}

// Damaged streams must never read or write outside their buffers; the
// sanitizers watch every case.
TEST(RLECodecTest, DamagedStreamsStayInsideTheirBuffers)
{
    Words previous(24 * 8);
    Words current(24 * 8);
    for (size_t i = 0; i < current.size(); ++i) {
        previous[i] = uint32_t(i % 3);
        // Gives the encoder all kinds of words to write: stretches of five match the previous
        // frame and become skips, while pixels 27 to 32 all hold 3 and make a run.
        current[i] = i % 11 < 5 ? previous[i] : uint32_t(i / 9);
    }
    const Words stream = Encode(current, 24, &previous, 0.0f);
    uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        // Each round damages a fresh copy, so the changes of earlier rounds do not add up.
        Words damaged = stream;
        for (int flips = 0; flips < 3; ++flips) {
            seed = seed * 1103515245u + 12345u;
            const size_t at = (seed >> 8) % damaged.size();
            seed = seed * 1103515245u + 12345u;
            damaged[at] ^= (seed & 1) != 0 ? 0xFF000000u : (seed >> 4);
        }
        const size_t cut = round % 2 == 0 ? damaged.size() : (seed >> 3) % (damaged.size() + 1);
        Words frame = previous;
        // Every third round offers only half of the 192 pixels, so the stream describes more than
        // the destination can take.
        frame.resize(round % 3 == 0 ? frame.size() / 2 : frame.size());
        KS::DecodeRLE(reinterpret_cast<const uint8_t*>(damaged.data()), cut * 4 + (round % 4),
                      reinterpret_cast<uint8_t*>(frame.data()), frame.size() * 4);
    }
}

// The loader refuses streams longer than MaxStreamBytes for their frame
// size, so no frame the encoder writes may be longer: rows of noise against
// previous frames that match in short and long stretches, at many widths.
TEST(RLECodecTest, NoStreamIsLongerThanItsFramesBound)
{
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat after a few steps, so they are dropped.
        return seed >> 8;
    };
    for (size_t width = 1; width <= 40; ++width) {
        for (int pattern = 0; pattern < 6; ++pattern) {
            const size_t height = 3;
            Words previous(width * height);
            Words current(width * height);
            for (size_t i = 0; i < current.size(); ++i) {
                previous[i] = next();
                // Stretches of 1 to 6 pixels that repeat, match the previous frame, or are noise.
                const size_t stretch = 1 + (i / (1 + size_t(pattern))) % 6;
                // The value called stretch, from 1 to 6, selects the kind of pixel: 3 and 6 copy
                // the previous frame, 1 and 4 give green, 2 and 5 noise. Each value lasts for
                // pattern + 1 pixels, so pattern 0 changes kind at every pixel.
                current[i] = stretch % 3 == 0 ? previous[i] : stretch % 3 == 1 ? 0xFF00FF00u : next();
            }
            // Each frame is encoded alone and against the previous one. The casts give both list
            // entries the same type, which the loop over a braced list needs.
            for (const Words* before : {static_cast<const Words*>(nullptr), static_cast<const Words*>(&previous)}) {
                const Words stream = Encode(current, width, before, 0.0f);
                EXPECT_LE(stream.size() * 4, RLECodec::MaxStreamBytes(int64_t(width), int64_t(height)))
                    << width << " " << pattern;
            }
        }
    }
    // A frame with no width or a negative height has a bound of zero bytes.
    EXPECT_EQ(RLECodec::MaxStreamBytes(0, 5), 0u);
    EXPECT_EQ(RLECodec::MaxStreamBytes(5, -1), 0u);
}

TEST(PixelComparisonTest, ComparesColoursPerceptually)
{
    struct Case {
        uint32_t lhs;
        uint32_t rhs;
        float tolerance;
        bool alike;
        bool alikeIgnoringAlpha;
    };
    // The tolerance applies to colour alone. ComparePixels rejects words whose alpha differs even
    // at a tolerance of 100, while ComparePixelsIgnoreAlpha accepts them. Equal words are alike
    // even with a negative tolerance.
    const Case cases[] = {
        {0x12345678, 0x12345678, 0.0f, true, true},     // equal words, whatever the tolerance
        {0x12345678, 0x12345678, -5.0f, true, true},
        {0xFF808080, 0xFF818181, 0.0f, false, false},   // no tolerance: exact only
        {0xFF808080, 0xFF818181, 2.0f, true, true},
        {0xFF808080, 0xFF818181, 0.1f, false, false},
        {0x80808080, 0xFF808080, 100.0f, false, true},  // alpha differs
        {0xFF0000FF, 0xFFFF0000, 50.0f, false, false},  // red against blue
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KS::ComparePixels(c.lhs, c.rhs, c.tolerance), c.alike) << std::hex << c.lhs << " " << c.rhs;
        EXPECT_EQ(KS::ComparePixelsIgnoreAlpha(c.lhs, c.rhs, c.tolerance), c.alikeIgnoringAlpha)
            << std::hex << c.lhs << " " << c.rhs;
    }
}

TEST(PixelComparisonTest, LabAndDeltaE)
{
    // In Lab x is the lightness from 0 to 100, and y and z are the colour axes, which are close to
    // 0 for white and greys.
    const KS::Vector3 white = KS::ConvertRGBtoLAB({255, 255, 255});
    EXPECT_NEAR(white.x, 100.0f, 0.05f);
    EXPECT_NEAR(white.y, 0.0f, 0.05f);
    EXPECT_NEAR(white.z, 0.0f, 0.05f);
    const KS::Vector3 black = KS::ConvertRGBtoLAB({0, 0, 0});
    EXPECT_NEAR(black.x, 0.0f, 1e-4f);
    const KS::Vector3 red = KS::ConvertRGBtoLAB({255, 0, 0});
    EXPECT_NEAR(red.x, 53.24f, 0.1f);
    EXPECT_NEAR(red.y, 80.09f, 0.5f);
    EXPECT_NEAR(red.z, 67.20f, 0.5f);

    EXPECT_NEAR(KS::ComputeDeltaE(white, black), 100.0f, 0.01f) << "lightness alone";
    // The chroma weights come from the first colour.
    const KS::Vector3 grey = KS::ConvertRGBtoLAB({128, 128, 128});
    // The difference is not symmetric, so code that compares with a reference colour should pass
    // it in the same position each time.
    EXPECT_NE(KS::ComputeDeltaE(red, grey), KS::ComputeDeltaE(grey, red));
    EXPECT_EQ(KS::ComputeDeltaE(red, red), 0.0f);
}

} // namespace
