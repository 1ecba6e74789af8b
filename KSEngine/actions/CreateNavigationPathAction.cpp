/*
 * Checks the objects involved, then hands a path request to the character's navigation component
 * and has it build the path at once. Run resolves the three references and reads the numbers each
 * time, so variables and objects may change between runs. The action does no path finding itself
 * and does not move the character. Init creates the references; the archive and editor methods
 * afterwards change what they point to. The same seven settings pass through the archive as tagged
 * children and through the editor as cells indexed by Field.
 */
#include "actions/CreateNavigationPathAction.h"

#include "actions/ActionArchive.h"
#include "components/NavigationComponent.h"
#include "components/NavigationSpaceComponent.h"
#include "components/PathComponent.h"
#include "core/Archive.h"
#include "core/DebugManager.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// Indexes both kFields and the cells, so the values must stay in the order of the rows below.
enum Field : int32_t {
    kCharacterField,
    kSpaceField,
    kPathField,
    kTargetXField,
    kTargetYField,
    kRadiusField,
    kStayAwayField,
};

const FieldInfo kFields[] = {
    {.id = 'NAAG', .label = "Character", .type = FieldType::kObjectReference},
    {.id = 'NASP', .label = "Navigation Space", .type = FieldType::kObjectReference},
    {.id = 'NAPT', .label = "Path", .type = FieldType::kObjectReference},
    {.id = 'NATX', .label = "Target X", .type = FieldType::kFloat},
    {.id = 'NATY', .label = "Target Y", .type = FieldType::kFloat},
    {.id = 'NARD', .label = "Character Radius", .type = FieldType::kFloat},
    {.id = 'NAWB', .label = "Stay Away From Walls", .type = FieldType::kBoolean},
};

} // namespace

const ActionDescription CreateNavigationPathAction::sDescription(
    'NAVA', "Calculates the fastest path to a target within a Navigation Space and creates a Path to it.", kFields);

void CreateNavigationPathAction::Init()
{
    // Each reference starts out naming no object, so a new action reports an error in Run until
    // the three are chosen.
    mCharacter = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mNavigationSpace = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mPath = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mTargetX = ValueReference(0.0);
    mTargetY = ValueReference(0.0);
    mCharacterRadius = ValueReference(0.0);
    mStayAwayFromWalls = false;
}

void CreateNavigationPathAction::Run()
{
    const Handle<GameObject> character = ResolveGameObjectReference(mCharacter);
    const Handle<GameObject> space = ResolveGameObjectReference(mNavigationSpace);
    const Handle<GameObject> path = ResolveGameObjectReference(mPath);
    // Each Valid test stands before the component lookup on the same object, because the lookup
    // goes through the handle. Everything is checked before anything is changed, so a failed run
    // adds no component and leaves an earlier request in place.
    if (!character.Valid() || !space.Valid() || !space->GetComponent<NavigationSpaceComponent>().Valid() ||
        !path.Valid() || !path->GetComponent<PathComponent>().Valid()) {
        DebugManager::ReportDesignerError(GetPool(), "** Create Navigation Path needs a character, an object with a "
                                                     "Navigation Space component, and an object with a Path "
                                                     "component.");
        return;
    }
    // Unlike the space and path components, this one is not required beforehand: it is added on
    // the first run and found again on later ones, where the new request is set on the same
    // component.
    Handle<NavigationComponent> navigation = character->GetComponent<NavigationComponent>();
    if (!navigation.Valid()) {
        navigation = character->AddComponent<NavigationComponent>();
    }
    // Read once: the request keeps these values until the action runs again.
    const Vector2 target{float(mTargetX.Get(GetPool())), float(mTargetY.Get(GetPool()))};
    // The request must be set before CreatePath, which is passed only the character and so depends
    // on the stored space, path object, target, radius and wall setting.
    navigation->SetRequest(space, path, target, float(mCharacterRadius.Get(GetPool())), mStayAwayFromWalls);
    navigation->CreatePath(character);
}

