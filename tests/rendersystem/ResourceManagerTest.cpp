/*
 * Checks the typed resource manager through a resource class whose load only counts calls, then
 * the static texture registry. The fixture gives each of its tests a new manager and a zeroed load
 * counter, so they do not depend on one another. The texture test works on shared state instead
 * and has to empty it itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "render/ResourceManager.h"
#include "render/Texture.h"

namespace {

int sLoads = 0;

class CountingResource : public KS::Resource {
public:
    using Resource::Resource;
    // Reads nothing, so a name such as shaders/simple.prog needs no such file on disk.
    void LoadResource() override { ++sLoads; }
};

class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override { sLoads = 0; }
    KS::TypedResourceManager<CountingResource> mManager;
};

TEST_F(ResourceManagerTest, NamesAreStoredInLowerCaseAndFoundWhateverTheirCase)
{
    KS::Resource* created = mManager.CreateResource("Texture_12");
    EXPECT_EQ(created->GetName(), "texture_12");
    EXPECT_EQ(mManager.FindResourceByName("Texture_12"), created);
    EXPECT_EQ(mManager.FindResourceByName("TEXTURE_12"), created);
    // The start of a stored name must not match: texture_1 begins texture_12.
    EXPECT_EQ(mManager.FindResourceByName("Texture_1"), nullptr);
    // Creating under a name already held hands back the existing object, so the count stays at 1.
    EXPECT_EQ(mManager.CreateResource("texture_12"), created);
    EXPECT_EQ(mManager.Count(), 1u);
    EXPECT_EQ(sLoads, 0) << "creating does not load";
}

TEST_F(ResourceManagerTest, LoadingTwiceGivesTheSameObjectLoadedOnce)
{
    KS::Resource* first = mManager.LoadResource("shaders/simple.prog");
    KS::Resource* second = mManager.LoadResource("Shaders/Simple.prog");
    EXPECT_EQ(first, second);
    EXPECT_EQ(sLoads, 1);
}

TEST_F(ResourceManagerTest, FreeingDeletesOnlyWhatTheManagerHoldsAndEmptiesTheList)
{
    KS::Resource* a = mManager.CreateResource("a");
    KS::Resource* b = mManager.CreateResource("b");
    KS::Resource* c = mManager.CreateResource("c");
    CountingResource stranger("stranger");
    // b is held but not listed, so it must survive. stranger is listed but not held, and it lives
    // on the stack, so deleting it would be an error. a comes twice and must be deleted once.
    std::vector<KS::Resource*> list{c, &stranger, a, a};
    mManager.FreeResources(list);
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(mManager.Count(), 1u);
    EXPECT_EQ(mManager.At(0), b);
    mManager.FreeAllResources();
    EXPECT_EQ(mManager.Count(), 0u);
}

TEST(TextureRegistryTest, FreeingATypeLeavesTheOthers)
{
    auto* engine = static_cast<KS::Texture*>(KS::Texture::mResourceManager.CreateResource("texture_1"));
    engine->type = KS::Texture::kEngine;
    auto* thumbnail = static_cast<KS::Texture*>(KS::Texture::mResourceManager.CreateResource("thumb"));
    thumbnail->type = KS::Texture::kThumbnail;
    KS::Texture::FreeAllTexturesOfType(KS::Texture::kThumbnail);
    EXPECT_EQ(KS::Texture::mResourceManager.FindResourceByName("thumb"), nullptr);
    EXPECT_EQ(KS::Texture::mResourceManager.FindResourceByName("texture_1"), engine);
    // The registry outlives this test, so the texture that survived is removed here.
    KS::Texture::mResourceManager.FreeAllResources();
}

} // namespace
