/*
 * Drives a source window and a target window with simulated mouse input to check what a drag
 * delivers. The base fixture redraws both from two replaceable closures, so a test sets those,
 * presses on the source, moves over the target and lets go. Some tests check overlapping targets
 * and the highlight band, others the byte encoding of drag records. The last fixture rebuilds the
 * file listing, deletes an object and replaces the source text in mid-drag, then checks the drop
 * against the data as it is by then.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "widgets/DragDrop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileDescription.h"
#include "platform/FolderDescription.h"
#include "scene/GameObject.h"
#include "shell/EditorColors.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"
#include "support/UITestDriver.h"
#include "widgets/DragPayload.h"
#include "widgets/DragPayloads.h"

namespace {

using KS::DragDrop;
namespace DragPayloads = KS::DragPayloads;

// A source window on the left and a target window on the right.
class DragDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDriver.SetUI([this] {
            ImGui::SetNextWindowPos(ImVec2(10, 10));
            ImGui::SetNextWindowSize(ImVec2(300, 400));
            ImGui::Begin("Source");
            mSource();
            ImGui::End();
            ImGui::SetNextWindowPos(ImVec2(400, 10));
            ImGui::SetNextWindowSize(ImVec2(300, 400));
            ImGui::Begin("Target");
            // The flag describes the current frame alone, so it is cleared before the targets
            // draw. The highlight comes after them, while Target is still the current window,
            // because it uses what they recorded.
            mState.hasTarget = false;
            mTarget();
            mState.RenderHighlight();
            ImGui::End();
        });
    }

    // Presses on from, moves to to over a few frames, runs midway() while
    // held there, then lets go after a frame of hovering.
    void DragWithChanges(ImVec2 from, ImVec2 to, const std::function<void()>& midway)
    {
        // The pointer stops halfway, so midway() runs with the button down and the drag under way.
        // The three idle frames after it let the source closure run again on the changed data
        // before the target is reached.
        mDriver.PressAndMove(from, from + (to - from) * 0.5f, 4);
        midway();
        mDriver.Frames(3);
        mDriver.MouseMove(to);
        // ImGui needs the target hovered in a frame with the button still down before a release
        // can count as a drop; the frame after MouseUp is the one that delivers.
        mDriver.Frames(2);
        mDriver.MouseUp();
        mDriver.Frame();
    }

    UITestDriver mDriver;
    DragDrop mState;
    // Both start as empty lambdas rather than unset functions, since calling an unset
    // std::function throws and some tests assign just one of them.
    std::function<void()> mSource = [] {};
    std::function<void()> mTarget = [] {};
};

TEST_F(DragDropTest, OfTwoOverlappingTargetsTheFirstDrawnTakesTheBandAndTheDrop)
{
    mSource = [this] {
        ImGui::Button("Row");
        mState.DropSource("Enemies", 3, "ROW", 0, 7, "Enemies/Ogre", "Ogre");
    };
    mTarget = [this] {
        const ImVec2 min = ImGui::GetCursorScreenPos();
        // The second rectangle starts 10 below the first and overlaps it. Its index, name and
        // float arguments all differ, so the values checked later show which call won.
        mState.DropTarget(min, min + ImVec2(200, 40), 1.0f, 1.0f, "first", 1, "ROW");
        mState.DropTarget(min + ImVec2(0, 10), min + ImVec2(200, 60), 3.0f, 0.5f, "second", 2, "ROW");
    };
    mDriver.Frame();
    // The offsets reach past the title bar and window padding: the first point lands on the
    // button, the second inside both target rectangles.
    const ImVec2 row = mDriver.WindowRect("Source").Min + ImVec2(30, 35);
    const ImVec2 over = mDriver.WindowRect("Target").Min + ImVec2(100, 50);
    mDriver.PressAndMove(row, over, 6);
    ASSERT_TRUE(mState.hasTarget);
    EXPECT_FLOAT_EQ(mState.highlightAlpha, 1.0f);
    // A band 2.8 t either side of the first target's middle, whatever its height.
    const float middle = (mState.targetRect.y + mState.targetRect.w) * 0.5f;
    // The first target is 40 high, so its middle lies 20 below its top and the band runs from 17.2
    // to 22.8 below it.
    EXPECT_FLOAT_EQ(mState.highlightRect.y, middle - 2.8f);
    EXPECT_FLOAT_EQ(mState.highlightRect.w, middle + 2.8f);
    mDriver.MouseUp();
    mDriver.Frame();
    EXPECT_TRUE(mState.delivered);
    EXPECT_EQ(mState.target.name, "first");
    EXPECT_EQ(mState.target.index, 1);
    EXPECT_EQ(mState.source.text, "Enemies/Ogre");
    EXPECT_EQ(mState.source.id, 7u);
}

TEST_F(DragDropTest, NoHoveredTargetDrawsNoBand)
{
    const ImU32 band = ImGui::GetColorU32(KS::EditorColors::Get(5));
    mTarget = [this] {
        const ImVec2 min = ImGui::GetCursorScreenPos();
        mState.DropTarget(min, min + ImVec2(200, 40), 1.0f, 1.0f, "only", 0, "ROW");
    };
    mDriver.Frame();
    EXPECT_FALSE(mState.hasTarget);
    EXPECT_EQ(mDriver.CountVertices(band), 0);
}

TEST(DragDropNames, TheNodeNameIsThePartAfterTheLastSeparator)
{
    // A trailing separator leaves an empty name, not the last folder's.
    const std::pair<const char*, const char*> cases[] = {
        {"Enemies/Boss/Ogre", "Ogre"}, {"Ogre", "Ogre"}, {"Enemies/", ""}, {"", ""}};
    for (const auto& [path, name] : cases)
        EXPECT_EQ(DragDrop::GetNodeName(path), name) << path;
}

TEST(DragPayloadRecords, ARecordReadsBackWholeAndATruncatedOneReadsNothing)
{
    DragDrop::DragDropData record;
    record.name = "Enemies";
    record.index = 4;
    record.number = -1;
    // Wider than 32 bits, so an id squeezed through an int would come back different.
    record.id = 0x1234567890ull;
    record.text = "Enemies/Ogre";
    record.extraNumber = 2;
    record.extraId = 99;
    const std::string bytes = record.Encode();
    DragDrop::DragDropData back;
    ASSERT_TRUE(DragDrop::DragDropData::Decode(bytes.data(), int(bytes.size()), back));
    EXPECT_EQ(back.name, record.name);
    EXPECT_EQ(back.text, record.text);
    EXPECT_EQ(back.id, record.id);
    EXPECT_EQ(back.number, -1);
    EXPECT_EQ(back.extraId, 99u);

    // Even one missing byte fails the whole decode, and a failed decode leaves the output record
    // as it was.
    for (size_t cut : {size_t(0), size_t(3), size_t(9), bytes.size() - 1}) {
        DragDrop::DragDropData partial;
        partial.name = "kept";
        EXPECT_FALSE(DragDrop::DragDropData::Decode(bytes.data(), int(cut), partial)) << cut;
        EXPECT_EQ(partial.name, "kept");
    }
    // A length claiming more than the payload holds reads nothing past it.
    KS::DragPayloadWriter liar;
    // Text() reads a length first. This payload claims 1 << 30, or 1073741824, bytes and carries
    // none, so the text comes back empty and the reader is marked as failed.
    liar.Int(1 << 30);
    KS::DragPayloadReader reader(liar.Bytes().data(), int(liar.Bytes().size()));
    EXPECT_TRUE(reader.Text().empty());
    EXPECT_FALSE(reader.Ok());
}

// The payloads that once pointed into their writers' data, held over frames
// while what they name changes under them.
class PayloadSafetyTest : public DragDropTest {
protected:
    void SetUp() override
    {
        DragDropTest::SetUp();
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        mKeep = mRoot.AddObject("Keep", 0, 0);
        mGone = mRoot.AddObject("Gone", 0, 0);
        BuildListing();
    }

    void BuildListing()
    {
        // Called again in mid-drag, this replaces every item with a new object under the same
        // relative path, so a pointer from before the call must not be used after it.
        mListing.Reset();
        auto images = std::make_unique<KS::FolderDescription>();
        images->name = "Images";
        images->relativePath = "Images/";
        images->parent = &mListing;
        auto hero = std::make_unique<KS::FileDescription>();
        hero->name = "hero.png";
        hero->extension = "png";
        hero->relativePath = "Images/hero.png";
        // Moving the unique_ptr later transfers ownership without moving the folder itself, so
        // this parent pointer stays valid.
        hero->parent = images.get();
        images->children.push_back(std::move(hero));
        mListing.children.push_back(std::move(images));
    }

    KS::FileDescription* Hero()
    {
        return static_cast<KS::FileDescription*>(mListing.FindItem("Images/hero.png"));
    }

    // Drags from the source row onto the target; during the drag the
    // listing is rebuilt, "Gone" is removed and the source text replaced.
    void DragAndChangeEverything()
    {
        mDriver.Frame();
        const ImVec2 from = mDriver.WindowRect("Source").Min + ImVec2(30, 35);
        const ImVec2 to = mDriver.WindowRect("Target").Min + ImVec2(100, 50);
        DragWithChanges(from, to, [this] {
            BuildListing();
            mRoot.Scene()->RemoveObject(mGone);
            mGone = KS::Handle<KS::GameObject>();
            mText.assign(500, 'x');
        });
    }

    // Accepts a payload of the type on the whole target window and hands it on.
    void AcceptOnWindow(const char* type, std::function<void(const ImGuiPayload*)> reader)
    {
        // Type and reader are captured by value because the closure runs in later frames, after
        // this call has returned.
        mTarget = [type, reader] {
            ImGui::Dummy(ImVec2(250, 300));
            if (ImGui::BeginDragDropTarget()) {
                if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(type))
                    reader(payload);
                ImGui::EndDragDropTarget();
            }
        };
    }

    EditorTestRoot mRoot;
    KS::FolderDescription mListing;
    KS::Handle<KS::GameObject> mKeep;
    KS::Handle<KS::GameObject> mGone;
    std::string mText = "Hello";
};

TEST_F(PayloadSafetyTest, AFileDroppedAfterARefreshIsFoundAgainInTheNewListing)
{
    mSource = [this] {
        ImGui::Button("hero.png");
        if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceAllowNullID)) {
            if (KS::FileDescription* hero = Hero())
                DragPayloads::Publish(DragPayloads::kFile, DragPayloads::FileRef::Of(*hero).Encode());
            ImGui::EndDragDropSource();
        }
    };
    KS::DirectoryItem* dropped = nullptr;
    int drops = 0;
    AcceptOnWindow(DragPayloads::kFile, [&](const ImGuiPayload* payload) {
        DragPayloads::FileRef ref;
        // A failed ASSERT leaves just this lambda, and drops then stays 0, which the check after
        // the drag catches.
        ASSERT_TRUE(DragPayloads::FileRef::Decode(payload, ref));
        dropped = ref.Resolve(mListing);
        ++drops;
    });
    DragAndChangeEverything();
    EXPECT_EQ(drops, 1);
    ASSERT_NE(dropped, nullptr);
    // Hero() now looks in the rebuilt listing, so equal pointers show that the reference was
    // resolved at the drop and not at the press.
    EXPECT_EQ(dropped, Hero());
    EXPECT_EQ(dropped->relativePath, "Images/hero.png");
}

TEST_F(PayloadSafetyTest, ObjectsDroppedAfterOneWasDeletedApplyOnlyTheLiveOne)
{
    const uint64_t keep = mKeep->GetUniqueID();
    const uint64_t gone = mGone->GetUniqueID();
    mSource = [&] {
        ImGui::Button("Keep");
        if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceAllowNullID)) {
            DragPayloads::ObjectList list;
            list.objects = {{"Keep", keep, 0}, {"Gone", gone, 1}};
            DragPayloads::Publish(DragPayloads::kObjectParent, list.Encode());
            ImGui::EndDragDropSource();
        }
    };
    std::vector<DragPayloads::ObjectDNDRecord> applied;
    AcceptOnWindow(DragPayloads::kObjectParent, [&](const ImGuiPayload* payload) {
        DragPayloads::ObjectList list;
        ASSERT_TRUE(DragPayloads::ObjectList::Decode(payload, list));
        // The payload still names both objects; Live() is what drops the deleted one.
        EXPECT_EQ(list.objects.size(), 2u);
        applied = list.Live();
    });
    DragAndChangeEverything();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].id, keep);
    EXPECT_EQ(applied[0].name, "Keep");
}

TEST_F(PayloadSafetyTest, ATextWhoseSourceStringChangesDropsAsAValue)
{
    mSource = [this] {
        ImGui::Button("Text");
        if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceAllowNullID)) {
            // The source publishes again in each frame of the drag, so the drop carries the 500
            // characters assigned in mid-drag and not the Hello it began with.
            DragPayloads::Publish(DragPayloads::kText, DragPayloads::EncodeText(mText));
            ImGui::EndDragDropSource();
        }
    };
    std::string dropped;
    AcceptOnWindow(DragPayloads::kText, [&](const ImGuiPayload* payload) {
        ASSERT_TRUE(DragPayloads::DecodeText(payload, dropped));
    });
    DragAndChangeEverything();
    EXPECT_EQ(dropped, std::string(500, 'x'));
}

TEST(ActionRowPayload, AnIndexIsCheckedAgainstTheRowsAtTheDrop)
{
    // The second value is the sequence and the third the row index: index 3 fits a sequence of 4
    // rows and no longer one of 3.
    const DragPayloads::ActionRow row{5, 6, 3};
    const std::string bytes = row.Encode();
    ImGuiPayload payload;
    payload.Data = const_cast<char*>(bytes.data());
    payload.DataSize = int(bytes.size());
    DragPayloads::ActionRow back;
    ASSERT_TRUE(DragPayloads::ActionRow::Decode(&payload, back));
    EXPECT_EQ(back.sequence, 6u);
    EXPECT_TRUE(back.IndexIn(4));
    EXPECT_FALSE(back.IndexIn(3)) << "the sequence lost a row during the drag";
    payload.DataSize -= 1;
    EXPECT_FALSE(DragPayloads::ActionRow::Decode(&payload, back));
}

} // namespace
