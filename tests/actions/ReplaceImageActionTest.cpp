#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "actions/ReplaceImageAction.h"
#include "actions/VisualActionTestSupport.h"
#include "assets/AssetDatabase.h"
#include "assets/FlipbookAsset.h"
#include "assets/ImageAsset.h"
#include "components/ComponentArchive.h"
#include "components/FlipbookComponent.h"
#include "components/FlipbookTestSupport.h"
#include "components/RenderImageComponent.h"
#include "core/FieldInstance.h"
#include "data/GameObjectReference.h"
#include "data/ListDatabase.h"
#include "project/Project.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::ImageAsset;
using KS::ReplaceImageAction;

class ReplaceImageActionTest : public VisualActionTest {
protected:
    void SetUp() override
    {
        // A 3 x 2 picture and a three-frame flipbook in the project folder.
        Handle<ImageAsset> picture = mScene.Make<ImageAsset>();
        uint8_t* pixels = new uint8_t[3 * 2 * 4];
        std::memset(pixels, 90, 3 * 2 * 4);
        picture->SetRawData(pixels, 3, 2, 4);
        mPicture = picture->CompressPNG();
        mFlipbookBytes = FlipbookTest::MakeFlipbook(mScene.Pool(), 3, 10.0f, true)->GetRawData(false);
        Write("Images/Door.png", mPicture);
        Write("Spin.flip", mFlipbookBytes);
        mTarget = mScene.AddBoxWith<KS::RenderImageComponent>({100.0f, 100.0f}, 10.0f, 0, &mImage);
        mTarget->GetName()->Set("Sign");
        // A flipbook shows its frames through an image of its own object.
        mSpinner = mScene.AddBoxWith<KS::FlipbookComponent>({200.0f, 100.0f}, 10.0f, 0, &mFlipbook);
        mSpinner->GetName()->Set("Spinner");
    }

    // The action as a scene file holds it, read as the scene loads.
    Handle<ReplaceImageAction> Load(const Handle<KS::ActionSequence>& sequence, const char* path, bool preload,
                                    bool wait, const Handle<GameObject>& target) const
    {
        Handle<KS::Archive> archive = mScene.Make<KS::Archive>();
        const int32_t entry = KS::ActionArchive::AddEntry(archive, 'ATRI', -1);
        KS::AddChildFlag(*archive, 'WAIT', entry, wait);
        KS::AddChildFlag(*archive, 'PREL', entry, preload);
        KS::AddChildValue(*archive, 'OBJP', entry, target->GetIdentifier());
        if (path != nullptr) {
            KS::ActionArchive::WriteText(*archive, 'IMGA', entry, path);
        }
        Handle<ReplaceImageAction> action = Append<ReplaceImageAction>(sequence);
        action->Deserialize(archive, entry);
        return action;
    }
    // The path the image component shows; "" without an image.
    std::string ShownImage() const
    {
        return mImage->GetImage().Valid() ? mImage->GetImage()->GetPath() : "";
    }
    std::string ShownFlipbook() const
    {
        return mFlipbook->GetAsset().Valid() ? mFlipbook->GetAsset()->GetPath() : "";
    }

    KS::ByteBuffer mPicture;
    KS::ByteBuffer mFlipbookBytes;
    Handle<GameObject> mTarget;
    Handle<GameObject> mSpinner;
    Handle<KS::RenderImageComponent> mImage;
    Handle<KS::FlipbookComponent> mFlipbook;
};

TEST_F(ReplaceImageActionTest, FlipbooksAreKnownByTheirExtensionAlone)
{
    struct Case {
        const char* extension;
        bool flipbook;
    };
    for (const Case& c : {Case{"flip", true}, Case{"FLIP", true}, Case{"Flip", true}, Case{"png", false},
                          Case{"flipbook", false}, Case{"", false}}) {
        EXPECT_EQ(ReplaceImageAction::GetAssetType(c.extension), c.flipbook) << c.extension;
    }
}

