/*
 * Covers what a component type without described fields gets from GameComponent: an archive entry
 * holding just its type code, defaults kept on reading, and no info to offer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/Archive.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "scene/GameComponent.h"

namespace {

using KS::Archive;
using KS::Handle;

// A component whose state has an Init default but whose type writes no state.
class Counter : public KS::GameComponent {
public:
    // Differs from the member's initial 0, so a 5 shows that Init ran.
    void Init() override { mCount = 5; }
    int32_t GetTypeIdentifier() const override { return 'CNTR'; }
    const KS::StructDescription* Describe() const override { return nullptr; }

    int32_t mCount = 0;
};

template <typename T>
Handle<T> Make()
{
    return Handle<T>(KS::ObjectTracker::GetInstance()->CreateObject<T>(0));
}

TEST(GameComponentTest, BaseSerializeWritesTheTypeAndReadingKeepsDefaults)
{
    Handle<Counter> written = Make<Counter>();
    // Neither 0 nor 5, so a stored count would show up in the restored component.
    written->mCount = 9;
    Handle<Archive> archive = Make<Archive>();
    int32_t object = archive->Add('GOBJ', -1, nullptr, 0, true);
    int32_t entry = written->Serialize(archive, object, false);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(archive->FindChildIDByType('CNTR', object), entry);
    // Four bytes are the type code alone; the count of 9 is not among them.
    ASSERT_EQ(archive->GetLength(entry), 4u);
    const uint8_t stored[] = {'R', 'T', 'N', 'C'};  // little-endian 'CNTR'
    EXPECT_EQ(std::memcmp(archive->Get(entry), stored, 4), 0);
    EXPECT_EQ(written->Serialize(archive, object, true), entry + 1);  // the base ignores export

    KS::ByteBuffer bytes;
    ASSERT_TRUE(archive->EncodeBuffer(bytes));
    Handle<Archive> read = Make<Archive>();
    // The bytes are moved into the reader, so they must not be used afterwards.
    ASSERT_TRUE(read->DecodeBuffer(std::move(bytes)));
    Handle<Counter> restored = Make<Counter>();
    // The inner lookup finds the object entry at the top level (-1), the outer one the component
    // below it.
    restored->Deserialize(read, read->FindChildIDByType('CNTR', read->FindChildIDByType('GOBJ', -1)));
    EXPECT_EQ(restored->mCount, 5);
}

TEST(GameComponentTest, WithoutFieldsOrArchiveNothingIsOffered)
{
    Handle<Counter> component = Make<Counter>();
    EXPECT_EQ(component->GetInfo(false), nullptr);
    EXPECT_EQ(component->GetInfo(true), nullptr);
    component->UpdateInfo(nullptr);
    EXPECT_EQ(component->mCount, 5);
    // Without an archive there is no entry, which -1 reports.
    EXPECT_EQ(component->Serialize(Handle<Archive>(), -1, false), -1);
}

} // namespace
