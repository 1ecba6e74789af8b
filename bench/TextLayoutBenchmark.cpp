#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/AssetDatabase.h"
#include "assets/FontAsset.h"
#include "components/TextComponent.h"
#include "components/TextMarkupParser.h"
#include "core/EventManager.h"
#include "core/TimeManager.h"
#include "data/TextDatabaseManager.h"
#include "support/TestRootBuilder.h"

namespace {

constexpr int32_t kFontSize = 24;
constexpr float kBoxWidth = 800.0f;
constexpr int32_t kLines = 40;

// A text of about `length` characters with a markup tag every few words.
std::string MakeText(int64_t length)
{
    const char* const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dogs", "while",
                                 "seven", "wizards", "quietly", "hum"};
    const char* const tags[] = {"<color red>", "</color>", "<b>", "</b>", "<i>", "</i>", "<size 1.2>", "</size>"};
    std::string text;
    int64_t plain = 0;
    for (size_t i = 0; plain < length; ++i) {
        if (i % 4 == 3) {
            text += tags[(i / 4) % std::size(tags)];
        }
        const char* word = words[(i * 7) % std::size(words)];
        text += word;
        text += ' ';
        plain += int64_t(std::strlen(word)) + 1;
    }
    return text;
}

// One root, font and text box shared by every run of the program.
struct Stage {
    Stage()
    {
        builder.Add<KS::TimeManager>();
        builder.Add<KS::EventManager>();
        builder.AddStorage();
        builder.AddAssetDatabase("");
        builder.Add<KS::TextDatabaseManager>();
        font = builder.Root().Get<KS::AssetDatabase>()->GetOrCreateAsset<KS::FontAsset>("Fonts/DejaVuSans.ttf");
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        KS::ByteBuffer buffer = KS::ByteBuffer::Allocate(bytes.size());
        if (!bytes.empty()) {
            std::memcpy(buffer.Data(), bytes.data(), bytes.size());
        }
        font->DecodeRawData(buffer);
        box = KS::Handle<KS::TextComponent>(static_cast<KS::TextComponent*>(KS::TextComponent::Factory(builder.Pool())));
        box->SetFont(font);
        box->SetFontSize(kFontSize);
        // Forty rows at the full size; the larger glyphs of "size" make some pages hold fewer.
        const float height = font->GetEmHeight(kFontSize) + float(kLines - 1) * font->GetLineGap(kFontSize);
        box->SetTextBoxSize({kBoxWidth, std::ceil(height)});
    }

    TestRootBuilder builder;
    KS::Handle<KS::FontAsset> font;
    KS::Handle<KS::TextComponent> box;
};

Stage& TheStage()
{
    static Stage stage;
    return stage;
}

