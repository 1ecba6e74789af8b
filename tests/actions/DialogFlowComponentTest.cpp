/*
 * Tests the component that turns a script asset into dialog blocks and keeps the references a
 * dialog needs. One group sends its settings through archives, including old and damaged entries,
 * and through editor cells. Another follows the script: loading it, parsing it again after a
 * change, and editing blocks in memory. The save tests compare the project file byte for byte,
 * since a save may replace only the edited spans. Parsing depends on the asset's load being
 * announced, so tests that change or load a script in the background fire the events before they
 * look at the blocks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "actions/DialogFlowScene.h"
#include "assets/AssetDatabase.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/JobManager.h"
#include "data/TextDatabase.h"

namespace {

using KS::Archive;
using KS::DialogFlowComponent;
using KS::Handle;

class DialogFlowComponentTest : public ::testing::Test {
protected:
    // Puts a new component on a new object, so values found after a Deserialize come from the
    // entry and not from the scene's own dialog.
    Handle<DialogFlowComponent> MakeFlow() const
    {
        return mScene.AddObject("Copy")->AddComponent<DialogFlowComponent>();
    }
    Handle<Archive> MakeArchive() const { return mScene.Root().Make<Archive>(); }
    // Writes a whole eight-byte identifier. Payloads of other sizes are added by hand where a test
    // wants a damaged entry.
    int32_t AddValue(Archive& archive, int32_t type, int32_t parent, uint64_t value) const
    {
        return archive.Add(type, parent, &value, sizeof(value), true);
    }

    DialogFlowScene mScene;
};

TEST_F(DialogFlowComponentTest, TheEntryKeepsReferencesSlotsLibrariesAndTheScriptPath)
{
    mScene.Root().Write("Talk.txt", ":: Start\nHi.\n:: Two\nBye.\n");
    Handle<KS::TextAsset> script =
        mScene.Root().Root().Get<KS::AssetDatabase>()->LoadAsset<KS::TextAsset>("Talk.txt", true);
    ASSERT_TRUE(script.Valid() && script->Loaded());
    DialogFlowComponent& flow = mScene.Flow();
    flow.SetScript(script);
    flow.GetClickToContinue()->SetValue(0xC7C);
    flow.AddActionLibrary(0x11B2);
    // One slot has only a text and the other only an object. Identifier 0 makes no reference at
    // all, which is why the slots are later checked for an invalid handle and not for a value of
    // 0.
    ASSERT_TRUE(flow.AddChoiceSlot(0x7E47, 0));
    ASSERT_TRUE(flow.AddChoiceSlot(0, 0x0B1));
    Handle<Archive> archive = MakeArchive();
    const int32_t entry = flow.Serialize(archive, -1, false);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(archive->GetLength(entry), 1u);
    const int32_t slots = archive->FindChildIDByType('DTBO', entry);
    ASSERT_GE(slots, 0);
    EXPECT_EQ(archive->GetChildCount(slots), 2);
    EXPECT_LT(archive->FindChildIDByType('OPMR', archive->GetChildID(slots, 0)), 0) << "no reference, no entry";

    Handle<DialogFlowComponent> copy = MakeFlow();
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetTextBox()->GetValue(), flow.GetTextBox()->GetValue());
    EXPECT_EQ(copy->GetClickToContinue()->GetValue(), 0xC7Cu);
    // The scene's dialog already had one library, so the one added above is second, at index 1.
    ASSERT_EQ(copy->GetActionLibraries().size(), 2u);
    EXPECT_EQ(copy->GetActionLibraries()[1]->GetValue(), 0x11B2u);
    ASSERT_EQ(copy->GetChoiceSlots().size(), 2u);
    EXPECT_EQ(copy->GetChoiceSlots()[0].text->GetValue(), 0x7E47u);
    EXPECT_FALSE(copy->GetChoiceSlots()[0].object.Valid());
    EXPECT_FALSE(copy->GetChoiceSlots()[1].text.Valid());
    EXPECT_EQ(copy->GetChoiceSlots()[1].object->GetValue(), 0x0B1u);
    EXPECT_EQ(copy->GetScript().Get(), script.Get()) << "the same asset, already loaded, so parsed at once";
    EXPECT_EQ(copy->GetBlocks().size(), 2u);
    EXPECT_EQ(copy->GetInformation(), "2 blocks");
    // The script is parsed during the load, but no block becomes current until the dialog is
    // started.
    EXPECT_EQ(copy->GetCurrentBlockIndex(), -1);
    EXPECT_FALSE(copy->IsRunning()) << "loading does not start the dialog";
}

TEST_F(DialogFlowComponentTest, OlderAndDamagedEntriesReadSafely)
{
    // Without 'DLBL': one library from a lone 'DLIB', or value 0; a script "none" is no script.
    for (bool lone : {true, false}) {
        Handle<Archive> archive = MakeArchive();
        const int32_t entry = archive->Add('DGFL', -1, "", 1, true);
        if (lone) {
            AddValue(*archive, 'DLIB', entry, 0x77);
        }
        KS::CopyStringToArchive(archive, 'DTXT', "none", entry);
        Handle<DialogFlowComponent> flow = MakeFlow();
        flow->Deserialize(archive, entry);
        ASSERT_EQ(flow->GetActionLibraries().size(), 1u);
        // With no list the result is still one library: the lone child's 0x77, or a reference with
        // value 0 when that is missing too.
        EXPECT_EQ(flow->GetActionLibraries()[0]->GetValue(), lone ? 0x77u : 0u);
        EXPECT_FALSE(flow->GetScript().Valid());
        EXPECT_EQ(flow->GetTextBox()->GetValue(), 0u);
    }

    // Lists longer than the editor shows are read whole; short payloads read as no object.
    Handle<Archive> archive = MakeArchive();
    const int32_t entry = archive->Add('DGFL', -1, "", 1, true);
    // The payloads of both lists stay the same while a thousand children are added below them. The
    // sizes read back show that the children decide the length.
    const int32_t slots = archive->Add('DTBO', entry, "\x01\x00\x00\x00", 4, true);
    const int32_t libraries = archive->Add('DLBL', entry, "\x01\x00\x00\x00", 4, true);
    for (int i = 0; i < 1000; ++i) {
        const int32_t element = archive->Add('DTBE', slots, "", 1, true);
        AddValue(*archive, 'OPTX', element, uint64_t(i + 1));
        // Two bytes cannot hold an identifier, so the slot is kept with its text and simply has no
        // object.
        archive->Add('OPMR', element, "ab", 2, true);
        AddValue(*archive, 'DLIB', libraries, uint64_t(i + 1));
    }
    archive->Add('DLIB', libraries, "xyz", 3, true);
    Handle<DialogFlowComponent> flow = MakeFlow();
    flow->Deserialize(archive, entry);
    ASSERT_EQ(flow->GetChoiceSlots().size(), 1000u);
    EXPECT_EQ(flow->GetChoiceSlots()[999].text->GetValue(), 1000u);
    EXPECT_FALSE(flow->GetChoiceSlots()[0].object.Valid());
    // The library with the three-byte payload still counts as an element: 1000 + 1 = 1001.
    EXPECT_EQ(flow->GetActionLibraries().size(), 1001u);
    EXPECT_TRUE(flow->AddChoiceSlot(1, 1));

    // Only the cells are capped: an edit of what they show keeps the rest.
    KS::FieldInstance* cells = flow->GetInfo(true);
    ASSERT_NE(cells, nullptr);
    // Cells stand in the order of the description's fields, so the index of a field found by its
    // id is also the index of its cell.
    for (int32_t i = 0; i < flow->Describe()->fieldCount; ++i) {
        if (flow->Describe()->fields[i].id == 'OPTX' || flow->Describe()->fields[i].id == 'DLIB') {
            ASSERT_EQ(cells[i].elementCount, DialogFlowComponent::kMaxShownElements);
            // Changing the first shown element and marking the cell forces the update to write the
            // list back. Element 999 lies past the shown part and must come through unchanged.
            cells[i].value.elements[0].value.objectID = 0;
            cells[i].modified = 1;
        }
    }
    flow->UpdateInfo(cells);
    KS::DestroyFields(cells, flow->Describe());
    // The 1000 slots read from the entry and the one added afterwards; the update must not cut the
    // list down to the shown length.
    ASSERT_EQ(flow->GetChoiceSlots().size(), 1001u);
    EXPECT_EQ(flow->GetChoiceSlots()[999].text->GetValue(), 1000u);
    EXPECT_EQ(flow->GetActionLibraries().size(), 1001u);
    EXPECT_EQ(flow->GetActionLibraries()[999]->GetValue(), 1000u);
}

TEST_F(DialogFlowComponentTest, EditedCellsSetSlotsAndLibraries)
{
    DialogFlowComponent& flow = mScene.Flow();
    ASSERT_TRUE(flow.AddChoiceSlot(0x1001, 0x1002));
    KS::FieldInstance* cells = flow.GetInfo(true);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells[0].value.text, nullptr) << "a script without a path leaves its cell alone";
    EXPECT_EQ(cells[2].elementCount, 1);
    EXPECT_EQ(cells[5].elementCount, 1);
    // The slot refers to 0x1001, which resolves to nothing, so the cell shows -1 and still counts
    // as one element.
    EXPECT_EQ(cells[5].value.elements[0].value.objectID, -1) << "no such object in the scene";
    EXPECT_EQ(cells[6].elementCount, 1);
    // Three choice texts (one made new), two choice objects, no library.
    cells[5].elementCount = 3;
    for (int i = 0; i < 3; ++i) {
        // Cells identify objects by their unique ID, while references store the identifier. The
        // update translates between them, so the checks below compare against GetIdentifier.
        cells[5].value.elements[i].value.objectID = int64_t(mScene.Teller().GetUniqueID());
    }
    cells[6].elementCount = 2;
    cells[6].value.elements[0].value.objectID = int64_t(mScene.Teller().GetUniqueID());
    cells[6].value.elements[1].value.objectID = int64_t(mScene.Teller().GetUniqueID());
    // Only the text cell is marked, yet the object cell is applied with it, because both lists
    // describe the same slots. The longer one sets the count: 3 texts and 2 objects give 3 slots,
    // the last without an object.
    cells[5].modified = 1;
    cells[2].elementCount = 0;
    cells[2].modified = 1;
    flow.UpdateInfo(cells);
    KS::DestroyFields(cells, flow.Describe());

    ASSERT_EQ(flow.GetChoiceSlots().size(), 3u);
    const uint64_t teller = mScene.Teller().GetIdentifier();
    EXPECT_EQ(flow.GetChoiceSlots()[2].text->GetValue(), teller);
    EXPECT_EQ(flow.GetChoiceSlots()[1].object->GetValue(), teller);
    EXPECT_FALSE(flow.GetChoiceSlots()[2].object.Valid());
    EXPECT_TRUE(flow.GetActionLibraries().empty());
}

TEST_F(DialogFlowComponentTest, AChangedScriptIsParsedAgainKeepingTheCurrentBlock)
{
    mScene.Root().Write("Talk.txt", ":: A\nOne.\n");
    KS::AssetDatabase& assets = *mScene.Root().Root().Get<KS::AssetDatabase>();
    Handle<KS::TextAsset> script = assets.LoadAsset<KS::TextAsset>("Talk.txt", true);
    mScene.Flow().SetScript(script);
    ASSERT_EQ(mScene.Flow().GetBlocks().size(), 1u);
    // The dialog has to be running with block 0 current, otherwise there would be no position for
    // the new parse to keep.
    mScene.Run(mScene.Control(KS::DialogAction::kStartDialog));
    mScene.Frame();
    ASSERT_EQ(mScene.Flow().GetCurrentBlockIndex(), 0);

    mScene.Root().Write("Talk.txt", ":: A\nOne again.\n:: B\nTwo.\n");
    assets.RefreshAsset("Talk.txt");
    // The refresh only gets the component to parse again once the events are fired; without this
    // step the old single block would still be there.
    mScene.Root().FireEvents();
    ASSERT_EQ(mScene.Flow().GetBlocks().size(), 2u);
    EXPECT_EQ(mScene.Flow().GetInformation(), "2 blocks");
    EXPECT_EQ(mScene.Flow().GetCurrentBlockIndex(), 0);
    EXPECT_STREQ(mScene.Flow().GetCurrentBlockText(), "One again.");
    EXPECT_EQ(mScene.Flow().GetBlockByLabel("B"), 1);
}

TEST_F(DialogFlowComponentTest, BlockEditsStayInMemoryAndIgnoreIndicesOutside)
{
    mScene.Load(":: A\nOne.\n[wave]\nTwo.\n");
    DialogFlowComponent& flow = mScene.Flow();
    // With two blocks the valid indices are 0 and 1, so 2 is the first one past the end.
    for (int32_t index : {-1, 2, 1000}) {
        flow.SetBlockText(index, "x");
        flow.SetBlockActionName(index, "x");
    }
    flow.SetBlockText(1, "Edited \xC3\xA9");
    flow.SetBlockActionName(0, "bow");
    EXPECT_STREQ(flow.GetScriptData().TextOf(flow.GetBlocks()[1]), "Edited \xC3\xA9");
    EXPECT_STREQ(flow.GetScriptData().CString(flow.GetBlocks()[0].actionName), "bow");
    // The bytes C3 A9 are UTF-8 for one character: 3 × 64 + 41 = 233, or 0xE9. Finding it shows
    // that edited text is collected too, not just the text that was parsed.
    const std::vector<int32_t> used = mScene.Root().Database().GetUniqueCharacters();
    EXPECT_NE(std::find(used.begin(), used.end(), 0xE9), used.end()) << "the edited text's characters are used";
    EXPECT_EQ(flow.AddBlock(nullptr, "C", "Three."), 2);
    EXPECT_FALSE(flow.GetBlocks()[2].hasActionName);
    EXPECT_EQ(flow.GetBlockByLabel("C"), -1) << "the label map waits for the next parse";
    flow.SaveToAsset();
    // Parsing starts again from the script's own text, so the added block and both edits are gone:
    // two blocks remain and the second reads "Two." again.
    flow.ProcessText();
    EXPECT_EQ(flow.GetBlocks().size(), 2u);
    EXPECT_STREQ(flow.GetScriptData().TextOf(flow.GetBlocks()[1]), "Two.");
}

// The project file's bytes.
std::string ReadFile(const std::string& path)
{
    // Binary mode keeps line ends as they are on disk, which the byte comparisons need. A file
    // that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DialogFlowSaveTest : public DialogFlowComponentTest {
protected:
    // Blocks: the first line's text, "A", "wave" with its text, and "B", whose text is
    // joined around an assignment; the layout around them is the designer's.
    static constexpr const char* kScript = "// a note\n:: A\n[wave]\n  One line.  \n\n:: B\nTwo,\n[x = 1]\nthree.\n";

    // Writes the original script before loading it, so each call starts from the same bytes. The
    // count uses EXPECT because ASSERT returns without a value and cannot be used in a function
    // that returns one.
    DialogFlowComponent& Open()
    {
        mScene.Root().Write("Talk.txt", kScript);
        Handle<KS::TextAsset> script = Assets().LoadAsset<KS::TextAsset>("Talk.txt", true);
        mScene.Flow().SetScript(script);
        EXPECT_EQ(mScene.Flow().GetBlocks().size(), 4u);
        return mScene.Flow();
    }
    KS::AssetDatabase& Assets() const { return *mScene.Root().Root().Get<KS::AssetDatabase>(); }
    std::string File() const { return ReadFile(mScene.Root().FolderPath() + "/Talk.txt"); }
};

TEST_F(DialogFlowSaveTest, EditsReplaceTheirOwnSpansAndEveryOtherByteStays)
{
    DialogFlowComponent& flow = Open();
    flow.SetBlockText(2, "Hello there.");
    flow.SetBlockActionName(2, "bow");
    flow.SaveToAsset();
    // The indent before the text and the two spaces after it belong to the layout, not to the
    // block, so they stay although the text between them is replaced.
    EXPECT_EQ(File(), "// a note\n:: A\n[bow]\n  Hello there.  \n\n:: B\nTwo,\n[x = 1]\nthree.\n");
    // Parsed again from what was written: the blocks are the edited ones.
    EXPECT_STREQ(flow.GetScriptData().TextOf(flow.GetBlocks()[2]), "Hello there.");
    EXPECT_STREQ(flow.GetScriptData().CString(flow.GetBlocks()[2].actionName), "bow");
    // Positions have moved since the first save: "bow" is one byte shorter than "wave", so the
    // text starts one byte earlier, and it is now 12 bytes long instead of 9. A save using the old
    // spans would damage the file.
    flow.SetBlockText(2, "Again.");
    flow.SaveToAsset();
    EXPECT_EQ(File(), "// a note\n:: A\n[bow]\n  Again.  \n\n:: B\nTwo,\n[x = 1]\nthree.\n") << "the spans followed";
}

TEST_F(DialogFlowSaveTest, NothingIsWrittenOverAScriptChangedOnDiskNorForATextInSeveralParts)
{
    struct Case {
        const char* what;
        int32_t block;
        bool changeOnDisk;
    } cases[] = {{"changed on disk", 2, true}, {"joined text", 3, false}};
    // In the first case the added line does not touch block 2, yet the save still holds back. In
    // the second the file is unchanged, and the block alone stops it: "Two," and "three." lie on
    // either side of the assignment, so no single span could take the new text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogFlowComponent& flow = Open();
        flow.SetBlockText(c.block, "Edited.");
        const std::string onDisk = c.changeOnDisk ? std::string(kScript) + "// later\n" : std::string(kScript);
        // The file changes after the script was loaded and edited, so the save has to compare with
        // the disk and cannot rely on the text in memory.
        mScene.Root().Write("Talk.txt", onDisk);
        flow.SaveToAsset();
        EXPECT_EQ(File(), onDisk);
    }
}

TEST_F(DialogFlowSaveTest, AScriptOutsideTheProjectOrWithoutAPathIsNeverWritten)
{
    DialogFlowComponent& flow = Open();
    // Going up one level from the project folder puts the file beside it, even though the path
    // begins with the project's own folder.
    const std::string outside = mScene.Root().FolderPath() + "/../Outside.txt";
    std::ofstream(outside, std::ios::binary) << kScript;
    Assets().TrustExternalPath(outside.c_str());
    Handle<KS::TextAsset> script = Assets().LoadAsset<KS::TextAsset>(outside.c_str(), true);
    flow.SetScript(script);
    // Proves that the outside script was loaded and parsed, so the unchanged file below is due to
    // the save and not to a failed load.
    ASSERT_EQ(flow.GetBlocks().size(), 4u);
    flow.SetBlockText(2, "Edited.");
    flow.SaveToAsset();
    EXPECT_EQ(ReadFile(outside), kScript);
    // The file lies outside the scene's folder, so the test removes it itself.
    std::filesystem::remove(outside);
}

} // namespace

namespace {

// A script named by a loaded entry loads in the background and is parsed when its load is announced.
TEST(DialogFlowComponentLoadTest, AScriptLoadedInTheBackgroundIsParsedWhenItArrives)
{
    DialogFlowScene scene;
    scene.Root().Write("Later.txt", ":: A\nOne.\n:: B\nTwo.\n");
    Handle<Archive> archive = scene.Root().Make<Archive>();
    const int32_t entry = archive->Add('DGFL', -1, "", 1, true);
    KS::CopyStringToArchive(archive, 'DTXT', "Later.txt", entry);
    Handle<DialogFlowComponent> flow = scene.AddObject("Later")->AddComponent<DialogFlowComponent>();
    flow->Deserialize(archive, entry);
    // The script's handle is valid as soon as the entry is read, before its text has to be there,
    // so a valid handle does not yet mean that there are blocks.
    ASSERT_TRUE(flow->GetScript().Valid());
    // Stops as soon as blocks appear, and after 20 rounds at the latest, so a load that never
    // arrives fails the checks below and does not hang.
    for (int frame = 0; frame < 20 && flow->GetBlocks().empty(); ++frame) {
        // The jobs are updated first, so that a load finishing in this round can be announced by
        // the events fired right after it.
        scene.Root().Root().Get<KS::JobManager>()->Update();
        scene.Root().FireEvents();
    }
    EXPECT_TRUE(flow->GetScript()->Loaded());
    EXPECT_EQ(flow->GetBlocks().size(), 2u);
}

} // namespace
