#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "rendersystem/RenderSystemFixture.h"

namespace {

// A run of records is placed on the CPU into room taken once for the run;
// each record drawn alone is placed by the mesh program.
// The two must give one picture, whatever breaks the runs and however
// little transient room the frame has left.
class MeshRunTest : public RenderSystemFixture {
protected:
    static constexpr int kRecords = 200;
    static constexpr int kStrip = 6;      // first vertex of a mesh of three quads in a row

    void SetUp() override
    {
        RenderSystemFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        mLayout.Begin().Add(gfx::Attrib::Position, 2).Add(gfx::Attrib::TexCoord0, 2).Add(gfx::Attrib::Color0, 4).End();
        mWhite = Texture(1, 1, 4, {255, 255, 255, 255});
        mChecker = Texture(2, 2, 4, {255, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255, 255});
        Quad(mVertices);
        for (float shift : {-1.0f, 0.0f, 1.0f}) {
            const size_t first = mVertices.size();
            Quad(mVertices);
            for (size_t at = first; at < mVertices.size(); ++at) {
                mVertices[at].x = (mVertices[at].x + shift) / 3.0f;
            }
        }
    }

    // A half-transparent quad of record i, scattered over the image.
    Mesh Scattered(int i) const
    {
        const float tint[4] = {float(i % 5) / 4.0f, float(i % 7) / 6.0f, float(i % 3) / 2.0f, 0.5f};
        return Record(0, mWhite, float(i * 37 % 64), float(i * 23 % 64), 6.0f + float(i % 4), tint);
    }

    // A case of records: the scattered quads, each changed by change(i, record).
    struct Case {
        const char* name;
        std::function<void(int i, Mesh& mesh)> change;
    };
    std::vector<Mesh> RecordsOf(const Case& c) const
    {
        std::vector<Mesh> meshes;
        for (int i = 0; i < kRecords; ++i) {
            meshes.push_back(Scattered(i));
            c.change(i, meshes.back());
        }
        return meshes;
    }

    // Records with a command after each that draws nothing: every run is of one record.
    static std::vector<Mesh> Alone(const std::vector<Mesh>& meshes)
    {
        std::vector<Mesh> alone;
        for (const Mesh& mesh : meshes) {
            alone.push_back(mesh);
            Mesh command;
            command.vertexOffset = CLIP_DRAW;  // of a capture the list does not make
            command.vertexCount = 1;
            command.objectId = 99;
            alone.push_back(command);
        }
        return alone;
    }

    // Draws the list into the main image with room for only room more
    // transient vertices (all when negative); answers the picture, and in
    // taken the vertices of room the list used.
    std::vector<uint8_t> Draw(const std::vector<Mesh>& meshes, int64_t room = -1, uint32_t* taken = nullptr)
    {
        mRender.BeginFrame(false);
        gfx::GraphicsDevice& device = mRender.GetDevice();
        if (room >= 0) {
            const uint32_t fits = device.GetAvailTransientVertexBuffer(UINT32_MAX, mLayout);
            gfx::TransientVertexBuffer filler;
            EXPECT_TRUE(fits > room && device.AllocTransientVertexBuffer(&filler, fits - uint32_t(room), mLayout));
        }
        const uint32_t before = device.GetAvailTransientVertexBuffer(UINT32_MAX, mLayout);
        const float* data = reinterpret_cast<const float*>(mVertices.data());
        const int bytes = int(mVertices.size() * sizeof(Vertex));
        KS::RenderSystem_Base::KS_Callback_UpdateVertexBuffer(0, 0, data, bytes);
        KS::RenderSystem_Base::KS_Callback_DrawMeshes(0, meshes.data(), int(meshes.size()), data, bytes);
        if (taken != nullptr) {
            *taken = before - device.GetAvailTransientVertexBuffer(UINT32_MAX, mLayout);
        }
        mRender.EndFrame();
        return ReadImage(0);
    }

    static int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        int largest = a.size() == b.size() ? 0 : 256;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
        }
        return largest;
    }

    // The share of pixels the list changed from the empty list's picture.
    double Covered(const std::vector<uint8_t>& picture)
    {
        const std::vector<uint8_t> empty = Draw({});
        size_t changed = 0;
        for (size_t i = 0; i + 3 < picture.size(); i += 4) {
            changed += std::equal(picture.begin() + i, picture.begin() + i + 3, empty.begin() + i) ? 0 : 1;
        }
        return double(changed) / double(picture.size() / 4);
    }

    gfx::VertexLayout mLayout;
    std::vector<Vertex> mVertices;
    int mWhite = -1;
    int mChecker = -1;
};

