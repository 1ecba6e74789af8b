#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "RenderTestSupport.h"
#include "render/MeshUtils.h"
#include "support/LiveHeap.h"

namespace {

using KS::RenderContext;

Mesh Record(int32_t offset, int32_t count, int32_t layer, uint64_t tag)
{
    Mesh mesh;
    mesh.vertexOffset = offset;
    mesh.vertexCount = count;
    mesh.layer = layer;
    mesh.objectId = tag;
    return mesh;
}

std::vector<uint64_t> Tags(const std::vector<Mesh>& meshes)
{
    std::vector<uint64_t> tags;
    for (const Mesh& mesh : meshes) {
        tags.push_back(mesh.objectId);
    }
    return tags;
}

using RenderContextTest = RenderContextFixture;

TEST_F(RenderContextTest, FreeRangesAreTakenOnAnExactSizeOnly)
{
    RenderContext& context = *mContext;
    ASSERT_EQ(context.AllocateVerts(40), 0);
    context.RegisterMesh(1, 0, 12);
    context.RegisterMesh(2, 12, 8);
    context.RegisterMesh(3, 20, 6);
    context.RegisterMesh(4, 26, 14);
    context.DiscardMesh(1);
    context.DiscardMesh(3);
    EXPECT_EQ(context.FindFreeVertexOffset(8), -1);
    EXPECT_EQ(context.FindFreeVertexOffset(6), 20);
    ASSERT_EQ(context.GetFreeList().size(), 1u);
    EXPECT_EQ(context.GetFreeList()[0].offset, 0);
    EXPECT_EQ(context.GetFreeList()[0].count, 12);
    EXPECT_EQ(context.FindFreeVertexOffset(6), -1);
}

TEST_F(RenderContextTest, DiscardingTheTailShrinksTheArray)
{
    RenderContext& context = *mContext;
    context.RegisterMesh(1, context.AllocateVerts(6), 6);
    context.RegisterMesh(2, context.AllocateVerts(6), 6);
    context.RegisterMesh(3, context.AllocateVerts(6), 6);

    context.DiscardMesh(99);  // unknown: nothing changes
    EXPECT_EQ(context.GetVertexArray().size(), 18u);
    EXPECT_TRUE(context.GetFreeList().empty());

    context.DiscardMesh(3);
    EXPECT_EQ(context.GetVertexArray().size(), 12u);
    EXPECT_TRUE(context.GetFreeList().empty());
    EXPECT_EQ(context.GetVertexOffsetForMesh(3), -1);
    EXPECT_EQ(context.GetVertexCountForMesh(3), 0);

    context.DiscardMesh(1);
    EXPECT_EQ(context.GetVertexArray().size(), 12u);
    ASSERT_EQ(context.GetFreeList().size(), 1u);
    EXPECT_EQ(context.GetFreeList()[0].offset, 0);

    // The freed range is reused by a mesh of the same size.
    EXPECT_EQ(context.FindFreeVertexOffset(6), 0);
}

TEST_F(RenderContextTest, RegisteringAnotherRangeFreesTheOldOne)
{
    RenderContext& context = *mContext;
    const int32_t first = context.AllocateVerts(6);
    context.RegisterMesh(7, first, 6);
    context.AllocateVerts(6);  // something after it, so the old range is not the tail
    const int32_t second = context.AllocateVerts(12);
    context.RegisterMesh(7, second, 12);
    EXPECT_EQ(context.GetVertexOffsetForMesh(7), second);
    EXPECT_EQ(context.GetVertexCountForMesh(7), 12);
    ASSERT_EQ(context.GetFreeList().size(), 1u);
    EXPECT_EQ(context.GetFreeList()[0].offset, first);
    EXPECT_EQ(context.GetFreeList()[0].count, 6);

    // The same range again only marks it changed.
    context.RegisterMesh(7, second, 12);
    EXPECT_EQ(context.GetFreeList().size(), 1u);
}

// A range an owner keeps answers as a lookup would after every change that
// can make, move or forget ranges.
TEST_F(RenderContextTest, AKeptRangeFollowsEveryChangeOfTheRanges)
{
    struct Change {
        const char* name;
        void (*apply)(RenderContext& context);
    };
    const Change changes[] = {
        {"moved", [](RenderContext& context) { context.RegisterMesh(1, context.AllocateVerts(12), 12); }},
        {"discarded", [](RenderContext& context) { context.DiscardMesh(1); }},
        {"reset", [](RenderContext& context) { context.Reset(); }},
        {"other mesh moved", [](RenderContext& context) { context.RegisterMesh(2, context.AllocateVerts(6), 6); }},
    };
    for (const Change& change : changes) {
        RenderContext& context = *mContext;
        context.Reset();
        context.RegisterMesh(1, context.AllocateVerts(6), 6);
        context.RegisterMesh(2, context.AllocateVerts(6), 6);
        RenderContext::CachedMeshRange kept;
        ASSERT_EQ(context.GetMeshRange(1, kept).offset, 0) << change.name;
        change.apply(context);
        const RenderContext::MeshRange looked = context.GetMeshRange(1);
        const RenderContext::MeshRange cached = context.GetMeshRange(1, kept);
        EXPECT_EQ(cached.offset, looked.offset) << change.name;
        EXPECT_EQ(cached.count, looked.count) << change.name;
    }
    // A mesh unknown when first asked for is found once registered.
    RenderContext::CachedMeshRange kept;
    EXPECT_EQ(mContext->GetMeshRange(9, kept).offset, -1);
    mContext->RegisterMesh(9, mContext->AllocateVerts(3), 3);
    EXPECT_EQ(mContext->GetMeshRange(9, kept).count, 3);
}

TEST_F(RenderContextTest, AMeshRegisteredWithoutARangeDiscardsCleanly)
{
    RenderContext& context = *mContext;
    // Offset -1 (no range yet) must not shrink or wrap the array.
    context.RegisterMesh(5, -1, 1);
    context.DiscardMesh(5);
    EXPECT_TRUE(context.GetVertexArray().empty());
    EXPECT_TRUE(context.GetFreeList().empty());
    EXPECT_EQ(context.GetVertexOffsetForMesh(5), -1);
}

// Six vertices of a quad w wide, all alike but for their width.
std::vector<RenderContext::Vertex> QuadOfWidth(float w)
{
    std::vector<RenderContext::Vertex> quad(6, RenderContext::Vertex{0, 0, 0, 0, 1, 1, 1, 1});
    for (size_t i = 0; i < quad.size(); ++i) {
        quad[i].x = (i % 2 == 0 ? -w : w) / 2;
    }
    return quad;
}

TEST_F(RenderContextTest, MeshesOfTheSameVerticesShareOneRangeUntilTheLastGoes)
{
    RenderContext& context = *mContext;
    const std::vector<RenderContext::Vertex> narrow = QuadOfWidth(10), wide = QuadOfWidth(20);
    context.RegisterMesh(9, context.AllocateVerts(6), 6);  // a private range ahead of them
    const int32_t shared = context.RegisterSharedMesh(1, narrow.data(), 6);
    EXPECT_EQ(context.RegisterSharedMesh(2, narrow.data(), 6), shared);
    const int32_t other = context.RegisterSharedMesh(3, wide.data(), 6);
    EXPECT_NE(other, shared);
    EXPECT_EQ(context.GetVertexArray().size(), 18u);
    EXPECT_TRUE(context.IsSharedRange(shared));
    EXPECT_FALSE(context.IsSharedRange(0));

    // The same vertices again keep the range and the epoch.
    const uint64_t epoch = context.GetMeshEpoch();
    EXPECT_EQ(context.RegisterSharedMesh(2, narrow.data(), 6), shared);
    EXPECT_EQ(context.GetMeshEpoch(), epoch);

    // One mesh going leaves the range to the other, untouched.
    context.DiscardMesh(1);
    EXPECT_TRUE(context.GetFreeList().empty());
    EXPECT_EQ(context.GetVertexOffsetForMesh(2), shared);
    EXPECT_EQ(context.GetVertexArray()[size_t(shared)].x, -5.0f);

    // Mesh 2 taking the wide vertices joins mesh 3; its old range, now
    // unused, is freed and no longer matched by its vertices.
    EXPECT_EQ(context.RegisterSharedMesh(2, wide.data(), 6), other);
    ASSERT_EQ(context.GetFreeList().size(), 1u);
    EXPECT_EQ(context.GetFreeList()[0].offset, shared);
    EXPECT_FALSE(context.IsSharedRange(shared));
    const int32_t again = context.RegisterSharedMesh(4, narrow.data(), 6);
    EXPECT_EQ(again, shared);  // the freed range, written afresh
    EXPECT_TRUE(context.GetFreeList().empty());

    // No vertices register nothing and let the old range go.
    EXPECT_EQ(context.RegisterSharedMesh(4, nullptr, 0), -1);
    EXPECT_EQ(context.GetVertexOffsetForMesh(4), -1);
    EXPECT_FALSE(context.IsSharedRange(shared));

    context.Reset();
    EXPECT_FALSE(context.IsSharedRange(other));
    EXPECT_NE(context.RegisterSharedMesh(5, wide.data(), 6), -1);
}

TEST_F(RenderContextTest, ABuilderNeverRewritesASharedRangeInPlace)
{
    RenderContext& context = *mContext;
    const std::vector<RenderContext::Vertex> narrow = QuadOfWidth(10);
    const int32_t shared = context.RegisterSharedMesh(1, narrow.data(), 6);
    context.RegisterSharedMesh(2, narrow.data(), 6);
    // Mesh 1 rebuilt by a builder that keeps the caller's range of the same size.
    int32_t offset = shared, count = 6;
    KS::MeshUtils::CreateQuadFromRegion(mContext, KS::Region{{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}}, 1, offset,
                                        count);
    EXPECT_NE(offset, shared);
    context.RegisterMesh(1, offset, count);
    EXPECT_EQ(context.GetVertexOffsetForMesh(2), shared);
    EXPECT_EQ(context.GetVertexArray()[size_t(shared)].x, -5.0f);
    EXPECT_EQ(context.GetVertexArray()[size_t(offset)].x, -1.0f);
    // Mesh 2 alone holds the shared range now; discarding it frees it.
    context.DiscardMesh(2);
    EXPECT_FALSE(context.IsSharedRange(shared));
}

TEST_F(RenderContextTest, DrawListSortsByLayerThenRankAndStaysStable)
{
    RenderContext& context = *mContext;
    context.AllocateVerts(60);
    context.StartFrame();
    context.DrawMesh(Record(0, 6, 2, 1));
    context.DrawMesh(Record(6, 6, 2, 2));
    context.DrawMesh(Record(PARTICLES, 3, 2, 3));
    context.DrawMesh(Record(OUTLINE, 1, 2, 4));
    context.DrawMesh(Record(CLIP_DRAW, 6, 2, 5));
    context.DrawMesh(Record(CLIP_CAPTURE, 1, 2, 6));
    context.DrawMesh(Record(12, 6, 5, 7));
    context.DrawMesh(Record(CLIP_CAPTURE, 1, 5, 8));
    context.DrawMesh(Record(BLOOM, 1, 1, 9));
    context.DrawMesh(Record(18, 0, 0, 10));  // no vertices: dropped
    context.DrawMesh(Record(18, -3, 0, 11));
    context.DrawMesh(Record(24, 6, 2, 12));
    context.SubmitFrame();
    ASSERT_EQ(Host().draws.size(), 1u);
    EXPECT_EQ(Tags(Host().draws[0].meshes), (std::vector<uint64_t>{9, 6, 5, 4, 1, 2, 3, 12, 8, 7}));
    EXPECT_EQ(Tags(context.GetDrawList()), Tags(Host().draws[0].meshes));

    // A lower layer comes first whatever the codes.
    EXPECT_TRUE(KS::MeshSort(Record(0, 6, 1, 0), Record(CLIP_CAPTURE, 1, 2, 0)));
    EXPECT_FALSE(KS::MeshSort(Record(CLIP_CAPTURE, 1, 3, 0), Record(0, 6, 2, 0)));

    context.StartFrame();
    EXPECT_TRUE(context.GetDrawList().empty());
}

TEST_F(RenderContextTest, LongDrawListsSortLikeAStableSortFrameAfterFrame)
{
    RenderContext& context = *mContext;
    context.AllocateVerts(6);
    // Lengths around and well past the sort's runs, shuffled layers with many equal ranks.
    for (int32_t count : {17, 300, 33, 1000}) {
        std::vector<Mesh> drawn;
        context.StartFrame();
        for (int32_t i = 0; i < count; ++i) {
            const int32_t layer = (i * 7919 + count) % 5;
            drawn.push_back(i % 11 == 0 ? Record(CLIP_CAPTURE, 1, layer, uint64_t(i + 1))
                                        : Record(0, 6, layer, uint64_t(i + 1)));
            context.DrawMesh(drawn.back());
        }
        context.SubmitFrame();
        std::stable_sort(drawn.begin(), drawn.end(), KS::MeshSort);
        EXPECT_EQ(Tags(context.GetDrawList()), Tags(drawn)) << count << " records";
    }
}

TEST_F(RenderContextTest, OnlyTheChangedSpanIsSent)
{
    RenderContext& context = *mContext;
    const int32_t a = context.AllocateVerts(6);
    const int32_t b = context.AllocateVerts(6);
    const int32_t c = context.AllocateVerts(6);
    context.RegisterMesh(1, a, 6);
    context.RegisterMesh(2, b, 6);
    context.RegisterMesh(3, c, 6);
    auto drawAll = [&] {
        context.StartFrame();
        context.DrawMesh(Record(a, 6, 0, 1));
        context.DrawMesh(Record(b, 6, 0, 2));
        context.DrawMesh(Record(c, 6, 0, 3));
        context.DrawMesh(Record(BLUR, 1, 0, 4));
        context.SubmitFrame();
    };

    // After AllocateVerts the whole array goes, and every mesh is changed.
    drawAll();
    ASSERT_EQ(Host().spans.size(), 1u);
    EXPECT_EQ(Host().spans[0].firstVertex, 0);
    EXPECT_EQ(Host().spans[0].byteCount, 18 * 32);
    ASSERT_EQ(Host().draws.size(), 1u);
    EXPECT_EQ(Host().draws[0].vertexBytes, 18 * 32);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Host().draws[0].meshes[i].verticesChanged);
    }
    EXPECT_FALSE(Host().draws[0].meshes[3].verticesChanged);  // commands are left as written

    // Nothing changed: drawn, but no vertex upload.
    drawAll();
    EXPECT_EQ(Host().spans.size(), 1u);
    ASSERT_EQ(Host().draws.size(), 2u);
    for (const Mesh& mesh : Host().draws[1].meshes) {
        EXPECT_FALSE(mesh.verticesChanged);
    }

    // Rewriting the middle mesh sends its span only and flags only it.
    context.GetVertices()[b + 2].x = 42.0f;
    context.MarkVertexRangeChanged(b, 6);
    context.MarkVertexRangeChanged(b, 0);  // ignored
    drawAll();
    ASSERT_EQ(Host().spans.size(), 2u);
    EXPECT_EQ(Host().spans[1].firstVertex, b);
    EXPECT_EQ(Host().spans[1].byteCount, 6 * 32);
    EXPECT_FLOAT_EQ(Host().spans[1].data[2 * 8], 42.0f);
    const std::vector<Mesh>& meshes = Host().draws[2].meshes;
    EXPECT_FALSE(meshes[0].verticesChanged);
    EXPECT_TRUE(meshes[1].verticesChanged);
    EXPECT_FALSE(meshes[2].verticesChanged);

    // Two changed ranges send the span from the lowest to the highest.
    context.MarkVertexRangeChanged(a, 3);
    context.MarkVertexRangeChanged(c + 3, 3);
    drawAll();
    ASSERT_EQ(Host().spans.size(), 3u);
    EXPECT_EQ(Host().spans[2].firstVertex, a);
    EXPECT_EQ(Host().spans[2].byteCount, 18 * 32);
    EXPECT_TRUE(Host().draws[3].meshes[0].verticesChanged);
    EXPECT_FALSE(Host().draws[3].meshes[1].verticesChanged);
    EXPECT_TRUE(Host().draws[3].meshes[2].verticesChanged);
}

