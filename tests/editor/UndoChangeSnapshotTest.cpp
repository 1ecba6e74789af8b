/*
 * Checks undo and redo of recording, deleting, updating and renaming scene snapshots. Edits that
 * should be steps go through DataEdits, while edits made on the scene directly leave no step
 * behind. The results are read back as the identifiers in list order, the recorded position or the
 * name. Order counts because a step remembers the index of its snapshot as well as the snapshot
 * itself.
 */
#include "editor/UndoChangeSnapshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "assets/ImageAsset.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/Snapshot.h"
#include "support/DataEdits.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::Handle;
using KS::Snapshot;
using KS::UndoChangeSnapshot;

class UndoChangeSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        mObject = mRoot.AddObject("Door", 10, 20);
    }

    KS::Scene& Scene() const { return *mRoot.Scene(); }
    Handle<UndoChangeSnapshot> NewStep(const char* name) const
    {
        return KS::UndoManager::CreateCheckpoint<UndoChangeSnapshot>(name, mRoot.Pool());
    }
    std::vector<uint64_t> Identifiers() const
    {
        std::vector<uint64_t> identifiers;
        for (int32_t i = 0; i < Scene().GetSnapshotCount(); ++i) {
            identifiers.push_back(Scene().GetSnapshotIdentifier(i));
        }
        return identifiers;
    }
    static std::string Name(const Handle<Snapshot>& snapshot) { return snapshot->GetName()->CString(); }
    // Record 0 is read as that of the object SetUp adds, whose x starts at 10. With no records,
    // at() throws instead of reading past the end.
    static float RecordedX(const Handle<Snapshot>& snapshot) { return snapshot->GetRecords().at(0).position.x; }

    EditorTestRoot mRoot;
    // Built from mRoot, so it has to be declared after it: members are constructed in order of
    // declaration and destroyed in reverse.
    DataEdits mEdits{mRoot};
    Handle<KS::GameObject> mObject;
};

TEST_F(UndoChangeSnapshotTest, ARecordingComesBackAsTheSameSnapshotInItsPlace)
{
    mEdits.RecordSnapshot();
    Handle<Snapshot> second = mEdits.RecordSnapshot();
    mEdits.RecordSnapshot();
    const std::vector<uint64_t> all = Identifiers();
    Undo();
    Undo();
    EXPECT_EQ(Identifiers(), (std::vector<uint64_t>{all[0]}));
    Redo();
    EXPECT_EQ(Identifiers(), (std::vector<uint64_t>{all[0], all[1]}));
    // The redo lists the very object that was recorded and not a copy, so handles taken earlier
    // still point to the listed snapshot.
    EXPECT_TRUE(Scene().GetSnapshot(1).Equal(second));
    EXPECT_EQ(Name(second), "Untitled Snapshot");

    // Already listed again (by a road without undo): the list stays as it is.
    Undo();
    // Puts the snapshot back between the undo and the redo, so the redo meets a list that already
    // holds it and must not add it twice.
    Scene().InsertSnapshot(second, 1);
    Redo();
    EXPECT_EQ(Identifiers(), (std::vector<uint64_t>{all[0], all[1]}));
}

TEST_F(UndoChangeSnapshotTest, TheThirdOfFourDeletedComesBackThirdWithItsRecords)
{
    for (int i = 0; i < 4; ++i) {
        // The captures hold x = 0, 1, 2 and 3, so the snapshot at index 2 can be told by its
        // recorded x of 2. They are made on the scene directly, which leaves the deletion as the
        // only step.
        mObject->SetLocalPosition({float(i), 0.0f});
        Scene().CaptureSnapshot(-1);
    }
    const std::vector<uint64_t> all = Identifiers();
    Handle<Snapshot> third = Scene().GetSnapshot(2);
    mEdits.DeleteSnapshot(2);
    EXPECT_EQ(Scene().GetSnapshotCount(), 3);
    Undo();
    EXPECT_EQ(Identifiers(), all);
    EXPECT_TRUE(Scene().GetSnapshot(2).Equal(third));
    EXPECT_FLOAT_EQ(RecordedX(third), 2.0f);
    Redo();
    EXPECT_EQ(Identifiers(), (std::vector<uint64_t>{all[0], all[1], all[3]}));
}

