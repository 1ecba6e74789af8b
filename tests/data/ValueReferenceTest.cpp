#include <gtest/gtest.h>

#include <cstring>

#include "data/ValueReference.h"
#include "scene/SceneRoot.h"
#include "scene/ReferenceMonitor.h"
#include "scene/SceneManager.h"

namespace {

using KS::GameObjectReference;
using KS::Handle;
using KS::ValueReference;

// A root with a scene manager, so created owner references can be monitored.
class ValueReferenceTest : public ::testing::Test {
protected:
    SceneRoot mScenes;
    const int32_t mPool = mScenes.Pool();
    KS::SceneManager& mSceneManager = mScenes.Scenes();
};

TEST_F(ValueReferenceTest, AConstantAnswersItselfInAnyPool)
{
    ValueReference value;
    EXPECT_TRUE(value.IsConstant());
    EXPECT_EQ(value.Get(mPool), 0.0);
    value.Set(2.5, -7);  // a pool without a root
    EXPECT_EQ(value.Get(-7), 2.5);
    EXPECT_EQ(ValueReference(1.0).Get(mPool), 1.0);
}

TEST_F(ValueReferenceTest, InfoIsTwoWordsWithTheConstantsBits)
{
    const ValueReference::Info info = ValueReference(2.5).SerializeToInfo();
    unsigned char bytes[16];
    static_assert(sizeof(info) == sizeof(bytes));
    std::memcpy(bytes, &info, sizeof(bytes));
    const double constant = 2.5;
    unsigned char expected[16] = {};
    std::memcpy(expected + 8, &constant, 8);
    EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);
    EXPECT_EQ(info.GetConstant(), 2.5);
}

TEST_F(ValueReferenceTest, SerializeGivesTheIdAndOwnerOfABoundReference)
{
    ValueReference value(4.0);
    value.LinkToVariable(70000, Handle<GameObjectReference>());
    EXPECT_FALSE(value.IsConstant());
    ValueReference::Info info = value.SerializeToInfo();
    EXPECT_EQ(info.variableIdentifier, 70000u);
    EXPECT_EQ(info.payload, 0u);  // not the old constant

    value.LinkToVariable(70000, GameObjectReference::CreateMonitoredReference(555, mPool));
    info = value.SerializeToInfo();
    EXPECT_EQ(info.payload, 555u);
    EXPECT_EQ(value.GetOwnerIdentifier(), 555u);
}

TEST_F(ValueReferenceTest, DeserializeReadsEachForm)
{
    ValueReference value(9.0);
    value.DeserializeFromInfo(nullptr, mPool);
    EXPECT_TRUE(value.IsConstant());
    EXPECT_EQ(value.Get(mPool), 0.0);

    const ValueReference::Info constant = ValueReference::Info::Constant(-3.25);
    value.DeserializeFromInfo(&constant, mPool);
    EXPECT_EQ(value.Get(mPool), -3.25);
    EXPECT_FALSE(value.GetOwnerReference().Valid());

    const ValueReference::Info unowned = ValueReference::Info::Bound(70001, 0);
    value.DeserializeFromInfo(&unowned, mPool);
    EXPECT_EQ(value.GetVariableIdentifier(), 70001u);
    EXPECT_EQ(value.Get(mPool), 0.0);
    EXPECT_FALSE(value.GetOwnerReference().Valid());

    mSceneManager.PushNewReferenceMonitor();
    const ValueReference::Info owned = ValueReference::Info::Bound(70002, 808);
    value.DeserializeFromInfo(&owned, mPool);
    ASSERT_TRUE(value.GetOwnerReference().Valid());
    EXPECT_EQ(value.GetOwnerReference()->GetValue(), 808u);
    const auto& monitored = mSceneManager.GetReferenceMonitor()->GetReferences();
    ASSERT_EQ(monitored.size(), 1u);
    EXPECT_TRUE(monitored[0].Equal(value.GetOwnerReference()));
    mSceneManager.PopReferenceMonitor(false);
}

TEST_F(ValueReferenceTest, UpdateIdentifierAndValueSharesOwnersAndKeepsThemForConstants)
{
    ValueReference value;
    value.UpdateIdentifierAndValue(70000, 11, 8.0, mPool);
    EXPECT_EQ(value.Get(mPool), 0.0);
    EXPECT_EQ(value.GetOwnerIdentifier(), 11u);

    // A copy shares the owner object, so an in-place change shows in both.
    ValueReference copy = value;
    value.UpdateIdentifierAndValue(70000, 12, 0.0, mPool);
    EXPECT_EQ(copy.GetOwnerIdentifier(), 12u);
    EXPECT_TRUE(copy.GetOwnerReference().Equal(value.GetOwnerReference()));

    value.UpdateIdentifierAndValue(0, 0, 5.0, mPool);
    EXPECT_TRUE(value.IsConstant());
    EXPECT_EQ(value.Get(mPool), 5.0);
    EXPECT_TRUE(value.GetOwnerReference().Valid());  // kept for a constant
    EXPECT_EQ(value.GetOwnerIdentifier(), 0u);       // but not reported

    value.UpdateIdentifierAndValue(70000, 0, 0.0, mPool);
    EXPECT_FALSE(value.GetOwnerReference().Valid());
}

} // namespace