// A frame that changed no vertices skips its search of the changed ranges:
// the flags must still be the submit's own, never what a record came with or
// what an earlier submit of the same list wrote.
TEST_F(RenderContextTest, ChangeFlagsAreTheSubmitsOwnWhenNothingChanged)
{
    RenderContext& context = *mContext;
    context.RegisterMesh(1, context.AllocateVerts(6), 6);
    context.StartFrame();
    context.SubmitFrame();  // the new array goes out

    Mesh stale = Record(0, 6, 0, 1);
    stale.verticesChanged = true;
    Mesh command = Record(BLUR, 1, 0, 2);
    command.verticesChanged = true;
    context.StartFrame();
    context.DrawMesh(stale);
    context.DrawMesh(command);
    context.SubmitFrame();
    ASSERT_EQ(Host().draws.size(), 2u);
    EXPECT_FALSE(Host().draws[1].meshes[0].verticesChanged);
    EXPECT_TRUE(Host().draws[1].meshes[1].verticesChanged);  // commands are left as written

    // The same list submitted again after a change, then once more without one.
    context.MarkVertexRangeChanged(0, 6);
    context.SubmitFrame();
    context.SubmitFrame();
    ASSERT_EQ(Host().draws.size(), 4u);
    EXPECT_TRUE(Host().draws[2].meshes[0].verticesChanged);
    EXPECT_FALSE(Host().draws[3].meshes[0].verticesChanged);
}