TEST_F(UndoChangeSnapshotTest, AnUpdateUndoesItsRecordsButNotTheThumbnail)
{
    // CaptureSnapshot returns an identifier, which has to be turned into an index before
    // GetSnapshot can use it.
    Handle<Snapshot> snapshot = Scene().GetSnapshot(Scene().FindSnapshotIndex(Scene().CaptureSnapshot(-1)));
    snapshot->SetName("Open");
    const uint64_t identifier = snapshot->GetIdentifier();
    mObject->SetLocalPosition({99.0f, 20.0f});
    mEdits.UpdateSnapshot(snapshot);
    Handle<KS::ImageAsset> thumbnail = Handle<KS::ImageAsset>(
        KS::ObjectTracker::GetInstance()->CreateObject<KS::ImageAsset>(mRoot.Pool()));
    // The image is added after the update step was made, and is found by the snapshot's
    // identifier. Undo changes the records and must leave both the identifier and this image
    // alone.
    Scene().AddSnapshotImage(thumbnail, identifier);
    EXPECT_FLOAT_EQ(RecordedX(snapshot), 99.0f);

    Undo();
    EXPECT_FLOAT_EQ(RecordedX(snapshot), 10.0f);
    EXPECT_EQ(snapshot->GetIdentifier(), identifier);
    EXPECT_EQ(Name(snapshot), "Open");
    EXPECT_TRUE(Scene().GetSnapshotImage(identifier).Equal(thumbnail));
    Redo();
    EXPECT_FLOAT_EQ(RecordedX(snapshot), 99.0f);
    EXPECT_TRUE(Scene().GetSnapshotImage(identifier).Equal(thumbnail));
}

TEST_F(UndoChangeSnapshotTest, TwoRenamesAreTwoSteps)
{
    Handle<Snapshot> snapshot = mEdits.RecordSnapshot();
    mEdits.RenameSnapshot(snapshot, "Morning");
    mEdits.RenameSnapshot(snapshot, "Noon");
    // The recording and the two renames. The renames do not merge, so the undos pass through
    // "Morning" on the way back.
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), 3);
    Undo();
    EXPECT_EQ(Name(snapshot), "Morning");
    Undo();
    EXPECT_EQ(Name(snapshot), "Untitled Snapshot");
    Redo();
    Redo();
    EXPECT_EQ(Name(snapshot), "Noon");
}

TEST_F(UndoChangeSnapshotTest, ASnapshotNotInTheSceneOrAChangedListIsLeftAlone)
{
    // Created but never put into the scene, so the step finds no index for it and records -1.
    // Undoing a deletion would otherwise list the snapshot again.
    Handle<Snapshot> loose(KS::ObjectTracker::GetInstance()->CreateObject<Snapshot>(mRoot.Pool()));
    Handle<UndoChangeSnapshot> step = NewStep("Delete Snapshot");
    step->SetSnapshot(loose, UndoChangeSnapshot::kDeleted);
    EXPECT_EQ(step->GetIndex(), -1);
    step->Undo();
    EXPECT_EQ(Scene().GetSnapshotCount(), 0);

    // The recorded place now holds another snapshot: undo of the recording keeps it.
    mEdits.RecordSnapshot();
    const uint64_t other = Scene().CaptureSnapshot(-1);
    // Removing the first snapshot moves the other from index 1 to 0, the place the recording
    // remembers. The undo must therefore check which snapshot is there and not delete by index
    // alone.
    Scene().DeleteSnapshot(0);
    Undo();
    EXPECT_EQ(Identifiers(), (std::vector<uint64_t>{other}));
}

} // namespace
