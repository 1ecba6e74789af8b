#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "actions/LogicActionScene.h"
#include "actions/SaveGameAction.h"
#include "actions/SetupSaveGameUIAction.h"
#include "components/TextComponent.h"
#include "core/TempFolder.h"
#include "data/GameObjectReference.h"
#include "project/SaveGameManager.h"

namespace {

using KS::Handle;
using KS::SaveGameAction;
using KS::ValueReference;

// A running game whose save-game manager keeps its slots in a folder of its own.
class SaveScene : public LogicActionScene {
public:
    SaveScene()
    {
        mSaves = Make<KS::SaveGameManager>();
        mSaves->SetStorage(Root().GetStorage());
        mSaves->SetSaveGamePath(mSaveFolder.Path().c_str());
        Root().Set<KS::SaveGameManager>(mSaves);
        GetProject().mTitle->Set("Tale");
    }

    KS::SaveGameManager& Saves() const { return *mSaves; }
    std::string SlotFile(int slot) const { return mSaveFolder / ("Tale Slot " + std::to_string(slot) + ".save"); }

    // One run of a save game action of the operation on the slot, to its end.
    void Operate(int32_t operation, const ValueReference& slot)
    {
        Handle<KS::ActionSequence> sequence = NewSequence();
        Handle<SaveGameAction> action = Append<SaveGameAction>(sequence);
        action->SetOperation(operation);
        action->SetSlot(slot);
        Start(sequence);
        RunFrame();
        EXPECT_TRUE(action->Complete());
    }