// Records that arrive in order are handed over as drawn; one out of order
// anywhere, even last, sorts the whole list.
TEST_F(RenderContextTest, AnOrderBrokenByTheLastRecordIsStillSorted)
{
    RenderContext& context = *mContext;
    context.AllocateVerts(6);
    context.StartFrame();
    for (int32_t layer : {0, 1, 1, 3}) {
        context.DrawMesh(Record(0, 6, layer, uint64_t(layer + 1)));
    }
    context.SubmitFrame();
    EXPECT_EQ(Tags(context.GetDrawList()), (std::vector<uint64_t>{1, 2, 2, 4}));
    context.DrawMesh(Record(0, 6, 2, 9));  // after the submit, without a new frame
    context.DrawMesh(Record(0, 6, -1, 8));
    context.SubmitFrame();
    EXPECT_EQ(Tags(context.GetDrawList()), (std::vector<uint64_t>{8, 1, 2, 2, 9, 4}));
}

// A record written in place takes its vertices and layer from the append and
// the rest from the caller; the lists, their order and change flags are the
// ones DrawMesh makes of the same records.
TEST_F(RenderContextTest, RecordsWrittenInPlaceAreTheRecordsDrawMeshCopies)
{
    KS::Handle<RenderContext> other;
    NewContext(other);
    const std::vector<std::vector<Mesh>> frames = {
        // In order; ties of one layer with every command rank, a command last.
        {Record(0, 6, 0, 1), Record(CLIP_CAPTURE, 1, 0, 2), Record(6, 6, 1, 3), Record(OUTLINE, 1, 1, 4),
         Record(CLIP_DRAW, 6, 1, 5), Record(BLOOM, 1, 1, 6), Record(12, 6, 1, 7), Record(CLIP_CAPTURE, 1, 1, 8)},
        // Out of order by a layer, by a command's rank alone, and records with no vertices.
        {Record(0, 6, 3, 1), Record(6, 0, 2, 2), Record(6, 6, 2, 3), Record(OUTLINE, 1, 2, 4), Record(12, -1, 0, 5),
         Record(CLIP_CAPTURE, 1, 2, 6), Record(PARTICLES, 3, 2, 7), Record(12, 6, -4, 8)},
    };
    for (size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE(f);
        for (RenderContext* context : {mContext.Get(), other.Get()}) {
            context->AllocateVerts(18);
            context->StartFrame();
        }
        for (const Mesh& record : frames[f]) {
            mContext->DrawMesh(record);
            Mesh* written = other->AppendRecord(record.vertexOffset, record.vertexCount, record.layer);
            ASSERT_EQ(written == nullptr, record.vertexCount <= 0);
            if (written != nullptr) {
                EXPECT_EQ(written->textureId, 0);
                EXPECT_FALSE(written->verticesChanged);
                written->objectId = record.objectId;
                written->tintColor[2] = 0.5f;
            }
        }
        for (RenderContext* context : {mContext.Get(), other.Get()}) {
            context->SubmitFrame();
        }
        const std::vector<Mesh>& copied = mContext->GetDrawList();
        const std::vector<Mesh>& written = other->GetDrawList();
        EXPECT_EQ(Tags(written), Tags(copied));
        ASSERT_EQ(written.size(), copied.size());
        for (size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(written[i].vertexOffset, copied[i].vertexOffset);
            EXPECT_EQ(written[i].vertexCount, copied[i].vertexCount);
            EXPECT_EQ(written[i].layer, copied[i].layer);
            EXPECT_EQ(written[i].verticesChanged, copied[i].verticesChanged);
        }
    }
}

