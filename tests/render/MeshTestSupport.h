/*
 * Lets the mesh builder tests compare a builder's output with a table written in the test. A test
 * hands the returned offset and count to Read, which copies that range out of the context's vertex
 * array, then passes the copy to the checks. Being a copy, it keeps its values when a later
 * builder call rewrites or grows the array.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "render/MeshUtils.h"

// A vertex as the tests state it: position and texture coordinate.
struct Expected {
    float x, y, u, v;
};

// Builders write into a render context of their own pool.
class MeshFixture : public RenderContextFixture {
protected:
    std::vector<KS::RenderContext::Vertex> Read(int32_t offset, int32_t count) const
    {
        const std::vector<KS::RenderContext::Vertex>& all = mContext->GetVertexArray();
        EXPECT_GE(offset, 0);
        EXPECT_LE(size_t(offset + count), all.size());
        // EXPECT records a failure and carries on, so the bounds are tested again before iterators
        // are formed. Offset -1 with count 6 ends at 5, which the upper bound alone could accept.
        if (offset < 0 || size_t(offset + count) > all.size()) {
            return {};
        }
        return std::vector<KS::RenderContext::Vertex>(all.begin() + offset, all.begin() + offset + count);
    }

    // Positions (and texture coordinates unless skipped) within tolerance.
    static void ExpectVertices(const std::vector<KS::RenderContext::Vertex>& actual,
                               const std::vector<Expected>& expected, float tolerance = 1e-4f, bool uvs = true)
    {
        // A shorter table is allowed and checks just the start of the mesh.
        ASSERT_GE(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "vertex " << i;
            EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "vertex " << i;
            if (uvs) {
                EXPECT_NEAR(actual[i].u, expected[i].u, tolerance) << "vertex " << i;
                EXPECT_NEAR(actual[i].v, expected[i].v, tolerance) << "vertex " << i;
            }
        }
    }

    static bool AllWhite(const std::vector<KS::RenderContext::Vertex>& vertices)
    {
        for (const KS::RenderContext::Vertex& vertex : vertices) {
            if (vertex.r != 1.0f || vertex.g != 1.0f || vertex.b != 1.0f || vertex.a != 1.0f) {
                return false;
            }
        }
        return true;
    }
};