// Floor: the same code points (the text without its tags), each one's kerned
// advance summed and broken into lines at spaces in a plain loop.
void BM_FloorAdvancesBrokenAtSpaces(benchmark::State& state)
{
    Stage& stage = TheStage();
    const std::string text = MakeText(state.range(0));
    stage.box->SetTextDynamic(text.c_str());
    std::vector<int32_t> codePoints;
    for (int32_t c : stage.box->GetCodePoints()) {
        if (c >= 0) {
            codePoints.push_back(c == 10 ? ' ' : c);
        }
    }
    const KS::FontAsset& font = *stage.font;
    for (auto _ : state) {
        float width = 0.0f;
        float sinceBreak = 0.0f;
        int32_t lines = 1;
        for (size_t i = 0; i < codePoints.size(); ++i) {
            const int32_t next = i + 1 < codePoints.size() ? codePoints[i + 1] : codePoints[0];
            const float advance = font.GetAdvanceForCharacter(kFontSize, codePoints[i], next);
            width += advance;
            sinceBreak = codePoints[i] == ' ' ? 0.0f : sinceBreak + advance;
            if (width > kBoxWidth) {
                ++lines;
                width = sinceBreak;
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(codePoints.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FloorAdvancesBrokenAtSpaces)->Arg(10000)->Arg(80000)->Complexity()->Unit(benchmark::kMicrosecond);

// Floor, the same work by the plainest means: the marked-up bytes decoded
// from UTF-8, tags skipped and size tags applied, a glyph record per code
// point (code point, size, position) placed by its kerned advance at its
// size, rows broken at spaces by moving the word's records down, pages
// filled with rows as tall as their largest glyphs' lines.
struct FloorGlyph {
    int32_t codePoint;
    int32_t size;
    float x;
    int32_t row;
};

// The code point at text[at], and at past it; a stray byte counts as itself.
int32_t DecodeUtf8(const std::string& text, size_t& at)
{
    const uint8_t lead = uint8_t(text[at++]);
    const int32_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    int32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int32_t n = 0; n < extra && at < text.size(); ++n) {
        code = (code << 6) | (uint8_t(text[at++]) & 0x3F);
    }
    return code;
}

void BM_FloorDecodeMarkupAndPages(benchmark::State& state)
{
    Stage& stage = TheStage();
    const std::string text = MakeText(state.range(0));
    const KS::FontAsset& font = *stage.font;
    std::vector<FloorGlyph> glyphs;
    std::vector<int32_t> sizes;
    std::vector<int32_t> rowSizes;
    const float boxHeight = stage.box->GetTextBoxSize().y;
    int32_t pages = 0;
    for (auto _ : state) {
        glyphs.clear();
        sizes.assign(1, kFontSize);
        for (size_t at = 0; at < text.size();) {
            if (text[at] == '<') {
                const size_t end = text.find('>', at);
                const std::string tag = text.substr(at + 1, end - at - 1);
                if (tag.rfind("size ", 0) == 0) {
                    sizes.push_back(int32_t(std::lround(kFontSize * std::atof(tag.c_str() + 5))));
                } else if (tag == "/size" && sizes.size() > 1) {
                    sizes.pop_back();
                }
                at = end + 1;
                continue;
            }
            glyphs.push_back({DecodeUtf8(text, at), sizes.back(), 0.0f, 0});
        }
        float x = 0.0f;
        int32_t row = 0;
        size_t wordStart = 0;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            FloorGlyph& glyph = glyphs[i];
            const int32_t next = i + 1 < glyphs.size() ? glyphs[i + 1].codePoint : 0;
            glyph.x = x;
            glyph.row = row;
            x += font.GetAdvanceForCharacter(glyph.size, glyph.codePoint, next);
            if (glyph.codePoint == ' ') {
                wordStart = i + 1;
            } else if (x > kBoxWidth && wordStart > 0 && glyphs[wordStart].row == row) {
                ++row;
                const float shift = glyphs[wordStart].x;
                for (size_t moved = wordStart; moved <= i; ++moved) {
                    glyphs[moved].x -= shift;
                    glyphs[moved].row = row;
                }
                x -= shift;
            }
        }
        // A row is as tall as its largest glyphs' line; a page holds the rows that fit the box.
        rowSizes.assign(size_t(row) + 1, 0);
        for (const FloorGlyph& glyph : glyphs) {
            rowSizes[size_t(glyph.row)] = std::max(rowSizes[size_t(glyph.row)], glyph.size);
        }
        pages = 1;
        float filled = 0.0f;
        for (const int32_t size : rowSizes) {
            const float height = font.GetLineGap(size);
            if (filled > 0.0f && filled + height > boxHeight) {
                ++pages;
                filled = 0.0f;
            }
            filled += height;
        }
        benchmark::DoNotOptimize(glyphs.data());
    }
    state.counters["pages"] = double(pages);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(glyphs.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FloorDecodeMarkupAndPages)->Arg(10000)->Arg(80000)->Complexity()->Unit(benchmark::kMicrosecond);

// The whole of ProcessText: decoding, markup, rows and pages.
void BM_LayOutMarkedUpText(benchmark::State& state)
{
    Stage& stage = TheStage();
    const std::string text = MakeText(state.range(0));
    for (auto _ : state) {
        stage.box->SetTextDynamic(text.c_str());
        benchmark::DoNotOptimize(stage.box->GetCodePoints().data());
    }
    state.counters["pages"] = double(stage.box->GetPageCount());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(stage.box->GetCodePoints().size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LayOutMarkedUpText)->Arg(10000)->Arg(80000)->Complexity()->Unit(benchmark::kMicrosecond);

} // namespace