// A preloaded replacement is swapped in the frame of the run; otherwise the
// run starts the load (read in the next frame) and the swap follows in the
// first frame after it has loaded. A waiting sequence goes on with the swap.
TEST_F(ReplaceImageActionTest, PreloadedSwapsAtOnceAndOthersAfterTheirLoad)
{
    struct Case {
        const char* file;
        bool preload, wait;
        int swapFrame;   // 0: within the run
        int afterFrame;  // when the next action runs
    };
    const Case cases[] = {
        {"Images/Door.png", true, true, 0, 0},  {"Images/Door.png", false, true, 2, 2},
        {"Images/Door.png", false, false, 2, 0}, {"Spin.flip", true, true, 0, 0},
        {"Spin.flip", false, true, 2, 2},       {"Spin.flip", false, false, 2, 0},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " preload " << c.preload << " wait " << c.wait);
        // A file of its own each time, so no earlier case has loaded it.
        const std::string path = "Case" + std::to_string(++index) + "/" + c.file;
        const bool flipbook = std::strstr(c.file, ".flip") != nullptr;
        Write(path, flipbook ? mFlipbookBytes : mPicture);
        Handle<KS::ActionSequence> sequence = NewSequence();
        Load(sequence, path.c_str(), c.preload, c.wait, flipbook ? mSpinner : mTarget);
        mScene.Script(sequence, "after");
        mScene.Frames(2);  // the scene plays a while before the action runs
        auto shown = [&] { return flipbook ? ShownFlipbook() : ShownImage(); };
        Start(sequence);
        int frame = 0;
        int swapped = shown() == path ? 0 : -1;
        int after = mScene.TakeLog().empty() ? -1 : 0;
        while ((swapped < 0 || after < 0) && frame < 8) {
            mScene.Frame();
            ++frame;
            swapped = swapped < 0 && shown() == path ? frame : swapped;
            after = after < 0 && !mScene.TakeLog().empty() ? frame : after;
        }
        EXPECT_EQ(swapped, c.swapFrame);
        EXPECT_EQ(after, c.afterFrame);
        mImage->SetImage(Handle<ImageAsset>());
        mFlipbook->SetAsset(Handle<KS::FlipbookAsset>());
    }
}

// A file that never loads tells the designer once and lets a waiting sequence go on.
TEST_F(ReplaceImageActionTest, AReplacementThatCannotLoadIsReportedAndCompletes)
{
    GiveDebugLog();
    struct Case {
        const char* path;
        bool picture;
    };
    for (const Case& c : {Case{"Images/Missing.png", true}, Case{"Missing.flip", false}}) {
        const char* path = c.path;
        SCOPED_TRACE(path);
        const size_t before = DebugLines().size();
        Handle<KS::ActionSequence> sequence = NewSequence();
        const Handle<GameObject>& target = c.picture ? mTarget : mSpinner;
        Load(sequence, path, false, true, target);
        mScene.Script(sequence, "after");
        Start(sequence);
        mScene.Frames(2);
        EXPECT_EQ(mScene.TakeLog().size(), 1u);
        EXPECT_TRUE(sequence->IsIdle());
        EXPECT_EQ(ShownImage(), "");
        EXPECT_EQ(ShownFlipbook(), "");
        const std::vector<std::string> lines = DebugLines();
        // The sequence logs the two summaries, the action one line of its own.
        ASSERT_EQ(lines.size(), before + 3);
        const std::string wanted =
            std::string("** Replace Image could not load '") + path + "', so '" + target->GetName()->CString() + "' keeps its image.";
        EXPECT_EQ(std::count_if(lines.begin() + long(before), lines.end(),
                                [&](const std::string& line) { return line.find(wanted) != std::string::npos; }),
                  1);
    }
}

