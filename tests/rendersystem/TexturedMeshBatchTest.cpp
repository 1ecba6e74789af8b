#include <gtest/gtest.h>

#include <vector>

#include "render/Mesh.h"
#include "render/TexturedMeshBatch.h"

namespace {

using KS::TexturedMeshBatch;

// Two meshes of one vertex each, the second turned a quarter; the source
// array holds a vertex the run does not draw before each.
TEST(TexturedMeshBatchTest, ARunIsPlacedTintedAndMappedAsTheMeshProgramWould)
{
    const std::vector<float> source = {
        9, 9, 9, 9, 9, 9, 9, 9,                   // not drawn
        2, -1, 0.5f, 0.25f, 1, 0.5f, 0.25f, 1,    // the first mesh
        9, 9, 9, 9, 9, 9, 9, 9,                   // not drawn
        2, -1, 0.5f, 0.25f, 1, 0.5f, 0.25f, 1,    // the second mesh
    };
    Mesh plain;
    plain.vertexOffset = 1;
    plain.vertexCount = 1;
    const float tint[4] = {0.5f, 1.0f, 1.0f, 0.5f};
    const float mapping[4] = {0.125f, 0.25f, 0.5f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        plain.tintColor[i] = tint[i];
        plain.uvOffsetScale[i] = mapping[i];
    }
    Mesh turned = plain;
    turned.vertexOffset = 3;

    TexturedMeshBatch batch;
    TexturedMeshBatch::Key key;
    key.texture = 4;
    EXPECT_TRUE(batch.Begin(key));
    batch.Add({&plain, {0, 0, 3, 2}, {10, 20, 0, 1}});
    EXPECT_FALSE(batch.Begin(key));  // the same key continues the run
    batch.Add({&turned, {0, 0, 3, 2}, {10, 20, 90, 1}});
    ASSERT_EQ(batch.Count(), 2u);
    ASSERT_EQ(batch.VertexCount(), 2u);

    std::vector<float> placed(16, -1.0f);
    batch.Write(source.data(), placed.data());
    // Scaled (6, -2) moved to (10, 20); turned a quarter clockwise first, (-2, -6).
    const float expected[16] = {16, 18, 0.375f, 0.375f, 0.5f, 0.5f, 0.25f, 0.5f,
                                8,  14, 0.375f, 0.375f, 0.5f, 0.5f, 0.25f, 0.5f};
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(placed[size_t(i)], expected[i], 1e-5f) << "float " << i;
    }

    key.texture = 5;
    EXPECT_TRUE(batch.Begin(key));  // another texture starts another run
    EXPECT_EQ(batch.Count(), 0u);
}

} // namespace
