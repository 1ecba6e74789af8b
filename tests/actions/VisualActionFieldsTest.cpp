/*
 * Checks that the editable cells of five visual action types carry their settings from one action
 * to another. For each type a configured source action fills the cells, a second action with
 * default settings reads them, and the two are compared by the bytes they serialize to. Because
 * the comparison works on bytes, one loop serves all the types and a case only has to say how to
 * configure its action.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "actions/FadeScreenAction.h"
#include "actions/ReplaceImageAction.h"
#include "actions/ScreenShakeAction.h"
#include "actions/SetAnimationFrameAction.h"
#include "actions/TintAndOpacityAction.h"
#include "actions/VisualActionTestSupport.h"
#include "core/FieldInstance.h"
#include "data/GameObjectReference.h"

namespace {

using KS::Action;
using KS::Handle;
using KS::ValueReference;

class VisualActionFieldsTest : public VisualActionTest {
protected:
    // Each call writes into a new archive, so two results can differ only through the actions
    // themselves. The returned vector holds its own copy of the bytes, as the buffer ends with
    // this function.
    std::vector<uint8_t> Stored(const Handle<Action>& action) const
    {
        Handle<KS::Archive> archive = mScene.Make<KS::Archive>();
        action->Serialize(archive, -1, false);
        const KS::ByteBuffer bytes = archive->Encode();
        return {bytes.Data(), bytes.Data() + bytes.Size()};
    }
};

// Every setting goes out through the inspector's cells and back into another
// action of the type unchanged: what the second stores equals the first.
TEST_F(VisualActionFieldsTest, TheCellsCarryEverySetting)
{
    Handle<KS::GameObject> target = mScene.AddBox({10.0f, 10.0f}, 5.0f);
    const uint64_t id = target->GetIdentifier();
    struct Case {
        int32_t type;
        // Receives the base type and casts down without a check, so the type code of a case must
        // match the class its lambda casts to.
        std::function<void(Action&)> configure;
    };
    const Case cases[] = {
        {'FDSC',
         [](Action& a) {
             auto& fade = static_cast<KS::FadeScreenAction&>(a);
             fade.SetFadeType(KS::FadeScreenAction::kFadeToColor);
             fade.SetDuration(ValueReference(1.5));
             fade.SetHoldTime(ValueReference(0.5));
             fade.SetTargetColor({0.1f, 0.2f, 0.3f, 0.4f});
             fade.SetReverse(true);
             fade.SetWait(false);
         }},
        {'ATNT',
         [id](Action& a) {
             auto& tint = static_cast<KS::TintAndOpacityAction&>(a);
             tint.GetTarget()->SetValue(id);
             tint.SetMode(KS::TintAndOpacityAction::kSave);
             tint.SetSetsTint(true);
             tint.SetSetsOpacity(true);
             for (int32_t i = 0; i < KS::TintAndOpacityAction::kChannelCount; ++i) {
                 // Channel 0 gets 0.25, channel 1 gets 0.5 and so on: distinct values, so two
                 // swapped channels would show in the bytes.
                 tint.SetChannel(KS::TintAndOpacityAction::Channel(i), ValueReference(0.25 * (i + 1)));
             }
             tint.SetOpacityValue(ValueReference(0.75));
         }},
        {'ATRI',
         [id](Action& a) {
             auto& replace = static_cast<KS::ReplaceImageAction&>(a);
             replace.GetTarget()->SetValue(id);
             replace.GetPath()->Set("Images/Door.png");
             replace.SetPreload(true);
             replace.SetWait(true);
         }},
        {'STAF',
         [id](Action& a) {
             auto& control = static_cast<KS::SetAnimationFrameAction&>(a);
             control.GetTarget()->SetValue(id);
             control.SetCommand(KS::SetAnimationFrameAction::kSetTime);
             control.SetFrame(ValueReference(3.0));
             control.SetTime(ValueReference(1.25));  // the clip cell shows clips only for a sprite animation
         }},
        {'CSSA',
         [](Action& a) {
             auto& shake = static_cast<KS::ScreenShakeAction&>(a);
             shake.SetWait(true);
             for (int32_t i = 0; i < KS::ScreenShakeComponent::kSettingCount; ++i) {
                 shake.SetSetting(KS::ScreenShakeComponent::Setting(i), ValueReference(1.0 + i));
             }
         }},
    };
    for (const Case& c : cases) {
        // Four characters of the type code and the terminating null.
        char name[5];
        KS::FieldIDToString(uint32_t(c.type), name);
        SCOPED_TRACE(name);
        Handle<Action> source = NewSequence()->AddAction(c.type);
        Handle<Action> copy = NewSequence()->AddAction(c.type);
        ASSERT_TRUE(source.Valid());
        c.configure(*source);
        // Without this the last comparison could pass with cells that carry nothing, since both
        // actions would still hold defaults. One differing byte satisfies it, so a setting added
        // to a case needs a value other than its default to be tested.
        ASSERT_NE(Stored(source), Stored(copy)) << "the settings differ from the defaults";
        KS::FieldInstance* cells = source->GetInfo(true);
        ASSERT_NE(cells, nullptr);
        copy->UpdateInfo(cells);
        // The cells are released with the description of the action that made them, and only after
        // the copy has read them.
        KS::DestroyFields(cells, source->Describe());
        EXPECT_EQ(Stored(source), Stored(copy));
    }
}

} // namespace