TEST_F(RenderContextTest, AnEmptyFrameIsDrawnWithNullRecords)
{
    RenderContext& context = *mContext;
    context.AllocateVerts(6);
    context.StartFrame();
    context.SubmitFrame();
    ASSERT_EQ(Host().draws.size(), 1u);
    EXPECT_TRUE(Host().draws[0].meshes.empty());
    EXPECT_TRUE(Host().draws[0].nullMeshes);
    EXPECT_TRUE(Host().draws[0].nullVertices);
    EXPECT_EQ(Host().draws[0].vertexBytes, 0);
    EXPECT_TRUE(Host().spans.empty());

    // That frame still counts as seen: the next one sends no vertices.
    context.DrawMesh(Record(0, 6, 0, 1));
    context.SubmitFrame();
    EXPECT_TRUE(Host().spans.empty());
    ASSERT_EQ(Host().draws.size(), 2u);
    EXPECT_FALSE(Host().draws[1].meshes[0].verticesChanged);
}

TEST_F(RenderContextTest, WithoutADrawCallbackChangesWaitForALaterFrame)
{
    RenderContext& context = *mContext;
    KS::HostCallbacks::Set(&KS::HostCallbacks::drawMeshes, nullptr);
    context.RegisterMesh(1, context.AllocateVerts(6), 6);
    context.StartFrame();
    context.DrawMesh(Record(0, 6, 0, 1));
    context.SubmitFrame();
    EXPECT_TRUE(Host().spans.empty());

    HostRecord::InstallAll();
    context.SubmitFrame();
    ASSERT_EQ(Host().spans.size(), 1u);
    EXPECT_EQ(Host().spans[0].byteCount, 6 * 32);
    ASSERT_EQ(Host().draws.size(), 1u);
    EXPECT_TRUE(Host().draws[0].meshes[0].verticesChanged);
}