    // A fresh manager over the same folder: a new run of the game, which has read no slot yet.
    void StartAgain()
    {
        mSaves = Make<KS::SaveGameManager>();
        mSaves->SetStorage(Root().GetStorage());
        mSaves->SetSaveGamePath(mSaveFolder.Path().c_str());
        Root().Set<KS::SaveGameManager>(mSaves);
    }

private:
    TempFolder mSaveFolder;
    Handle<KS::SaveGameManager> mSaves;
};

uintmax_t SizeOf(const std::string& path)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// A slot number held in a variable of 3.7 names slot 3.
TEST(SaveGameActionTest, SaveChangeRestoreGivesTheSavedValuesBack)
{
    SaveScene scene;
    scene.Global("gold", 5.0);
    scene.Operate(SaveGameAction::kSave, scene.Global("slot", 3.7));
    ASSERT_GT(SizeOf(scene.SlotFile(3)), 0u);
    EXPECT_EQ(scene.Saves().GetMetaData(3).type, 0);

    scene.Globals().UpdateValue(scene.Globals().GetIdentifier("gold"), 9.0);
    scene.Global("silver", 2.0);
    scene.StartAgain();
    scene.Operate(SaveGameAction::kRestore, ValueReference(3.0));
    EXPECT_EQ(scene.ValueOf("gold"), 5.0);
    EXPECT_EQ(scene.ValueOf("silver"), 2.0) << "a variable the save does not hold keeps its value";
}

TEST(SaveGameActionTest, DeleteEmptiesOnlyASlotThisRunHasRead)
{
    SaveScene scene;
    scene.Global("gold", 5.0);
    scene.Operate(SaveGameAction::kSave, ValueReference(1.0));
    const uintmax_t saved = SizeOf(scene.SlotFile(1));
    scene.StartAgain();
    scene.Operate(SaveGameAction::kDelete, ValueReference(1.0));
    EXPECT_EQ(SizeOf(scene.SlotFile(1)), saved) << "a slot never read is left alone";

    scene.Operate(SaveGameAction::kLoadMetaData, ValueReference(1.0));
    EXPECT_EQ(scene.Saves().GetMetaData(1).type, 0);
    scene.Operate(SaveGameAction::kDelete, ValueReference(1.0));
    EXPECT_LT(SizeOf(scene.SlotFile(1)), saved);
    EXPECT_EQ(scene.Saves().GetMetaData(1).type, -1);
    EXPECT_EQ(scene.Saves().GetMetaData(1).time, 0);
}

// Writing a slot makes it known to this run as reading it does.
TEST(SaveGameActionTest, ASlotSavedInThisRunHasMetaDataAndCanBeDeleted)
{
    SaveScene scene;
    const int64_t before = KS::TimeManager::SecondsSinceEpoch();
    scene.Operate(SaveGameAction::kSave, ValueReference(4.0));
    const KS::SaveGameManager::MetaData meta = scene.Saves().GetMetaData(4);
    EXPECT_EQ(meta.type, 0);
    EXPECT_GE(meta.time, before);
    const uintmax_t saved = SizeOf(scene.SlotFile(4));
    scene.Operate(SaveGameAction::kDelete, ValueReference(4.0));
    EXPECT_LT(SizeOf(scene.SlotFile(4)), saved);
    EXPECT_EQ(scene.Saves().GetMetaData(4).type, -1);
}

// A slot number no int32 holds is brought inside it: NaN is slot 0, a huge one the largest slot.
TEST(SaveGameActionTest, AWildSlotNumberIsHeldInsideTheSlotRange)
{
    struct Case {
        double slot;
        const char* summary;
        int file;
    };
    const Case cases[] = {
        {std::nan(""), "Save game in slot 0", 0},
        {1e10, "Save game in slot 2147483647", 2147483647},
        {-1e10, "Save game in slot -2147483648", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        SaveScene scene;
        scene.Operate(SaveGameAction::kSave, scene.Global("slot", c.slot));
        EXPECT_GT(SizeOf(scene.SlotFile(c.file)), 0u) << c.summary;
        Handle<SaveGameAction> action = LogicActionScene::Append<SaveGameAction>(scene.NewSequence());
        action->SetSlot(scene.Bound("slot"));
        EXPECT_STREQ(action->GetSummary()->CString(), c.summary);
        Handle<KS::SetupSaveGameUIAction> ui = LogicActionScene::Append<KS::SetupSaveGameUIAction>(scene.NewSequence());
        ui->SetSlot(scene.Bound("slot"));
        EXPECT_EQ(ui->GetSummary()->CString(), std::string(c.summary).replace(0, 17, "Setup UI for slot") +
                                                   " (enable ????, disable ????) ");
    }
}

TEST(SaveGameActionTest, AnUnknownOperationNeverCompletes)
{
    SaveScene scene;
    Handle<KS::ActionSequence> sequence = scene.NewSequence();
    Handle<SaveGameAction> action = LogicActionScene::Append<SaveGameAction>(sequence);
    action->SetOperation(4);
    scene.AppendSet(sequence, "after", "1");
    scene.Start(sequence);
    scene.RunFrames(3);
    EXPECT_FALSE(action->Complete());
    EXPECT_EQ(scene.ValueOf("after"), 0.0);
}

TEST(SaveGameActionTest, SummariesAndTheArchiveKeepTheOperationAndSlot)
{
    struct Case {
        int32_t operation;
        const char* summary;
    };
    const Case cases[] = {
        {SaveGameAction::kSave, "Save game in slot 3"},
        {SaveGameAction::kRestore, "Restore game in slot 3"},
        {SaveGameAction::kLoadMetaData, "Load meta data of slot 3"},
        {SaveGameAction::kDelete, "Delete game in slot 3"},
    };
    SaveScene scene;
    for (const Case& test : cases) {
        Handle<SaveGameAction> action = LogicActionScene::Append<SaveGameAction>(scene.NewSequence());
        action->SetOperation(test.operation);
        action->SetSlot(ValueReference(3.0));
        Handle<SaveGameAction> copy = scene.RoundTrip(action);
        EXPECT_STREQ(copy->GetSummary()->CString(), test.summary);
        EXPECT_TRUE(copy->Blocking());
        EXPECT_FALSE(copy->Complete()) << "a read action has not run yet";
    }
}

// The save menu's date form, in local time, without leading zeros.
TEST(SetupSaveGameUIActionTest, TheSaveTimeShowsAsMonthDayYearAndTime)
{
    const char* zone = std::getenv("TZ");
    const std::string kept = zone != nullptr ? zone : "";
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        int64_t seconds;
        const char* shown;
    };
    const Case cases[] = {
        {1741338302, "3/7/2025 9:5:2"},
        {1735689599, "12/31/2024 23:59:59"},
        {1, "1/1/1970 0:0:1"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(KS::SetupSaveGameUIAction::FormatSaveTime(test.seconds), test.shown);
    }
    if (zone != nullptr) {
        setenv("TZ", kept.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

// A save menu's slot: the filled look with its date once the slot's meta data
// is read, the empty look before and after a delete.
TEST(SetupSaveGameUIActionTest, ASaveMenuFollowsTheSlotsData)
{
    SaveScene scene;
    Handle<KS::GameObject> filled = scene.AddObject("Filled");
    Handle<KS::GameObject> empty = scene.AddObject("Empty");
    Handle<KS::GameObject> date = scene.AddObject("Date");
    Handle<KS::TextComponent> text = date->AddComponent<KS::TextComponent>();
    text->SetTextDynamic("old");
    Handle<KS::ActionSequence> setup = scene.NewSequence();
    Handle<KS::SetupSaveGameUIAction> ui = LogicActionScene::Append<KS::SetupSaveGameUIAction>(setup);
    ui->SetSlot(ValueReference(2.0));
    ui->GetFilledObject()->SetValue(filled->GetIdentifier());
    ui->GetEmptyObject()->SetValue(empty->GetIdentifier());
    ui->GetDateObject()->SetValue(date->GetIdentifier());
    auto show = [&] {
        scene.Start(setup);
        scene.RunFrame();
    };

    scene.Operate(SaveGameAction::kSave, ValueReference(2.0));
    scene.StartAgain();
    show();
    EXPECT_FALSE(filled->GetEnabledFlag()) << "a slot not read in this run shows as empty";
    EXPECT_TRUE(empty->GetEnabledFlag());
    EXPECT_EQ(text->GetText(), "");

    scene.Operate(SaveGameAction::kLoadMetaData, ValueReference(2.0));
    show();
    EXPECT_TRUE(filled->GetEnabledFlag());
    EXPECT_FALSE(empty->GetEnabledFlag());
    EXPECT_EQ(text->GetText(), KS::SetupSaveGameUIAction::FormatSaveTime(scene.Saves().GetMetaData(2).time));
    EXPECT_NE(text->GetText(), "");

    scene.Operate(SaveGameAction::kDelete, ValueReference(2.0));
    show();
    EXPECT_FALSE(filled->GetEnabledFlag());
    EXPECT_TRUE(empty->GetEnabledFlag());
    EXPECT_EQ(text->GetText(), "");

    // One object as both: enabled exactly when the slot is empty.
    ui->GetFilledObject()->SetValue(empty->GetIdentifier());
    show();
    EXPECT_TRUE(empty->GetEnabledFlag());
    scene.Operate(SaveGameAction::kSave, ValueReference(2.0));
    show();
    EXPECT_FALSE(empty->GetEnabledFlag());
    EXPECT_STREQ(scene.RoundTrip(ui)->GetSummary()->CString(), "Setup UI for slot 2 (enable Empty, disable Empty) ");
}

// A reference missing from the stored entry names no object, whatever the action held before.
TEST(SetupSaveGameUIActionTest, AReferenceTheEntryLacksNamesNoObject)
{
    SaveScene scene;
    Handle<KS::SetupSaveGameUIAction> ui = LogicActionScene::Append<KS::SetupSaveGameUIAction>(scene.NewSequence());
    ui->GetFilledObject()->SetValue(11);
    ui->GetEmptyObject()->SetValue(12);
    ui->GetDateObject()->SetValue(13);
    Handle<KS::Archive> archive = scene.Make<KS::Archive>();
    const uint8_t zero = 0;
    const int32_t entry = archive->Add('SVUI', -1, &zero, 1, true);
    ui->Deserialize(archive, entry);
    EXPECT_EQ(ui->GetFilledObject()->GetValue(), 0u);
    EXPECT_EQ(ui->GetEmptyObject()->GetValue(), 0u);
    EXPECT_EQ(ui->GetDateObject()->GetValue(), 0u);
}

} // namespace
