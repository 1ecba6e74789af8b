/*
 * Moves one layer item next to another in the current scene, where either side may be an object or
 * a folder. Both sides are LayerReference values that resolve, describe and edit themselves, so
 * the methods here mostly pair each side with its own tags and cells. Running flushes the scene's
 * queued layer moves, resolves both sides, and then asks the scene for the move. Nothing is moved
 * unless there is a scene and both sides name something.
 */
#include "actions/SetLayerAction.h"

#include "actions/ActionArchive.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/StringObject.h"
#include "data/GameObjectReference.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

// Indexed by LayerChange: 0 is in front, 1 is behind.
const char* const kLayerChangeNames[] = {"Move Target in front of Reference", "Move Target behind Reference"};

const FieldInfo kFields[] = {
    {.id = 'TARG', .label = "Target object or group", .type = FieldType::kObjectReference},
    {.id = 'LREF', .label = "Reference object or group", .type = FieldType::kObjectReference},
    {.id = 'LYTP', .label = "Layer change", .type = FieldType::kStringList, .options = kLayerChangeNames,
     .optionCount = 2},
};

} // namespace

const ActionDescription SetLayerAction::sDescription('ATSL', "Moves an object in front or behind another reference object.",
                                                     kFields);

void SetLayerAction::Init()
{
    mTarget.Init(GetPool());
    mReference.Init(GetPool());
    mLayerChange = kInFront;
}

void SetLayerAction::Run()
{
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    if (scene.Valid()) {
        scene->FlushLayerMoves();  // "(this layer folder)" reads the owner's path, which a queued move may still change
    }
    const uint64_t targetID = mTarget.Resolve(*this);
    const uint64_t referenceID = mReference.Resolve(*this);
    // One side that names nothing is enough to drop the move.
    if (!scene.Valid() || !mTarget.Names(targetID) || !mReference.Names(referenceID)) {
        return;
    }
    // Both the folder path and the ID are passed for each side; a change value other than kBehind
    // counts as in front.
    scene->MoveLayer(mTarget.folderPath, targetID, mReference.folderPath, referenceID, mLayerChange == kBehind);
}

int32_t SetLayerAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    // Without an entry there is no parent for the children, so the failure is returned as it came.
    if (entry < 0) {
        return entry;
    }
    Archive& out = *archive;
    ActionArchive::WriteObject(out, 'TARG', entry, mTarget.reference);
    ActionArchive::WriteObject(out, 'LREF', entry, mReference.reference);
    ActionArchive::WriteChoice(out, 'TATP', entry, mTarget.kind);
    ActionArchive::WriteChoice(out, 'LRTP', entry, mReference.kind);
    ActionArchive::WriteChoice(out, 'LYTP', entry, mLayerChange);
    mTarget.WritePath(out, 'TAPT', entry);
    mReference.WritePath(out, 'LRPT', entry);
    return entry;
}

void SetLayerAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const Archive& in = *archive;
    ReadChildObjectReference(in, 'TARG', entry, mTarget.reference);
    ReadChildObjectReference(in, 'LREF', entry, mReference.reference);
    // A missing choice falls back to the last argument, so an entry without these three children
    // means two objects, moved in front.
    mTarget.kind = ActionArchive::ReadChoice(in, 'TATP', entry, LayerReference::kObject);
    mReference.kind = ActionArchive::ReadChoice(in, 'LRTP', entry, LayerReference::kObject);
    mLayerChange = ActionArchive::ReadChoice(in, 'LYTP', entry, kInFront);
    mTarget.ReadPath(in, 'TAPT', entry, GetPool());
    mReference.ReadPath(in, 'LRPT', entry, GetPool());
}

Handle<StringObject> SetLayerAction::GetSummary()
{
    // The same test as in Run, so text and effect agree even for an unknown value.
    const char* format = mLayerChange == kBehind ? "Move %s behind %s" : "Move %s in front of %s";
    return FormatSummary(format, mTarget.SummaryText(*this), mReference.SummaryText(*this));
}

FieldInstance* SetLayerAction::GetInfo(bool copy)
{
    FieldInstance* cells = Action::GetInfo(copy);
    // The base call may return null. Cells 0 and 1 are the target and the reference, the two that
    // accept a folder as well as an object.
    if (cells != nullptr) {
        cells[0].pickerKind = LayerReference::kPickerWithFolder;
        cells[1].pickerKind = LayerReference::kPickerWithFolder;
    }
    return cells;
}

void SetLayerAction::FillFields(FieldInstance* cells)
{
    mTarget.Fill(cells[0], GetPool());
    mReference.Fill(cells[1], GetPool());
    cells[2].value.intValue = mLayerChange;
}

void SetLayerAction::ApplyFields(const FieldInstance* cells)
{
    mReference.Apply(cells[1]);
    mTarget.Apply(cells[0]);
    mLayerChange = cells[2].value.intValue;
}

} // namespace KS
