/*
 * Checks that a network component's owner slot survives the archive and the editor cells. In the
 * archive the slot is the entry's four-byte little-endian payload; in the cells it is an index
 * into a list of eight player names. Both tests set the slot one way and read it back the other.
 */
#include <gtest/gtest.h>

#include "components/NetworkComponent.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/FieldInstance.h"
#include "support/TestRootBuilder.h"

namespace {

using KS::Archive;
using KS::Handle;
using KS::NetworkComponent;

// The owner slot is the entry's whole payload; an entry without one, or a
// short one, keeps the slot it had (the host's after Init).
TEST(NetworkComponentTest, TheOwnerSlotIsTheEntrysPayload)
{
    TestRootBuilder root;
    Handle<NetworkComponent> network = root.Make<NetworkComponent>();
    EXPECT_EQ(network->GetOwnerSlot(), 0);
    network->SetOwnerSlot(5);
    Handle<Archive> archive = root.Make<Archive>();
    const int32_t entry = network->Serialize(archive, -1, false);
    ASSERT_EQ(archive->GetLength(entry), 4u);
    EXPECT_EQ(KS::LoadLittleEndian32(KS::GetArchivePayload(*archive, entry, 4)), 5u);
    EXPECT_EQ(archive->GetChildCount(entry), 0);

    struct Case {
        const char* what;
        size_t length;
        int32_t slot;
    };
    // The bytes are the number 7 in little-endian order. The short case passes only the first two,
    // which would already spell 7, yet the slot must stay 0: a partial payload is ignored, not
    // widened.
    const uint8_t seven[4] = {7, 0, 0, 0};
    const Case cases[] = {{"whole", 4, 7}, {"none", 0, 0}, {"short", 2, 0}};
    for (const Case& c : cases) {
        Handle<NetworkComponent> loaded = root.Make<NetworkComponent>();
        loaded->Deserialize(archive, archive->Add('NETC', -1, seven, c.length, true));
        EXPECT_EQ(loaded->GetOwnerSlot(), c.slot) << c.what;
    }
}

TEST(NetworkComponentTest, TheCellNamesTheOwnerSlot)
{
    TestRootBuilder root;
    Handle<NetworkComponent> network = root.Make<NetworkComponent>();
    const KS::StructDescription* description = network->Describe();
    ASSERT_EQ(description->fieldCount, 1);
    EXPECT_EQ(description->fields[0].optionCount, 8);
    EXPECT_STREQ(description->fields[0].options[0], "Host (Player 0)");
    EXPECT_STREQ(description->fields[0].options[7], "Player 7");
    KS::FieldInstance* cells = network->GetInfo(true);
    // The option index is the slot number itself, so choosing index 3 makes player 3 the owner.
    cells[0].value.intValue = 3;
    network->UpdateInfo(cells);
    KS::DestroyFields(cells, description);
    EXPECT_EQ(network->GetOwnerSlot(), 3);
    EXPECT_EQ(network->GetInfo(false)[0].value.intValue, 3);
}

} // namespace