// A host that runs frames without taking them, as a game played with no
// renderer: a mesh rewritten every frame leaves one mark waiting for a later
// frame, not a list that grows by a range a frame.
TEST_F(RenderContextTest, ChangesWaitingForAHostDoNotPileUp)
{
    RenderContext& context = *mContext;
    KS::HostCallbacks::Set(&KS::HostCallbacks::drawMeshes, nullptr);
    const int32_t still = context.AllocateVerts(6);
    const int32_t moving = context.AllocateVerts(6);
    context.RegisterMesh(1, still, 6);
    context.RegisterMesh(2, moving, 6);
    auto frame = [&] {
        context.StartFrame();
        context.MarkVertexRangeChanged(moving, 6);
        context.DrawMesh(Record(still, 6, 0, 1));
        context.DrawMesh(Record(moving, 6, 0, 2));
        context.SubmitFrame();
    };
    frame();
    const uint64_t before = LiveHeap::Bytes();
    constexpr int kFrames = 100000;  // half an hour at 60 frames a second
    for (int i = 0; i < kFrames; ++i) {
        frame();
    }
    EXPECT_LT(LiveHeap::Bytes(), before + 4096) << kFrames << " frames no host took";

    // The first frame a host takes gets everything that changed meanwhile.
    HostRecord::InstallAll();
    context.SubmitFrame();
    ASSERT_EQ(Host().spans.size(), 1u);
    EXPECT_EQ(Host().spans[0].firstVertex, 0);
    EXPECT_EQ(Host().spans[0].byteCount, 12 * 32);
    ASSERT_EQ(Host().draws.size(), 1u);
    EXPECT_TRUE(Host().draws[0].meshes[1].verticesChanged);
}