// Nothing to swap: no path, "none", a missing target, or a target without
// the replacement's kind of component.
TEST_F(ReplaceImageActionTest, WithoutAPathOrAFittingComponentNothingChanges)
{
    Handle<KS::ActionSequence> sequence = NewSequence();
    Handle<ReplaceImageAction> none = Load(sequence, "none", true, true, mTarget);
    Handle<ReplaceImageAction> missing = Load(sequence, nullptr, true, true, mTarget);
    Handle<ReplaceImageAction> flipbook = Load(sequence, "Spin.flip", true, true, mTarget);
    mScene.Script(sequence, "after");
    mScene.Frames(2);
    Start(sequence);
    EXPECT_EQ(mScene.TakeLog().size(), 1u);
    EXPECT_STREQ(none->GetPath()->CString(), "");
    EXPECT_STREQ(missing->GetPath()->CString(), "");
    EXPECT_EQ(ShownImage(), "");
    EXPECT_EQ(ShownFlipbook(), "");
    EXPECT_EQ(std::string(flipbook->GetSummary()->CString()), "Replace Sign's image with 'Spin.flip'");
}

// A path changed in the inspector from a picture to a flipbook swaps in the
// flipbook, not the picture it named before.
TEST_F(ReplaceImageActionTest, AnEditedPathReplacesTheAssetOfTheOldOne)
{
    Handle<KS::ActionSequence> sequence = NewSequence();
    Handle<ReplaceImageAction> action = Load(sequence, "Images/Door.png", false, true, mSpinner);
    KS::FieldInstance* cells = action->GetInfo(true);
    ASSERT_NE(cells, nullptr);
    EXPECT_STREQ(cells[2].value.text, "Images/Door.png");
    cells[2].value.text = "Spin.flip";
    action->UpdateInfo(cells);
    KS::DestroyFields(cells, action->Describe());
    EXPECT_FALSE(action->GetImage().Valid());
    ASSERT_TRUE(action->GetFlipbook().Valid());
    Start(sequence);
    mScene.Frames(2);
    EXPECT_EQ(ShownFlipbook(), "Spin.flip");
    EXPECT_EQ(ShownImage(), "");

    Handle<ReplaceImageAction> copy = RoundTrip(action);
    EXPECT_STREQ(copy->GetPath()->CString(), "Spin.flip");
    EXPECT_TRUE(copy->GetWait());
    EXPECT_FALSE(copy->GetPreload());
    EXPECT_EQ(copy->GetTarget()->GetValue(), mSpinner->GetIdentifier());
    EXPECT_EQ(copy->GetFlipbook().Get(), action->GetFlipbook().Get()) << "the registered flipbook, not a new one";
}

// An addressable path is read when the action runs; the file it names is
// swapped in when the asset database has it, and nothing happens otherwise.
TEST_F(ReplaceImageActionTest, AnAddressablePathIsResolvedWhenTheActionRuns)
{
    KS::ListDatabase& lists = *Root<KS::Project>().mLists;
    const uint64_t pictures = lists.CreateList();
    lists.SetListName(pictures, "Pictures");
    lists.Push(pictures, KS::ListDatabase::ListItem::Text("Spin.flip", mScene.Pool()));
    Handle<KS::ActionSequence> sequence = NewSequence();
    Handle<ReplaceImageAction> action = Load(sequence, "list:Pictures[1][1]", true, true, mSpinner);
    EXPECT_FALSE(action->GetAsset().Valid()) << "nothing is taken for an addressable path before the run";
    mScene.Script(sequence, "after");
    Start(sequence);
    EXPECT_EQ(mScene.TakeLog().size(), 1u) << "no flipbook is registered under the text yet";
    EXPECT_EQ(ShownFlipbook(), "");

    Root<KS::AssetDatabase>().LoadAsset<KS::FlipbookAsset>("Spin.flip", false);
    mScene.Frames(2);
    Start(sequence);
    mScene.Frames(2);
    EXPECT_EQ(ShownFlipbook(), "Spin.flip");
    EXPECT_EQ(mScene.TakeLog().size(), 1u);
    EXPECT_EQ(std::string(action->GetSummary()->CString()), "Replace Spinner's image with 'list:Pictures[1][1]'");
}

} // namespace