int32_t CreateNavigationPathAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    if (entry >= 0) {
        Archive& a = *archive;
        // Deserialize looks the children up by these tags, so a tag changed in only one of the two
        // methods loses that setting on loading.
        ActionArchive::WriteObject(a, 'NAAG', entry, mCharacter);
        ActionArchive::WriteObject(a, 'NASP', entry, mNavigationSpace);
        ActionArchive::WriteObject(a, 'NAPT', entry, mPath);
        ActionArchive::WriteNumber(a, 'NATX', entry, mTargetX);
        ActionArchive::WriteNumber(a, 'NATY', entry, mTargetY);
        ActionArchive::WriteNumber(a, 'NARD', entry, mCharacterRadius);
        ActionArchive::WriteFlag(a, 'NAWB', entry, mStayAwayFromWalls);
    }
    return entry;
}

void CreateNavigationPathAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const Archive& a = *archive;
    // Resets the existing reference objects instead of creating new ones, so they stay the
    // monitored references made in Init. Loading into an action that was already set up therefore
    // keeps no old object.
    for (const Handle<GameObjectReference>* reference : {&mCharacter, &mNavigationSpace, &mPath}) {
        if (reference->Valid()) {
            (*reference)->SetValue(GameObjectReference::kNone);  // a missing child names no object
        }
    }
    ActionArchive::ReadObject(a, 'NAAG', entry, GetPool(), mCharacter);
    ActionArchive::ReadObject(a, 'NASP', entry, GetPool(), mNavigationSpace);
    ActionArchive::ReadObject(a, 'NAPT', entry, GetPool(), mPath);
    // The numbers need no reset like the references above, because a missing number record reads
    // as the constant 0.
    ActionArchive::ReadNumber(a, 'NATX', entry, GetPool(), mTargetX);
    ActionArchive::ReadNumber(a, 'NATY', entry, GetPool(), mTargetY);
    ActionArchive::ReadNumber(a, 'NARD', entry, GetPool(), mCharacterRadius);
    // An entry without this child loads with the setting off.
    mStayAwayFromWalls = ActionArchive::ReadFlag(a, 'NAWB', entry, false);
}

Handle<StringObject> CreateNavigationPathAction::GetSummary()
{
    // The coordinates are evaluated now, so a variable appears as its current value: with X linked
    // to a variable holding 120 and Y a constant 64, the text says (120, 64). A later Run may use
    // other numbers.
    return FormatSummary("Create a navigation path for %s to (%g, %g) in %s", GetGameObjectReferenceName(mCharacter),
                         mTargetX.Get(GetPool()), mTargetY.Get(GetPool()), GetGameObjectReferenceName(mPath));
}

void CreateNavigationPathAction::FillFields(FieldInstance* cells)
{
    cells[kCharacterField].value.objectID = GetObjectIDFromReference(mCharacter, GetPool());
    cells[kSpaceField].value.objectID = GetObjectIDFromReference(mNavigationSpace, GetPool());
    cells[kPathField].value.objectID = GetObjectIDFromReference(mPath, GetPool());
    // The numbers go through ValueReference rather than being copied as plain values, so that a
    // link to a variable is not flattened to its present value when the fields are edited.
    mTargetX.InitFieldInstance(cells[kTargetXField], kFields[kTargetXField]);
    mTargetY.InitFieldInstance(cells[kTargetYField], kFields[kTargetYField]);
    mCharacterRadius.InitFieldInstance(cells[kRadiusField], kFields[kRadiusField]);
    cells[kStayAwayField].value.boolValue = mStayAwayFromWalls ? 1 : 0;
}

void CreateNavigationPathAction::ApplyFields(const FieldInstance* cells)
{
    SetGameObjectReferenceFromObjectID(mCharacter, cells[kCharacterField].value.objectID);
    SetGameObjectReferenceFromObjectID(mNavigationSpace, cells[kSpaceField].value.objectID);
    SetGameObjectReferenceFromObjectID(mPath, cells[kPathField].value.objectID);
    mTargetX.UpdateByFieldInstance(cells[kTargetXField], kFields[kTargetXField], GetPool());
    mTargetY.UpdateByFieldInstance(cells[kTargetYField], kFields[kTargetYField], GetPool());
    mCharacterRadius.UpdateByFieldInstance(cells[kRadiusField], kFields[kRadiusField], GetPool());
    // The cell holds a number, so any nonzero value counts as on; FillFields writes 1 or 0.
    mStayAwayFromWalls = cells[kStayAwayField].value.boolValue != 0;
}

} // namespace KS