TEST_F(RenderContextTest, BuiltInImagesAreBoundAndKeptByName)
{
    EXPECT_TRUE(mContext->GetWhiteImage().Valid());
    EXPECT_TRUE(mContext->GetErrorImage().Valid());
    EXPECT_TRUE(mContext->GetSoftDotImage().Valid());
    EXPECT_EQ(Host().events.front(), "created " + std::to_string(mPool));

    auto& shelf = BuiltInImageShelf::Images();
    const FakeImage& white = *shelf[{mPool, "White"}];
    EXPECT_EQ(white.Pixels().width, 8);
    EXPECT_EQ(white.Pixels().channels, 4);
    EXPECT_TRUE(std::all_of(white.FirstPixel(), white.FirstPixel() + 8 * 8 * 4, [](unsigned char b) { return b == 255; }));
    EXPECT_TRUE(mContext->GetErrorImage().Equal(shelf[{mPool, "Error"}]));
}

TEST(BuiltInImagesTest, SoftDotFallsOffFromTheMiddle)
{
    const KS::ImagePixels dot = KS::BuiltInImages::MakeSoftDot();
    ASSERT_EQ(dot.width, 32);
    ASSERT_EQ(dot.height, 32);
    ASSERT_EQ(dot.channels, 4);
    auto alpha = [&](int column, int row) { return int(dot.pixels[(size_t(row) * 32 + size_t(column)) * 4 + 3]); };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(31, 31), 0);
    EXPECT_EQ(alpha(15, 15), 232);
    EXPECT_EQ(alpha(16, 16), 232);
    const int middleRow[] = {0, 2, 6, 12, 20, 30, 41, 55, 71, 89, 109, 131, 154, 180, 207, 232};
    for (int column = 0; column < 16; ++column) {
        EXPECT_EQ(alpha(column, 15), middleRow[column]) << column;
        EXPECT_EQ(alpha(31 - column, 15), middleRow[column]) << column;
    }
    EXPECT_EQ(int(dot.pixels[0]), 255);
}

