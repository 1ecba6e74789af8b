/*
 * Checks lookup of game objects by 64-bit identifier over a plain list, and the predicate that
 * orders objects by identifier. The fixture makes objects in its own scene root and gives them
 * chosen identifiers. The lookup test passes them to the finder out of order, with a duplicate and
 * an empty handle among them, so the finder has to cope with all three. Both tests include a value
 * that is negative when signed, which a signed comparison would misplace.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "SceneRoot.h"
#include "scene/ListGameObjectFinder.h"

namespace {

using KS::GameObject;
using KS::Handle;

class ListGameObjectFinderTest : public ::testing::Test {
protected:
    Handle<GameObject> WithIdentifier(uint64_t identifier)
    {
        Handle<GameObject> object = mRoot.MakeObject();
        object->SetIdentifier(identifier);
        return object;
    }

    SceneRoot mRoot;
};

TEST_F(ListGameObjectFinderTest, FindsByIdentifierComparedAsUnsignedNumbers)
{
    // Equals 2^64 - 2, so huge + 1 further down is still a distinct absent value. From the maximum
    // it would wrap to 0, which is in the list.
    const uint64_t huge = ~uint64_t(0) - 1;  // negative as a signed number
    Handle<GameObject> first = WithIdentifier(40);
    Handle<GameObject> twin = WithIdentifier(40);
    std::vector<Handle<GameObject>> objects{WithIdentifier(huge), first, WithIdentifier(7), Handle<GameObject>(),
                                            twin, WithIdentifier(0), WithIdentifier(1000)};
    KS::ListGameObjectFinder finder(objects);

    for (uint64_t identifier : {uint64_t(0), uint64_t(7), uint64_t(1000), huge}) {
        Handle<GameObject> found = finder.FindByIdentifier(identifier);
        ASSERT_TRUE(found.Valid()) << identifier;
        EXPECT_EQ(found->GetIdentifier(), identifier);
    }
    EXPECT_TRUE(finder.FindByIdentifier(40).Equal(first));  // the earlier of two in the list
    // 39 and 41 sit on either side of the duplicated 40, and huge + 1 lies past the largest entry,
    // so a search that settles for the nearest neighbour fails here.
    for (uint64_t absent : {uint64_t(1), uint64_t(39), uint64_t(41), huge + 1}) {
        EXPECT_FALSE(finder.FindByIdentifier(absent).Valid()) << absent;
    }
    EXPECT_FALSE(KS::ListGameObjectFinder({}).FindByIdentifier(0).Valid());
}

TEST_F(ListGameObjectFinderTest, IdentifierSortOrdersByUnsignedIdentifier)
{
    Handle<GameObject> small = WithIdentifier(2);
    Handle<GameObject> huge = WithIdentifier(~uint64_t(0));
    EXPECT_TRUE(KS::IdentifierSort(small, huge));
    EXPECT_FALSE(KS::IdentifierSort(huge, small));
    // An object does not sort before itself: standard sorting and searching need a strict order.
    EXPECT_FALSE(KS::IdentifierSort(small, small));
}

} // namespace