TEST_F(MeshRunTest, ARunPlacedOnTheCpuDrawsItsRecordsAsEachDrawnAlone)
{
    const int checker = mChecker;
    const Case cases[] = {
        {"one run of plain quads", [](int, Mesh&) {}},
        {"turned and scaled unevenly",
         [](int i, Mesh& mesh) {
             mesh.rotation = i % 3 == 0 ? float(i * 17 % 360) : 0.0f;
             mesh.scaleX *= 1.0f + float(i % 3) / 2.0f;
         }},
        {"UV-mapped, clamped or repeating, with meshes of more vertices",
         [checker](int i, Mesh& mesh) {
             mesh.textureId = checker;
             const float clamped[4] = {0.25f, 0.25f, 0.75f, 0.75f}, repeating[4] = {0, 0, 2, 2};
             std::copy_n(i % 9 == 0 ? repeating : clamped, 4, mesh.uvOffsetScale);
             if (i % 5 == 0) {
                 mesh.vertexOffset = kStrip;
                 mesh.vertexCount = 18;
                 mesh.scaleX *= 3.0f;
             }
         }},
        {"keys breaking runs after one, two and three records",
         [checker](int i, Mesh& mesh) {
             if (i == 63 || i == 64 || (i >= 128 && i < 131) || i == kRecords - 1) {
                 mesh.textureId = checker;
             }
             mesh.blendMode = i >= 100 && i < 164 ? 2 : 1;
             mesh.filterMode = i >= 150 ? 1 : 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Mesh> meshes = RecordsOf(c);
        const std::vector<uint8_t> alone = Draw(Alone(meshes));
        EXPECT_GT(Covered(alone), 0.3);
        EXPECT_LE(LargestDifference(Draw(meshes), alone), 2);
    }
}

// Under a zoomed and panned camera a run's records are placed with the
// camera its last record saw; records that see another one, are turned, map
// their UVs another way or bring another texture or mode must still draw as
// each drawn alone, wherever in the run they come.
TEST_F(MeshRunTest, RecordsChangingMidRunUnderAMovedCameraDrawAsEachDrawnAlone)
{
    KS::PlayerRenderState* state = mRender.GetPlayerRenderState(0);
    ASSERT_NE(state, nullptr);
    state->zoom = 1.25f;
    state->panX = 3.0f;
    state->panY = -2.0f;
    const int checker = mChecker;
    const Case cases[] = {
        {"ignoring the zoom, the pan or both, alone and in stretches",
         [](int i, Mesh& mesh) {
             mesh.ignoreCameraZoom = i % 7 == 0 || (i >= 40 && i < 60);
             mesh.ignoreCameraPan = i % 5 == 0 || (i >= 50 && i < 80);
         }},
        {"turned records among unturned ones",
         [](int i, Mesh& mesh) { mesh.rotation = i % 4 == 1 || (i >= 90 && i < 95) ? float(i * 29 % 360) : 0.0f; }},
        {"UVs changing every record, the sampler flags now and then",
         [checker](int i, Mesh& mesh) {
             mesh.textureId = checker;
             const float shift = float(i % 8) / 32.0f;
             const float clamped[4] = {shift, 0.5f - shift, 0.5f + shift, 1.0f - shift};  // adding up to 2
             const float repeating[4] = {shift, 0.0f, 2.0f, 3.0f};
             std::copy_n(i % 6 == 3 ? repeating : clamped, 4, mesh.uvOffsetScale);
         }},
        {"the texture changing for a record and back, and for stretches",
         [checker](int i, Mesh& mesh) {
             if (i % 9 == 4 || (i >= 120 && i < 140)) {
                 mesh.textureId = checker;
             }
         }},
        {"blend and filter modes changing mid-run",
         [](int i, Mesh& mesh) {
             mesh.blendMode = i % 13 == 0 ? i % 6 : (i / 30) % 2;
             mesh.filterMode = i % 11 == 0 || (i >= 150 && i < 170) ? 1 : 0;
         }},
        {"records naming vertices outside the array amid the run",
         [](int i, Mesh& mesh) {
             if (i % 10 == 5) {
                 mesh.vertexOffset = 1 << 20;
             }
             mesh.scaleY *= 1.0f + float(i % 5) / 4.0f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Mesh> meshes = RecordsOf(c);
        const std::vector<uint8_t> alone = Draw(Alone(meshes));
        EXPECT_GT(Covered(alone), 0.2);
        EXPECT_LE(LargestDifference(Draw(meshes), alone), 2);
        // The run's room runs out part way.
        EXPECT_LE(LargestDifference(Draw(meshes, 300), alone), 2);
    }
}

TEST_F(MeshRunTest, ARunWithLittleTransientRoomDrawsTheRestOfItsRecordsAlone)
{
    std::vector<Mesh> meshes;
    for (int i = 0; i < kRecords; ++i) {
        meshes.push_back(Scattered(i));
    }
    const std::vector<uint8_t> alone = Draw(Alone(meshes));
    // No room for two records; room for some records and not the rest; room for all.
    for (int64_t room : {0, 500, kRecords * 6 + 8}) {
        SCOPED_TRACE(room);
        EXPECT_LE(LargestDifference(Draw(meshes, room), alone), 2);
    }
}

TEST_F(MeshRunTest, ARunKeepsOnlyTheRoomItsVerticesTake)
{
    // Two runs, broken by another texture: each takes the room of all the
    // records left and gives back what it did not place.
    std::vector<Mesh> meshes;
    for (int i = 0; i < kRecords; ++i) {
        meshes.push_back(Scattered(i));
        if (i == kRecords / 2) {
            meshes.back().textureId = mChecker;
        }
    }
    uint32_t taken = 0;
    Draw(meshes, -1, &taken);
    const uint32_t placed = (kRecords - 1) * 6;  // the record between the runs draws alone
    EXPECT_GE(taken, placed);
    EXPECT_LE(taken, placed + 2);  // alignment
}

} // namespace
