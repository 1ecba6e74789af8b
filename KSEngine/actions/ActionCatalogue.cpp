/*
 * Holds the fixed table of action types and makes actions from their type ids. Register copies
 * each row's factory into TypeMap and its palette name into the action TypeRegistry; Create and
 * CreateIfBuilt then work from TypeMap, not from the table, so Register has to run before them.
 * Entries and Find read the table itself and need no registration, which lets ActionDescription
 * take its inspector name, wait type and category from a row. Whatever a factory returns passes
 * through AdoptAction, which hands on actions and drops objects of other kinds.
 */
#include "actions/ActionCatalogue.h"

#include "actions/Action.h"
#include "actions/AdjustWindowAction.h"
#include "actions/AnimateAction.h"
#include "actions/BlockClicksAction.h"
#include "actions/CameraAction.h"
#include "actions/CaseStatementAction.h"
#include "actions/ChangeSceneAction.h"
#include "actions/CheckKeyAction.h"
#include "actions/CheckObjectIntersectionAction.h"
#include "actions/CheckTagUnderObjectAction.h"
#include "actions/CheckVariableAction.h"
#include "actions/ControllerAxisAction.h"
#include "actions/CountChildrenAction.h"
#include "actions/CreateNavigationPathAction.h"
#include "actions/DebugBreakAction.h"
#include "actions/DestroyObjectAction.h"
#include "actions/DialogAction.h"
#include "actions/FadeScreenAction.h"
#include "actions/FollowPathAction.h"
#include "actions/ManipulateListAction.h"
#include "actions/ManipulateVariablesAction.h"
#include "actions/NetworkAction.h"
#include "actions/NotesAction.h"
#include "actions/OpenURLAction.h"
#include "actions/PaginateTextAction.h"
#include "actions/PhysicsAction.h"
#include "actions/PlaySoundAction.h"
#include "actions/QuitAction.h"
#include "actions/RaycastAction.h"
#include "actions/RepeatAction.h"
#include "actions/ReplaceImageAction.h"
#include "actions/RepeatForEachAction.h"
#include "actions/SaveGameAction.h"
#include "actions/ScreenShakeAction.h"
#include "actions/SelectSnapshotAction.h"
#include "actions/SendTriggerAction.h"
#include "actions/SetAnimationFrameAction.h"
#include "actions/SetClockAction.h"
#include "actions/SetCurrentObjectAction.h"
#include "actions/SetEnabledAction.h"
#include "actions/SetLayerAction.h"
#include "actions/SetMouseVisibilityAction.h"
#include "actions/SetObjectTransformAction.h"
#include "actions/SetParentAction.h"
#include "actions/SetTextAction.h"
#include "actions/SetTextDatabaseAction.h"
#include "actions/SetVariableAction.h"
#include "actions/SetVolumeAction.h"
#include "actions/SetupSaveGameUIAction.h"
#include "actions/ShowAdAction.h"
#include "actions/SpawnSnippetAction.h"
#include "actions/StopSoundAction.h"
#include "actions/SyncAchievementsAction.h"
#include "actions/TintAndOpacityAction.h"
#include "actions/WaitAction.h"
#include "actions/WaitForAnimation.h"
#include "actions/WaitForClickAction.h"
#include "actions/WaitForText.h"
#include "actions/WaitForTrigger.h"
#include "actions/WaitForVariableAction.h"
#include "core/Log.h"
#include "core/TypeRegistry.h"