TEST_F(RenderContextTest, TexturesAreSharedAcrossContextsAndReleasedByTheLast)
{
    KS::Handle<FakeImage> image = NewImage(16, 8, 3);
    KS::Handle<RenderContext> other;
    const int32_t otherPool = NewContext(other);

    const int32_t texture = mContext->GetTextureHandle(image);
    ASSERT_EQ(Host().uploads.size(), 1u);
    EXPECT_EQ(Host().uploads[0].texture, texture);
    EXPECT_EQ(Host().uploads[0].width, 16);
    EXPECT_TRUE(Host().uploads[0].hasMips);
    // Levels 1 and 2 go through the update callback.
    ASSERT_EQ(Host().updates.size(), 2u);
    EXPECT_EQ(Host().updates[0].level, 1);
    EXPECT_EQ(Host().updates[0].width, 8);
    EXPECT_EQ(Host().updates[1].level, 2);
    EXPECT_FALSE(image->NeedsUpload());

    EXPECT_EQ(other->GetTextureHandle(image), texture);
    EXPECT_EQ(mContext->GetTextureHandle(image), texture);
    EXPECT_EQ(Host().uploads.size(), 1u);

    // Each context counts once: resetting one keeps the texture for the other.
    mContext->Reset();
    EXPECT_TRUE(Host().releases.empty());
    other->Reset();
    ASSERT_EQ(Host().releases.size(), 1u);
    EXPECT_EQ(Host().releases[0], std::make_pair(int(otherPool), int(texture)));

    // Gone from the shared map: the next request uploads again.
    EXPECT_NE(mContext->GetTextureHandle(image), texture);
    EXPECT_EQ(Host().uploads.size(), 2u);
}

