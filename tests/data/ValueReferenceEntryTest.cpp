/*
 * Checks how a ValueReference is stored as a tagged entry in an archive and read back. Add writes
 * a 16-byte record under a parent marker, and Read looks it up by parent and tag, fills the
 * reference and reports whether a whole record was there. The fixture's members depend on their
 * declaration order, since the archive is made from the root and the marker is added to the
 * archive.
 */
#include <gtest/gtest.h>

#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "data/ValueReference.h"
#include "data/ValueReferenceEntry.h"
#include "scene/SceneTestSupport.h"

namespace {

using KS::Archive;
using KS::Handle;
using KS::ValueReference;
using KS::ValueReferenceEntry;

constexpr int32_t kTag = 'VALU';
constexpr uint64_t kVariable = 70001;

class ValueReferenceEntryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mRoot.MakeCurrentScene().Valid()); }

    SceneTest::SceneTestRoot mRoot{KS::AppRoot::kModePlayer};
    Handle<Archive> mArchive = mRoot.Make<Archive>();
    int32_t mParent = mArchive->AddMarker('PRNT', -1);
};

// Little-endian: the variable id, then the owner's identifier or the constant's bits.
TEST_F(ValueReferenceEntryTest, AnEntryHoldsTheInfoAndReadsBackBoundOrConstant)
{
    ValueReference bound;
    bound.LinkToVariable(kVariable, KS::GameObjectReference::CreateMonitoredReference(808, mRoot.Pool()));
    const int32_t entry = ValueReferenceEntry::Add(*mArchive, kTag, mParent, bound);
    ValueReferenceEntry::Add(*mArchive, kTag + 1, mParent, ValueReference(-3.25));
    ASSERT_GE(entry, 0);
    ASSERT_EQ(mArchive->GetLength(entry), 16u);
    const uint8_t* bytes = static_cast<const uint8_t*>(mArchive->Get(entry));
    EXPECT_EQ(KS::LoadLittleEndian64(bytes), kVariable);
    EXPECT_EQ(KS::LoadLittleEndian64(bytes + 8), 808u);

    // Starts as a constant and is used twice, so the first Read has to replace a constant by a
    // binding and the second a binding by a constant.
    ValueReference read(1.0);
    EXPECT_TRUE(ValueReferenceEntry::Read(*mArchive, mParent, kTag, read, mRoot.Pool()));
    EXPECT_EQ(read.GetVariableIdentifier(), kVariable);
    EXPECT_EQ(read.GetOwnerIdentifier(), 808u);
    EXPECT_TRUE(ValueReferenceEntry::Read(*mArchive, mParent, kTag + 1, read, mRoot.Pool()));
    EXPECT_TRUE(read.IsConstant());
    EXPECT_EQ(read.Get(mRoot.Pool()), -3.25);
}

TEST_F(ValueReferenceEntryTest, AMissingOrShortEntryReadsAsTheConstantZero)
{
    uint8_t bytes[16];
    ValueReference(5.0).SerializeToInfo().Store(bytes);
    // One byte less than a full record. The next tag has no entry at all, and both reads must end
    // the same way.
    mArchive->Add(kTag, mParent, bytes, 15, true);
    for (int32_t tag : {kTag, kTag + 1}) {
        ValueReference read;
        read.LinkToVariable(kVariable, Handle<KS::GameObjectReference>());
        EXPECT_FALSE(ValueReferenceEntry::Read(*mArchive, mParent, tag, read, mRoot.Pool()));
        EXPECT_TRUE(read.IsConstant());
        EXPECT_EQ(read.Get(mRoot.Pool()), 0.0);
    }
}

} // namespace