namespace KS {

namespace {

// Short names for the wait type column below. kAlways has the value 0, which is also the default
// in ActionCatalogueEntry and what ActionDescription falls back to for an id without a row, so a
// type with no wait type given counts as one that waits.
constexpr ActionWaitType kAlways = kActionAlwaysWaits;
constexpr ActionWaitType kNever = kActionNeverWaits;
constexpr ActionWaitType kChoice = kActionWaitConfigurable;

// Short names for the category column. The numbers behind them index the name array in
// GetCategoryName, so kLogic, 7, reads as "LOGIC"; a new category needs a value in the enum, a
// name at the same position there and a short name here. In the table only the Notes row uses
// kNone.
constexpr ActionCategory kNone = kActionCategoryNone;
constexpr ActionCategory kAnimation = kActionCategoryAnimation;
constexpr ActionCategory kSound = kActionCategorySound;
constexpr ActionCategory kVisual = kActionCategoryVisual;
constexpr ActionCategory kInteraction = kActionCategoryInteraction;
constexpr ActionCategory kControl = kActionCategoryControl;
constexpr ActionCategory kSensing = kActionCategorySensing;
constexpr ActionCategory kLogic = kActionCategoryLogic;
constexpr ActionCategory kPlatform = kActionCategoryPlatform;

// Type, factory, palette name, inspector name, wait type, category; the
// class each row stands for in its comment.
constexpr ActionCatalogueEntry kEntries[] = {
    {'ACAX', &ControllerAxisAction::Factory, "Controller Axis", "Controller Axis", kAlways, kInteraction},                         // ControllerAxisAction
    {'ANAC', &AnimateAction::Factory, "Animate", "Animate", kChoice, kAnimation},                                                  // AnimateAction
    {'ATAW', &AdjustWindowAction::Factory, "Adjust Window", "Adjust Window", kNever, kPlatform},                                   // AdjustWindowAction
    {'ATBC', &BlockClicksAction::Factory, "Block Clicks", "Block Clicks", kNever, kInteraction},                                   // BlockClicksAction
    {'ATCC', &CountChildrenAction::Factory, "Count Children", "Count Children", kNever, kLogic},                                   // CountChildrenAction
    {'ATCK', &CheckKeyAction::Factory, "Check For Key", "Check Key or Button", kAlways, kInteraction},                             // CheckKeyAction
    {'ATCM', &CameraAction::Factory, "Move Camera", "Move Camera", kChoice, kVisual},                                              // CameraAction
    {'ATCO', &CheckObjectIntersectionAction::Factory, "Check If Objects Overlap", "Check If Objects Overlap", kAlways, kSensing},  // CheckObjectIntersectionAction
    {'ATCS', &ChangeSceneAction::Factory, "Change Scene", "Change Scene", kAlways, kControl},                                      // ChangeSceneAction
    {'ATCT', &CheckTagUnderObjectAction::Factory, "Check For Tag", "Check Tag", kAlways, kSensing},                                // CheckTagUnderObjectAction
    {'ATCV', &CheckVariableAction::Factory, "Check Variable", "Check Variable", kAlways, kLogic},                                  // CheckVariableAction
    {'ATDB', &SetTextDatabaseAction::Factory, "Set Text Database", "Set Text Database", kNever, kPlatform},                        // SetTextDatabaseAction
    {'ATHM', &SetMouseVisibilityAction::Factory, "Set Mouse Visibility", "Show / Hide Cursor", kNever, kPlatform},                 // SetMouseVisibilityAction
    {'ATML', &ManipulateListAction::Factory, "Manipulate List", "Manipulate List", kNever, kLogic},                                // ManipulateListAction
    {'ATMV', &ManipulateVariablesAction::Factory, "Manipulate Values", "Manipulate Values Action", kNever, kLogic},                // ManipulateVariablesAction
    {'ATNT', &TintAndOpacityAction::Factory, "Tint and Opacity", "Tint and Opacity", kNever, kVisual},                             // TintAndOpacityAction
    {'ATOT', &SetObjectTransformAction::Factory, "Position, Rotation, Scale", "Position, Rotation, Scale", kNever, kVisual},       // SetObjectTransformAction
    {'ATOU', &OpenURLAction::Factory, "Open URL", "Open URL", kNever, kPlatform},                                                  // OpenURLAction
    {'ATPG', &PaginateTextAction::Factory, "Paginate Text", "Paginate Text", kChoice, kInteraction},                               // PaginateTextAction
    {'ATPH', &PhysicsAction::Factory, "Physics", "Physics", kNever, kAnimation},                                                   // PhysicsAction
    {'ATPS', &PlaySoundAction::Factory, "Play Sound", "Play Sound / Music", kChoice, kSound},                                      // PlaySoundAction
    {'ATRC', &RaycastAction::Factory, "Raycast", "Raycast", kAlways, kSensing},                                                    // RaycastAction
    {'ATRI', &ReplaceImageAction::Factory, "Replace Image", "Replace Image", kChoice, kVisual},                                    // ReplaceImageAction
    {'ATRL', &RepeatForEachAction::Factory, "Repeat For Each", "Repeat For Each", kAlways, kLogic},                                // RepeatForEachAction
    {'ATRP', &RepeatAction::Factory, "Repeat", "Repeat", kAlways, kLogic},                                                         // RepeatAction
    {'ATSA', &ShowAdAction::Factory, "Show Ad", "Show Ad", kChoice, kPlatform},                                                    // ShowAdAction
    {'ATSL', &SetLayerAction::Factory, "Set Layer", "Set Layer", kNever, kVisual},                                                 // SetLayerAction
    {'ATSM', &StopSoundAction::Factory, "Stop Sound / Music", "Stop Sound / Music", kChoice, kSound},                              // StopSoundAction
    {'ATSP', &SetParentAction::Factory, "Set Parent", "Set Parent", kNever, kControl},                                             // SetParentAction
    {'ATSS', &SpawnSnippetAction::Factory, "Spawn Snippet", "Spawn Snippet", kAlways, kControl},                                   // SpawnSnippetAction
    {'ATST', &SetTextAction::Factory, "Set Text", "Set Text", kChoice, kVisual},                                                   // SetTextAction
    {'ATSV', &SetVariableAction::Factory, "Set Variable", "Set Variable Action", kNever, kLogic},                                  // SetVariableAction
    {'ATSW', &CaseStatementAction::Factory, "Case Statement", "Case Statement", kAlways, kLogic},                                  // CaseStatementAction
    {'ATTR', &WaitForTrigger::Factory, "Wait for Trigger", "Wait for Trigger", kAlways, kControl},                                 // WaitForTrigger
    {'ATWA', &WaitForAnimation::Factory, "Wait for Animation", "Wait for Animation", kAlways, kControl},                           // WaitForAnimation
    {'ATWC', &WaitForClickAction::Factory, "Wait for Click", "Wait for Click", kAlways, kInteraction},                             // WaitForClickAction
    {'ATWT', &WaitAction::Factory, "Wait", "Wait", kAlways, kControl},                                                             // WaitAction
    {'ATWV', &WaitForVariableAction::Factory, "Wait for Variable", "Wait for Variable Change", kAlways, kControl},                 // WaitForVariableAction
    {'ATWX', &WaitForText::Factory, "Wait for Text", "Wait for Text", kAlways, kControl},                                          // WaitForText
    {'CLOK', &SetClockAction::Factory, "Set Clock", "Set Clock Action", kNever, kControl},                                         // SetClockAction
    {'CSSA', &ScreenShakeAction::Factory, "Shake Screen", "Shake Screen", kChoice, kVisual},                                       // ScreenShakeAction
    {'DBBK', &DebugBreakAction::Factory, "Debug Break", "Debug Break", kAlways, kControl},                                         // DebugBreakAction
    {'DIAL', &DialogAction::Factory, "Control Dialog", "Control Dialog", kNever, kInteraction},                                    // DialogAction
    {'FDSC', &FadeScreenAction::Factory, "Fade Screen", "Fade Screen", kChoice, kVisual},                                          // FadeScreenAction
    {'FPAC', &FollowPathAction::Factory, "Follow Path", "Follow Path", kChoice, kAnimation},                                       // FollowPathAction
    {'KILO', &DestroyObjectAction::Factory, "Destroy Object", "Destroy Object", kNever, kControl},                                 // DestroyObjectAction
    {'NAVA', &CreateNavigationPathAction::Factory, "Create Navigation Path", "Create Navigation Path", kNever, kAnimation},        // CreateNavigationPathAction
    {'NETA', &NetworkAction::Factory, "Network", "Network", kChoice, kPlatform},                                                   // NetworkAction
    {'NTSA', &NotesAction::Factory, "Notes", "Notes", kNever, kNone},                                                              // NotesAction
    {'QUIT', &QuitAction::Factory, "Quit", "Quit", kAlways, kPlatform},                                                            // QuitAction
    {'SACH', &SyncAchievementsAction::Factory, "Sync Achievements", "Sync Achievements", kNever, kPlatform},                       // SyncAchievementsAction
    {'SAVE', &SaveGameAction::Factory, "Save Game", "Save / Restore Game", kChoice, kPlatform},                                    // SaveGameAction
    {'SDTG', &SendTriggerAction::Factory, "Send Trigger", "Send Trigger", kChoice, kControl},                                      // SendTriggerAction
    {'SLSP', &SelectSnapshotAction::Factory, "Select Snapshot", "Select Snapshot Action", kChoice, kVisual},                       // SelectSnapshotAction
    {'STAF', &SetAnimationFrameAction::Factory, "Control Animation", "Control Animation Action", kNever, kAnimation},              // SetAnimationFrameAction
    {'STCO', &SetCurrentObjectAction::Factory, "Assign Object", "Assign Object", kNever, kControl},                                // SetCurrentObjectAction
    {'STEN', &SetEnabledAction::Factory, "Enable / Disable", "Enable / Disable Action", kNever, kControl},                         // SetEnabledAction
    {'SVUI', &SetupSaveGameUIAction::Factory, "Setup Save UI", "Setup Save Game UI", kNever, kPlatform},                           // SetupSaveGameUIAction
    {'VOLM', &SetVolumeAction::Factory, "Set Volume", "Set Volume Action", kNever, kSound},                                        // SetVolumeAction
};

// A file may name any registered type where an action belongs: an object of
// another kind is let go at once.
Handle<Action> AdoptAction(Object* object, int32_t typeID)
{
    // Takes hold of the object before its kind is known, so that every way out of the function
    // deals with it. For an action, the returned handle is built before this one goes out of
    // scope, so the object is held throughout. For any other kind this is the only handle made
    // here, and its end lets the object go.
    Handle<Object> made(object);
    // The cast checks the real class at run time, because TypeMap hands out plain Object pointers
    // and its ids are not limited to actions. A null object gives a null action, so both cases
    // meet in the final return.
    auto* action = dynamic_cast<Action*>(object);
    // Only an object of the wrong kind is logged here; a null object means TypeMap made nothing,
    // and this function adds no message of its own for that. The id is printed in hex, which shows
    // the four characters of a type: with the usual compilers 'ATWT' appears as 0x41545754, where
    // 41 is A, 54 is T and 57 is W.
    if (object != nullptr && action == nullptr) {
        KS_ERROR("ActionCatalogue: type 0x%08X is not an action", uint32_t(typeID));
    }
    return action != nullptr ? Handle<Action>(action) : Handle<Action>();
}

} // namespace

std::span<const ActionCatalogueEntry> ActionCatalogue::Entries()
{
    // The span views the static table without copying it, so it and the row pointers taken from it
    // stay valid for the whole run. Rows come in table order, and callers can read but not change
    // them.
    return kEntries;
}

// Walks the rows from the top and returns the first whose id matches, so ids must be unique: a
// second row with the same id would never be found here, though Register would still pass it on.
// The rows happen to stand in ascending id order, but the search does not rely on it, and a new
// row may go anywhere. As the table is a compile-time constant, this also works while static
// objects are still being constructed, before Register has run.
const ActionCatalogueEntry* ActionCatalogue::Find(int32_t typeID)
{
    for (const ActionCatalogueEntry& entry : kEntries) {
        if (entry.typeID == typeID) {
            // Points into the table itself, since the loop variable is a reference; a loop by
            // value would return the address of a local copy that is gone after the return.
            return &entry;
        }
    }
    return nullptr;
}

void ActionCatalogue::Register()
{
    // Each row feeds two registries under the same id. For 'ATCK', TypeMap receives
    // CheckKeyAction's factory and the action registry receives "Check For Key"; the inspector
    // name "Check Key or Button" goes to neither and is reached through Find.
    for (const ActionCatalogueEntry& entry : kEntries) {
        // The factory is passed on as it stands, without a null test, so a row whose class is not
        // built is registered like the others and keeps its palette name on the next line.
        TypeMap::RegisterType(entry.typeID, entry.factory);
        TypeRegistry<Action>::RegisterType(entry.typeID, entry.paletteName);
    }
}

// Asks TypeMap for an object and lets AdoptAction sort out the result. For 'ATWT' that runs
// WaitAction's factory with the pool and returns the new object as an action handle; for a
// registered type that is no action, the object is made first, then logged and released. Callers
// must test the handle, as it can come back invalid.
Handle<Action> ActionCatalogue::Create(int32_t typeID, int32_t pool)
{
    return AdoptAction(TypeMap::CreateByType(typeID, pool), typeID);
}

// Looks in TypeMap before creating, so an id without a factory never reaches CreateByType. The
// test asks only whether a factory exists, not whether it makes actions: an id registered for some
// other kind of object passes it and still ends in AdoptAction's error line. Before Register has
// run, the table's rows do not count here, because the table is not consulted.
Handle<Action> ActionCatalogue::CreateIfBuilt(int32_t typeID, int32_t pool)
{
    return TypeMap::HasFactory(typeID) ? Create(typeID, pool) : Handle<Action>();
}

} // namespace KS