TEST_F(RenderContextTest, ChangedPixelsAreSentAgainToTheSameTexture)
{
    KS::Handle<FakeImage> image = NewImage(4, 4, 1);
    const int32_t texture = mContext->GetTextureHandle(image);
    EXPECT_EQ(image->Prepared(), 1);
    EXPECT_TRUE(Host().updates.empty());
    EXPECT_FALSE(Host().uploads[0].hasMips);  // one level

    mContext->GetTextureHandle(image);
    EXPECT_TRUE(Host().updates.empty());

    image->Change();
    EXPECT_EQ(mContext->GetTextureHandle(image), texture);
    ASSERT_EQ(Host().updates.size(), 1u);
    EXPECT_EQ(Host().updates[0].texture, texture);
    EXPECT_EQ(Host().updates[0].level, 0);
    EXPECT_EQ(Host().uploads.size(), 1u);

    // A placeholder sends one level whatever its chain holds.
    KS::Handle<FakeImage> placeholder = NewImage(8, 8, 4);
    placeholder->SetPlaceholder(true);
    mContext->GetTextureHandle(placeholder);
    EXPECT_FALSE(Host().uploads.back().hasMips);
    EXPECT_EQ(Host().updates.size(), 1u);
}

TEST_F(RenderContextTest, AnImageStillLoadingDrawsWithTheErrorImage)
{
    KS::Handle<FakeImage> loading = KS::ObjectTracker::GetInstance()->CreateObject<FakeImage>(mPool);
    const int32_t error = mContext->GetTextureHandle(loading);
    ASSERT_EQ(Host().uploads.size(), 1u);
    EXPECT_EQ(error, Host().uploads[0].texture);
    EXPECT_EQ(mContext->GetTextureHandle(mContext->GetErrorImage()), error);
    EXPECT_EQ(mContext->GetTextureHandle(KS::Handle<KS::Object>()), error);

    // The fallback was not stored for the image: once loaded it gets its own.
    KS::ImagePixels pixels = KS::BuiltInImages::MakeWhite();
    loading->SetPixels(std::move(pixels));
    const int32_t own = mContext->GetTextureHandle(loading);
    EXPECT_NE(own, error);
    EXPECT_EQ(Host().uploads.size(), 2u);
}

TEST_F(RenderContextTest, TextureIdsFallBackToMinusOne)
{
    KS::Handle<FakeImage> image = NewImage(4, 4);
    // Without an upload callback there are no textures at all.
    KS::HostCallbacks::Set(&KS::HostCallbacks::textureUpload, nullptr);
    EXPECT_EQ(mContext->GetTextureHandle(image), -1);

    // A failed upload falls back to the error image, which fails too.
    HostRecord::InstallAll();
    Host().failUploads = true;
    EXPECT_EQ(mContext->GetTextureHandle(image), -1);
    EXPECT_EQ(Host().uploads.size(), 2u);

    // A context without built-in images ends the chain at once.
    KS::BuiltInImages::InstallFinder(nullptr);
    KS::Handle<RenderContext> bare;
    NewContext(bare);
    EXPECT_FALSE(bare->GetErrorImage().Valid());
    EXPECT_EQ(bare->GetTextureHandle(KS::Handle<KS::Object>()), -1);
}

TEST_F(RenderContextTest, ResetForgetsMeshesAndShutdownTellsTheHost)
{
    RenderContext& context = *mContext;
    context.RegisterMesh(1, context.AllocateVerts(6), 6);
    context.RegisterMesh(2, context.AllocateVerts(6), 6);
    context.DiscardMesh(1);
    context.StartFrame();
    context.DrawMesh(Record(6, 6, 0, 2));
    context.Reset();
    EXPECT_TRUE(context.GetVertexArray().empty());
    EXPECT_TRUE(context.GetFreeList().empty());
    EXPECT_EQ(context.GetVertexOffsetForMesh(2), -1);
    EXPECT_EQ(context.GetDrawList().size(), 1u);  // the draw list stays
    EXPECT_EQ(Host().events.back(), "clear " + std::to_string(mPool));

    context.Shutdown();
    const std::vector<std::string> tail(Host().events.end() - 2, Host().events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"clear " + std::to_string(mPool), "destroyed " + std::to_string(mPool)}));
    mContext.Clear();
    mContexts.front().second.Clear();
}

} // namespace
