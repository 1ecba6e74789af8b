/*
 * Checks that a list linked to a text asset is refilled when the asset's file changes, and no
 * longer once the link has ended. The link is a receiver held by the list's entry: its event
 * identifier is the asset's unique id, and its list reference says which database to refill. The
 * tests write CSV files into a temporary project folder, link lists to them and rewrite the files
 * through ChangeFile, which runs a frame so that the change is delivered. Recorded events pile up
 * until taken, so they are drained before the step whose events matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Archive.h"
#include "core/ArchiveTestSupport.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "data/ListDatabase.h"
#include "data/ListDatabaseTextUpdatedEventReceiver.h"
#include "data/ListTestSupport.h"
#include "data/TextAsset.h"

namespace {

using namespace ListTest;
using KS::TextAsset;

const Handle<KS::GameObject> kNoOwner;

// The project's lists, linked to CSV files of the project folder.
class ListLinkTest : public ProjectListFixture {
protected:
    // A new list loaded from and linked to the file.
    uint64_t LinkedList(uint64_t id, const std::string& name, const std::string& csv)
    {
        Handle<TextAsset> asset = FileOf(name, csv);
        mDatabase->CreateListWithID(id);
        // Linking alone leaves the rows as they are, so the first content has to be loaded
        // separately. Both calls leave events behind, which are dropped here so that callers start
        // with none.
        mDatabase->LoadFromAsset(id, asset, kNoOwner);
        mDatabase->LinkToAsset(id, kNoOwner, asset);
        mObserver.Take();
        return id;
    }
};

TEST_F(ListLinkTest, LinkingDoesNotReadAndAChangeOfTheFileReloads)
{
    Handle<TextAsset> asset = FileOf("table.csv", "a,b");
    mDatabase->CreateListWithID(1);
    mDatabase->LinkToAsset(1, kNoOwner, asset);
    EXPECT_EQ(mDatabase->GetListRowCount(1), 0);
    EXPECT_TRUE(mDatabase->IsLinkedToAsset(1));
    EXPECT_TRUE(mDatabase->GetTextAsset(1).Equal(asset));
    const ListDatabase::List* list = mDatabase->GetList(1);
    ASSERT_TRUE(list->textReceiver.Valid());
    // The receiver listens under the asset's unique id, and its reference names the project lists,
    // which is how a reload gets back to this database.
    EXPECT_EQ(list->textReceiver->GetEventIdentifier(), asset->GetUniqueID());
    EXPECT_EQ(list->textReceiver->GetListReference().GetSourceKind(), KS::ListReference::kProjectLists);
    mObserver.Take();

    ChangeFile("table.csv", "x\ny,z");
    // A newline ends a row and a comma ends a cell, so "x\ny,z" becomes one row of one cell and
    // one row of two.
    EXPECT_EQ(Render(1), (std::vector<std::string>{"x", "y,z"}));
    EXPECT_EQ(mObserver.Take(), Events{"replaced 1"});

    // Asking about an id without a list gives false and an invalid handle.
    EXPECT_FALSE(mDatabase->IsLinkedToAsset(2));
    EXPECT_FALSE(mDatabase->GetTextAsset(2).Valid());
}

TEST_F(ListLinkTest, RelinkingDropsTheOldFilesReceiver)
{
    LinkedList(1, "old.csv", "old");
    Handle<TextAsset> newer = FileOf("new.csv", "new");
    mDatabase->LinkToAsset(1, kNoOwner, newer);
    mDatabase->LoadFromAsset(1, newer, kNoOwner);
    mObserver.Take();

    ChangeFile("old.csv", "old again");
    EXPECT_EQ(Render(1), std::vector<std::string>{"new"});
    EXPECT_TRUE(mObserver.Take().empty());

    ChangeFile("new.csv", "newer");
    EXPECT_EQ(Render(1), std::vector<std::string>{"newer"});
    EXPECT_EQ(mObserver.Take(), Events{"replaced 1"});  // one receiver, one reload
}

TEST_F(ListLinkTest, DeletedAndClearedListsHearNothingMore)
{
    LinkedList(1, "a.csv", "a");
    LinkedList(2, "b.csv", "b");
    mDatabase->DeleteList(1);
    mObserver.Take();
    ChangeFile("a.csv", "changed");
    EXPECT_TRUE(mObserver.Take().empty());

    // A list re-created under the same id is not refilled by its old link.
    mDatabase->CreateListWithID(1);
    mObserver.Take();
    ChangeFile("a.csv", "again");
    EXPECT_EQ(mDatabase->GetListRowCount(1), 0);

    // List 2 has stayed linked until now, so this shows that removing all lists ends a link just
    // as deleting one does.
    mDatabase->RemoveAll();
    mObserver.Take();
    ChangeFile("b.csv", "changed");
    EXPECT_TRUE(mObserver.Take().empty());
}

TEST_F(ListLinkTest, ADuplicateSharesTheLinkWithoutTakingItAway)
{
    LinkedList(1, "a.csv", "a");
    Handle<ListDatabase> copy = mDatabase->Duplicate(mPool);
    // The copy's entry holds the same receiver object, not a second one. Deleting the copy's list
    // must therefore leave the receiver registered, because the original list still depends on it.
    EXPECT_TRUE(copy->GetList(1)->textReceiver.Equal(mDatabase->GetList(1)->textReceiver));
    copy->DeleteList(1);
    copy.Clear();
    ChangeFile("a.csv", "still linked");
    EXPECT_EQ(Render(1), std::vector<std::string>{"still linked"});
}

TEST_F(ListLinkTest, AnInvalidAssetLinksNothingThatCouldReload)
{
    mDatabase->CreateListWithID(1);
    mDatabase->LinkToAsset(1, kNoOwner, Handle<TextAsset>());
    EXPECT_FALSE(mDatabase->IsLinkedToAsset(1));
    ASSERT_TRUE(mDatabase->GetList(1)->textReceiver.Valid());
    // A receiver is created even without an asset, but under event identifier 0, and the list does
    // not count as linked.
    EXPECT_EQ(mDatabase->GetList(1)->textReceiver->GetEventIdentifier(), 0u);
    mDatabase->LinkToAsset(5, kNoOwner, Handle<TextAsset>());  // no such list
    EXPECT_EQ(mDatabase->GetList(5), nullptr);
}

TEST_F(ListLinkTest, ALinkedListIsArchivedWithItsRowsAndLinkedAgainWhenRead)
{
    LinkedList(1, "Data/table.csv", "1,2");
    ChangeFile("Data/table.csv", "3");  // the archive keeps the rows the list holds
    Handle<KS::Archive> archive(KS::ObjectTracker::GetInstance()->CreateObject<KS::Archive>(mPool));
    int32_t lists = mDatabase->Serialize(archive, -1, false);
    int32_t entry = archive->GetChildID(lists, 0);
    int32_t path = archive->FindChildIDByType(ListDatabase::kAssetTag, entry);
    // A missing path entry would give a negative id, which must not reach Get below.
    ASSERT_GE(path, 0);
    EXPECT_EQ(std::string(static_cast<const char*>(archive->Get(path))), "Data/table.csv");

    mDatabase->Deserialize(ReencodeArchive(archive, mPool), -1, kNoOwner);
    EXPECT_EQ(Render(1), std::vector<std::string>{"3"});
    ASSERT_TRUE(mDatabase->IsLinkedToAsset(1));
    EXPECT_STREQ(mDatabase->GetTextAsset(1)->GetPath(), "Data/table.csv");
    mObserver.Take();

    // Reading replaced the old receiver: one change, one reload.
    ChangeFile("Data/table.csv", "4,5");
    EXPECT_EQ(Render(1), std::vector<std::string>{"4,5"});
    EXPECT_EQ(mObserver.Take(), Events{"replaced 1"});
}

TEST_F(ListLinkTest, AListOfAnotherDatabaseIsNotReloadedByMistake)
{
    // A scene's lists: no current scene holds them, so their reference finds no database.
    Handle<ListDatabase> scene(KS::ObjectTracker::GetInstance()->CreateObject<ListDatabase>(mPool));
    Handle<TextAsset> asset = FileOf("scene.csv", "a");
    scene->CreateListWithID(1);
    scene->LinkToAsset(1, kNoOwner, asset);
    // A reload that went by the id alone would put "b" into this list.
    mDatabase->CreateListWithID(1);  // the project list of the same id
    mObserver.Take();
    ChangeFile("scene.csv", "b");
    EXPECT_EQ(scene->GetListRowCount(1), 0);
    EXPECT_TRUE(mObserver.Take().empty());
}

} // namespace
