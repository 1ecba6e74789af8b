#include "support/RandomEditRun.h"

#include <algorithm>

#include "actions/ActionSequence.h"
#include "actions/EventComponent.h"
#include "actions/SetParentAction.h"
#include "actions/WaitAction.h"
#include "api/CommandContext.h"
#include "api/HostInterface.h"
#include "core/FieldInstance.h"
#include "core/StructDescription.h"
#include "data/GameObjectReference.h"
#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"
#include "data/VariableRecord.h"
#include "editor/UndoChangeTransform.h"
#include "editor/UndoCreateDeleteObject.h"
#include "editor/UndoManager.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/Snapshot.h"
#include "support/DataEdits.h"
#include "support/EditorTestRoot.h"
#include "support/StageInput.h"

namespace {

using KS::GameObject;
using KS::Handle;

// One field of the object's record changed and written back, as the inspector does.
template <typename Change>
void EditInfo(RandomEditRun& run, Change change)
{
    const uint64_t id = run.PickAnyID();
    ObjectInfo info = {};
    DescribeObject(&info, id);
    change(run, info);
    UpdateObjectInfo(id, info);
}

void Rename(RandomEditRun& run)
{
    // Few names, so some renames name the present one.
    static const char* const kNames[] = {"Alpha", "Beta", "Gamma", "", "Spline Point"};
    EditInfo(run, [](RandomEditRun& r, ObjectInfo& info) { info.name = kNames[r.Pick(5)]; });
}

void Move(RandomEditRun& run)
{
    EditInfo(run, [](RandomEditRun& r, ObjectInfo& info) {
        (r.Pick(2) == 0 ? info.x : info.y) = r.PickValue(-500.0f, 500.0f);
    });
}

void Scale(RandomEditRun& run)
{
    EditInfo(run, [](RandomEditRun& r, ObjectInfo& info) {
        // Zero included: a parent of scale 0 is an edge of the transform steps.
        (r.Pick(2) == 0 ? info.scaleX : info.scaleY) = r.Pick(8) == 0 ? 0.0f : r.PickValue(-3.0f, 3.0f);
    });
}

void Rotate(RandomEditRun& run)
{
    EditInfo(run, [](RandomEditRun& r, ObjectInfo& info) {
        if (r.Pick(4) == 0) {
            info.inheritRotation = info.inheritRotation != 0 ? 0 : 1;
        } else {
            info.rotation = r.PickValue(-360.0f, 360.0f);
        }
    });
}

void Bind(RandomEditRun& run)
{
    EditInfo(run, [](RandomEditRun& r, ObjectInfo& info) {
        uint64_t* bindings[] = {&info.xVariable, &info.yVariable, &info.rotationVariable};
        uint64_t& binding = *bindings[r.Pick(3)];
        binding = binding != 0 ? 0 : r.ScratchVariable();
    });
}

void CloseStep(RandomEditRun& run)
{
    (void)run;
    CloseUndoCheckpoint();
}

void UndoStep(RandomEditRun& run)
{
    (void)run;
    Undo();
}

void RedoStep(RandomEditRun& run)
{
    (void)run;
    Redo();
}

// The neutral answers leave the scene alone.
void ReadAny(RandomEditRun& run)
{
    ObjectInfo info = {};
    DescribeObject(&info, run.PickAnyID());
    GetObjectName(run.PickAnyID());
    float x = 0.0f;
    GetObjectWorldTransform(run.PickAnyID(), &x, nullptr, nullptr, nullptr, nullptr);
}

// As the editor's delete key: the selection, and perhaps a descendant of it, in one step.
void Delete(RandomEditRun& run)
{
    Handle<GameObject> first = run.PickSceneObject();
    if (!first.Valid()) {
        return;
    }
    const int32_t pool = run.Root().Pool();
    Handle<KS::UndoCreateDeleteObject> step =
        KS::UndoManager::CreateCheckpoint<KS::UndoCreateDeleteObject>("Delete Object", pool);
    step->SetOperation(KS::UndoCreateDeleteObject::kDeleted);
    step->AddObject(first);
    if (run.Pick(2) == 0 && first->GetChildCount() > 0) {
        step->AddObject(first->GetChildren()[size_t(run.Pick(first->GetChildCount()))]);
    }
    step->Redo();
    run.Root().Undo().SetUndoCheckpoint(step);
    // As the delete command does: what left the scene leaves the selection.
    ClearSelected();
}

// As a paste: a new object, a root or the last child of a scene object.
void Create(RandomEditRun& run)
{
    Handle<GameObject> parent = run.Pick(2) == 0 ? run.PickSceneObject() : Handle<GameObject>();
    Handle<GameObject> object = parent.Valid()
                                    ? run.Root().AddChild(parent, "Created", run.PickValue(-50, 50), 0.0f)
                                    : run.Root().AddObject("Created", run.PickValue(-300, 300), 10.0f);
    run.Remember(object);
    Handle<KS::UndoCreateDeleteObject> step =
        KS::UndoManager::CreateCheckpoint<KS::UndoCreateDeleteObject>("Create Object", run.Root().Pool());
    step->SetOperation(KS::UndoCreateDeleteObject::kCreated);
    step->AddObject(object);
    run.Root().Undo().SetUndoCheckpoint(step);
}

// A flipbook file placed as the stage places one: the sample's, one that
// will not load, one outside the project and none.
void AddFlipbook(RandomEditRun& run)
{
    static const char* const kPaths[] = {"Flipbooks/Spinner.flip", "Flipbooks/Missing.flip", "/etc/outside.flip",
                                         nullptr};
    const int32_t steps = run.Root().Undo().GetCheckpointCount();
    AddFlipbookToScene(kPaths[run.Pick(4)], int32_t(run.PickValue(-300, 300)), 40);
    // A frame fits the object to its flipbook once the file has loaded; the
    // scenes compared are those a game maker sees after it.
    WaitForAssetLoads();
    run.Root().RunFrames(1);
    if (run.Root().Undo().GetCheckpointCount() != steps && GetSelectedCount() == 1) {
        run.Remember(KS::Command::Resolve<GameObject>(GetSelectedID(0)));
    }
}

// As a drag: world placements of one or two objects, captured around the move.
void Drag(RandomEditRun& run)
{
    std::vector<Handle<GameObject>> objects = {run.PickSceneObject(), run.PickSceneObject()};
    // A selection names each object once.
    const bool two = run.Pick(2) == 0 && !objects[0].Equal(objects[1]);
    objects.resize(two ? 2 : 1);
    Handle<KS::UndoChangeTransform> step =
        KS::UndoManager::CreateCheckpoint<KS::UndoChangeTransform>("Drag", run.Root().Pool());
    // Every placement before any moves, as the editor's drag takes them: two
    // objects bound to one variable both had its old value.
    std::vector<KS::UndoChangeTransform::Transform> before(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i].Valid()) {
            return;
        }
        before[i].InitWithObject(objects[i]);
    }
    for (const Handle<GameObject>& object : objects) {
        float x = 0.0f;
        float y = 0.0f;
        float rotation = 0.0f;
        float scaleX = 0.0f;
        float scaleY = 0.0f;
        GetObjectWorldTransform(object->GetUniqueID(), &x, &y, &rotation, &scaleX, &scaleY);
        SetObjectWorldTransform(object->GetUniqueID(), x + run.PickValue(-40, 40), y + run.PickValue(-40, 40),
                                rotation + run.PickValue(-10, 10), scaleX, scaleY);
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        KS::UndoChangeTransform::Transform after;
        after.InitWithObject(objects[i]);
        step->Add(before[i], after, objects[i]);
    }
    run.Root().Undo().SetUndoCheckpoint(step);
}

// The selection commands, on any id.
void Select(RandomEditRun& run)
{
    const uint64_t id = run.PickAnyID();
    switch (run.Pick(4)) {
    case 0:
        SetSelected(id);
        break;
    case 1:
        AddSelected(id);
        break;
    case 2:
        RemoveSelected(id);
        break;
    default:
        ClearSelected();
        break;
    }
}

// A scene object and its origin on the stage, where the stage rows press; none in an empty scene.
Handle<GameObject> PickPressed(RandomEditRun& run, KS::Vector2& from)
{
    Handle<GameObject> object = run.PickSceneObject();
    if (object.Valid()) {
        from = object->LocalToWorldSpace(KS::Vector2::ZERO);
    }
    return object;
}

// The mouse on the stage with the selection tool: a press on an object, one drag event, the release.
void MouseDrag(RandomEditRun& run)
{
    KS::Vector2 from;
    if (!PickPressed(run, from).Valid()) {
        return;
    }
    SetSelectionTool();
    StageInput input;
    input.Drag(from, from + KS::Vector2{run.PickValue(-60, 60), run.PickValue(-60, 60)});
}

// The editor's keys over a frame or two: an arrow nudge, or Delete.
void Keys(RandomEditRun& run)
{
    const KS::Keycode keys[] = {KS::kKeyLeftArrow, KS::kKeyUpArrow, KS::kKeyDelete};
    const KS::Keycode key = keys[run.Pick(3)];
    StageInput::Hold(key);
    run.Root().RunFrames(1 + run.Pick(2));
    StageInput::Let(key);
    run.Root().RunFrames(1);
}

// A name no earlier edit of the run is likely to have given.
std::string FreshName(RandomEditRun& run, const char* stem)
{
    return std::string(stem) + " " + std::to_string(run.Pick(1000000));
}

// The scene's variables, as the Variables pane edits them; the scratch
// variable that bindings name stays.
void EditVariable(RandomEditRun& run)
{
    KS::VariableDatabase& variables = *run.Root().Scene()->GetSceneVariables();
    const int scene = int(KS::VariableSource::kScene);
    std::vector<KS::VariableRecord> order;
    variables.GetNamesAndEmptyFolders(order);
    const uint64_t id = order.empty() ? 0 : order[size_t(run.Pick(int32_t(order.size())))].id;
    switch (run.Pick(5)) {
    case 0:
        CreateNewVariable(FreshName(run, "Random Variable").c_str(), scene);
        break;
    case 1:
        SetVariableValue(id, scene, run.PickValue(-10.0f, 10.0f));
        break;
    case 2:
        SetVariableName(id, scene, FreshName(run, run.Pick(2) == 0 ? "Renamed" : "Folder/Renamed").c_str());
        break;
    case 4: {
        // The pane's drag of the whole order, turned round.
        std::vector<uint64_t> ids;
        std::vector<const char*> names;
        for (const KS::VariableRecord& record : order) {
            ids.push_back(record.id);
            names.push_back(record.name);
        }
        std::vector<uint64_t> reversedIDs(ids.rbegin(), ids.rend());
        std::vector<const char*> reversedNames(names.rbegin(), names.rend());
        ReorderVariableDatabase(scene, ids.data(), names.data(), int(ids.size()), reversedIDs.data(),
                                reversedNames.data(), int(ids.size()));
        break;
    }
    default:
        if (id != run.ScratchVariable()) {
            RemoveVariable(id, scene);
        }
        break;
    }
}

// The scene's lists, as the list editor edits them.
void EditList(RandomEditRun& run)
{
    KS::ListDatabase& lists = *run.Root().Scene()->GetListDatabase();
    const int scene = int(KS::VariableSource::kScene);
    std::vector<uint64_t> ids;
    lists.GetLists(ids);
    const uint64_t id = ids.empty() ? 0 : ids[size_t(run.Pick(int32_t(ids.size())))];
    switch (run.Pick(6)) {
    case 0:
        CreateNewList(FreshName(run, "Random List").c_str(), scene, 0);
        break;
    case 1: {
        const int32_t row = run.Pick(lists.GetListRowCount(id) + 1);
        SetListEntryString(row, run.Pick(3), FreshName(run, "cell").c_str(), id, scene, 0);
        break;
    }
    case 2:
        ListInsertRow(-1, id, scene, 0, run.PickValue(-100.0f, 100.0f));
        break;
    case 4:
        SortListRows(run.Pick(3) - 1, id, scene, 0);
        break;
    case 5:
        ListInsertColumnToAllRows(id, scene, 0);
        break;
    default:
        RemoveList(id, scene, 0);
        break;
    }
}

// The scene's snapshots, as the snapshots pane edits them.
void EditSnapshot(RandomEditRun& run)
{
    KS::Scene& scene = *run.Root().Scene();
    const int32_t index = run.Pick(scene.GetSnapshotCount() + 1);  // one past the end now and then
    Handle<KS::Snapshot> snapshot = scene.GetSnapshot(index);
    const DataEdits edits(run.Root());
    switch (run.Pick(4)) {
    case 0:
        edits.RecordSnapshot();
        break;
    case 1:
        edits.DeleteSnapshot(index);
        break;
    case 2:
        if (snapshot.Valid()) {
            edits.UpdateSnapshot(snapshot);
        }
        break;
    default:
        if (snapshot.Valid()) {
            edits.RenameSnapshot(snapshot, FreshName(run, "Snapshot").c_str());
        }
        break;
    }
}

// The project's title or grid between scene edits: its steps interleave with theirs.
void EditSettings(RandomEditRun& run)
{
    ProjectInfo info{};
    GetProjectInfo(&info);
    const std::string title = "Title " + std::to_string(run.Pick(3));
    if (run.Pick(2) == 0) {
        info.title = title.c_str();
    } else {
        info.gridUnits = 10 + run.Pick(90);
    }
    SetProjectInfo(&info);
}

// A bracket of sprite-animation edits with indices in and out of range.
void EditSprite(RandomEditRun& run)
{
    const uint64_t id = run.PickAnyID();
    BeginFrameAnimationUndo(id, "Edit Sprite");
    // A cancelled bracket records nothing, so it is cancelled before any edit.
    if (run.Pick(6) == 0) {
        CancelFrameAnimationUndo();
        CommitFrameAnimationUndo();
        return;
    }
    FrameAnimationInfo info;
    const int sequences = GetFrameAnimationInfo(&info, id)->sequenceCount;
    const int sequence = run.Pick(sequences + 2) - 1;
    switch (run.Pick(5)) {
    case 0: AddFrameAnimationFrame(id, sequence, run.Pick(4) - 1, run.PickValue(-0.1f, 0.5f)); break;
    case 1: SetSequenceHoldTime(id, sequence, run.Pick(4) - 1, run.PickValue(0.0f, 0.5f)); break;
    case 2: CreateSequence(id, "Random"); break;
    case 3: RemoveSequenceFrame(id, sequence, run.Pick(4) - 1); break;
    default: CopyFrameAnimationSequence(id, sequence, run.Pick(sequences + 1)); break;
    }
    CommitFrameAnimationUndo();
}

// Mostly an object with a sprite animation, which few objects have; now and then any id.
uint64_t PickAnimated(RandomEditRun& run)
{
    uint64_t id = run.PickAnyID();
    if (run.Pick(6) == 0) {
        return id;
    }
    for (int tries = 0; tries < 64 && !ObjectHasFrameAnimation(id); ++tries) {
        id = run.PickAnyID();
    }
    return id;
}

// The sprite animation editor's edits, each in a bracket under the pane's
// name for it: cells, clip names and modes, frames moved within and across
// clips, a pivot dragged over frames, frame events; indices in range or not.
void EditSpriteClips(RandomEditRun& run)
{
    static const char* const kSteps[] = {"Cut Sprites", "Rename Clip",  "Delete Clip",   "Change Loop Type", "Move Frame",
                                         "Move Pivot",  "Add Event",    "Change Event",  "Delete Events"};
    static const char* const kNames[] = {"Run", "", "Walk"};
    const uint64_t id = PickAnimated(run);
    FrameAnimationInfo info;
    const int clips = GetFrameAnimationInfo(&info, id)->sequenceCount;
    const int clip = run.Pick(clips + 2) - 1;
    const int frames = GetNumFramesInSequence(id, clip);
    const int frame = run.Pick(frames + 2) - 1;
    const int event = run.Pick(GetNumEventsInSequence(id, clip) + 2) - 1;
    const int32_t kind = run.Pick(9);
    run.Note(std::string("  ") + kSteps[kind] + " on " + std::to_string(id) + ", clip " + std::to_string(clip) +
             ", frame " + std::to_string(frame));
    BeginFrameAnimationUndo(id, kSteps[kind]);
    switch (kind) {
    case 0: {
        FrameRectInfo cells[3] = {};
        const int count = run.Pick(4);
        for (int i = 0; i < count; ++i) {
            const float x = float(16 * run.Pick(5));
            cells[i] = {0.0f, 0.0f, x, 0.0f, x + 16.0f, 16.0f};
        }
        SetAuthoringRects(id, count == 0 && run.Pick(2) == 0 ? nullptr : cells, count);
        break;
    }
    case 1: RenameSequence(id, clip, kNames[run.Pick(3)]); break;
    case 2: DestroySequence(id, clip); break;
    case 3: SetSequencePlayMode(id, clip, run.Pick(5)); break;  // 4 is no mode
    case 4:
        if (run.Pick(2) == 0) {
            MoveSequenceFrame(id, clip, frame, run.Pick(frames + 1));
        } else {
            MoveSequenceFrameToSequence(id, clip, frame, run.Pick(clips + 1), run.Pick(frames + 2) - 1);
        }
        break;
    case 5: {
        // The bracket stays open over the drag's frames.
        FrameRectInfo rect{};
        GetSequenceFrameRect(&rect, id, clip, frame);
        for (int step = run.Pick(3); step >= 0; --step) {
            rect.pivotX += run.PickValue(-4.0f, 4.0f);
            rect.pivotY += run.PickValue(-4.0f, 4.0f);
            SetSequenceFrameRect(id, clip, frame, &rect);
            run.Root().RunFrames(1);
        }
        break;
    }
    case 6: AddSequenceFrameEvent(id, clip, run.Pick(3), run.PickValue(-0.1f, 1.0f)); break;
    case 7:
        if (run.Pick(2) == 0) {
            SetSequenceFrameEventTime(id, clip, event, run.PickValue(0.0f, 1.0f));
        } else {
            SequenceFrameEventInfo edited{};
            GetSequenceFrameEvent(&edited, id, clip, event);
            edited.type = run.Pick(2);
            edited.text = "Step";
            SetSequenceFrameEvent(id, clip, event, edited);
        }
        break;
    default: RemoveSequenceEvent(id, clip, event); break;
    }
    CommitFrameAnimationUndo();
}

// An object put on a channel, or taken off; some values are no channel.
void AssignChannel(RandomEditRun& run)
{
    static const int kChannels[] = {5, 9, 14, 1024, 1151, 4, 15};
    SetObjectToChannel(kChannels[run.Pick(7)], run.Pick(4) == 0 ? 0 : run.PickAnyID());
}

// An object enabled, locked or given a new pivot or outline (flips keep no step).
void EditObjectFlags(RandomEditRun& run)
{
    const uint64_t id = run.PickAnyID();
    const int32_t kind = run.Pick(5);
    run.Note("  " + std::to_string(kind) + " on " + std::to_string(id));
    switch (kind) {
    case 0: SetObjectEnabled(id, run.Pick(2)); break;
    case 1: SetObjectLocked(id, run.Pick(2)); break;
    case 2: CenterPivot(id); break;
    case 3: ResetBounds(id); break;
    default: FitBounds(id); break;
    }
}

// Copies, cuts, pastes and duplicates, of one object or the selection.
void EditClipboard(RandomEditRun& run)
{
    const uint64_t id = run.PickAnyID();
    switch (run.Pick(7)) {
    case 0: CopyObject(id); break;
    case 1: CutObject(id); break;
    case 2: DuplicateObject(id); break;
    case 3: CopySelectedObjects(); break;
    case 4: CutSelectedObjects(); break;
    case 5: DuplicateSelectedObjects(); break;
    default: PasteObject(); break;
    }
    for (int i = 0; i < GetSelectedCount(); ++i) {
        run.Remember(KS::Command::Resolve<GameObject>(GetSelectedID(i)));
    }
}

// Parents, drawing order, layers and folders; some changes are no change.
void EditHierarchy(RandomEditRun& run)
{
    static const char* const kPaths[] = {"", "Props", "Props/Small", nullptr};
    const uint64_t ids[] = {run.PickAnyID(), ~uint64_t(0), run.PickAnyID()};
    const char* paths[] = {kPaths[run.Pick(4)], kPaths[run.Pick(3) + 1], kPaths[run.Pick(4)]};
    switch (run.Pick(5)) {
    case 0: SetObjectParent(run.PickAnyID(), run.Pick(3) == 0 ? 0 : run.PickAnyID(), run.Pick(4) - 1); break;
    case 1: ChangeSelectedObjectsOrder(run.Pick(5)); break;
    case 2: SetObjectListLayerSequential(ids, run.Pick(4) - 1, run.Pick(6) - 1); break;
    case 3: SetObjectLayersAndPaths(ids, paths, run.Pick(4), run.Pick(3)); break;
    default: SetObjectLayerPath(run.PickAnyID(), kPaths[run.Pick(4)]); break;
    }
}

// Components added to the selection or by type, deleted, copied and
// pasted, at indices in and out of the lists.
void EditComponents(RandomEditRun& run)
{
    static const int32_t kTypes[] = {'TAGS', 'NTSC', 'PSHP', 'ZZZZ', 'SAVE', 0};
    const uint64_t id = run.PickAnyID();
    const int32_t index = run.Pick(5) - 1;
    const int32_t kind = run.Pick(8);
    run.Note("  " + std::to_string(kind) + " on " + std::to_string(id) + " at " + std::to_string(index) + ", " +
             std::to_string(GetSelectedCount()) + " selected");
    switch (kind) {
    case 0: AddTagComponent(); break;
    case 1: AddPathComponent(); break;
    case 2: AddPhysicsComponent(run.Pick(2)); break;
    case 3: AddOutlineComponent(); break;
    case 4: AddComponentByType(id, kTypes[run.Pick(6)]); break;
    case 5: DeleteComponent(id, index); break;
    case 6: CopyComponent(id, index); break;
    default: PasteComponent(id); break;
    }
}

// Objects as the Add menu and the stage's drops make them.
void Construct(RandomEditRun& run)
{
    const int32_t x = int32_t(run.PickValue(-300, 300));
    const int32_t y = int32_t(run.PickValue(-200, 200));
    switch (run.Pick(7)) {
    case 0: CreateEmptyGameObject(); break;
    case 1: AddButtonToScene(x, y); break;
    case 2: CreateRegion(); break;
    case 3: CreateClipView(); break;
    case 4: AddImageToScene(run.Pick(2) == 0 ? "Images/Box.png" : "Images/Missing.png", x, y); break;
    case 5: AddFontToScene("Fonts/DejaVuSans.ttf", x, y); break;
    default: AddSoundToScene("Sounds/Click.wav", x, y); break;
    }
    for (int i = 0; i < GetSelectedCount(); ++i) {
        run.Remember(KS::Command::Resolve<GameObject>(GetSelectedID(i)));
    }
}

// Every Add command of the component menu on the selection, or any
// registered type (and one that is none) on any id.
void AddAnyComponent(RandomEditRun& run)
{
    using Add = void (*)();
    static const Add kAdds[] = {
        AddAnimationComponent,     AddClickableComponent,        AddDraggableComponent,
        AddEventComponent,         AddFrameAnimationComponent,   AddTagComponent,
        AddDialogFlowComponent,    AddActionLibraryComponent,    AddTimeScaleComponent,
        AddCameraComponent,        AddNotesComponent,            AddFocusableComponent,
        AddFollowPathComponent,    AddNavigationSpaceComponent,  AddNetworkComponent,
        AddOutlineComponent,       AddPhysicsShapeComponent,     AddPhysicsConstraintComponent,
        AddPathComponent,          AddRenderEffectObject,        AddParticleEmitterObject,
    };
    constexpr int32_t kAddCount = int32_t(sizeof(kAdds) / sizeof(kAdds[0]));
    if (run.Pick(2) == 0) {
        SetSelected(run.PickAnyID());
        kAdds[run.Pick(kAddCount)]();
        return;
    }
    const TypeRegistryList types = GetComponentNames();
    const int32_t at = run.Pick(types.count + 1);
    AddComponentByType(run.PickAnyID(), at < types.count ? types.types[at] : 'NONE');
}

// One cell of any component written back as the inspector writes it, for
// every kind of cell: a new image among them, whose size refits the bounds.
void EditField(RandomEditRun& run)
{
    static const char* const kTexts[] = {"Images/Box.png", "Images/Flag.png", "", "Hello", "Fonts/DejaVuSans.ttf"};
    const uint64_t id = run.PickAnyID();
    const Handle<GameObject> object = KS::Command::Resolve<GameObject>(id);
    const int index = object.Valid() ? run.Pick(object->GetComponentCount() + 1) - 1 : 0;
    const KS::StructDescription* description = GetComponentDescription(id, index);
    KS::FieldInstance* cells = GetComponentFields(id, index);
    if (description == nullptr || cells == nullptr || description->fieldCount == 0) {
        return;
    }
    const int32_t f = run.Pick(description->fieldCount);
    KS::FieldInstance& cell = cells[f];
    const KS::FieldInfo& field = description->fields[f];
    if (field.maxElementCount != 0) {
        return;  // list cells hold their elements where a value would be
    }
    run.Note("  cell " + std::to_string(f) + " of component " + std::to_string(index) + " on " + std::to_string(id));
    switch (field.type) {
    case KS::FieldType::kInteger:
    case KS::FieldType::kChannelList:
    case KS::FieldType::kStringList: cell.value.intValue = run.Pick(std::max(field.optionCount, 4)); break;
    case KS::FieldType::kDynamicStringList:
        cell.value.intValue = run.Pick(cell.dynamicOptionsSize / int32_t(sizeof(const char*)) + 1);
        break;
    case KS::FieldType::kFloat: cell.value.floatValue = run.PickValue(-2.0f, 50.0f); break;
    case KS::FieldType::kBoolean: cell.value.boolValue = cell.value.boolValue != 0 ? 0 : 1; break;
    case KS::FieldType::kColor:
    case KS::FieldType::kColorHSV:
        for (float& channel : cell.value.color) {
            channel = run.PickValue(0.0f, 1.0f);
        }
        break;
    case KS::FieldType::kObjectReference:
        if (cell.nameFlag != 0) {
            return;  // a name text, not an id
        }
        cell.value.objectID = run.Pick(4) == 0 ? -1 : int64_t(run.PickAnyID());
        break;
    case KS::FieldType::kAssetReference:
    case KS::FieldType::kString:
    case KS::FieldType::kAutocompleteString:
    case KS::FieldType::kMultilineString: cell.value.text = kTexts[run.Pick(5)]; break;
    default: return;  // labels, layout, nested sequences and list references are not typed into
    }
    cell.modified = 1;
    UpdateComponentFields(id, index, cells);
}

// The project's and an object's variables, as the Variables pane edits
// them: the object picked from any, duplicates (which keep their variables'
// ids) among them.
void EditSharedVariable(RandomEditRun& run)
{
    const bool project = run.Pick(2) == 0;
    const int source = int(project ? KS::VariableSource::kProject : KS::VariableSource::kGameObject);
    Handle<KS::VariableDatabase> variables = run.Root().Root().Get<KS::Project>()->mVariables;
    if (!project) {
        const Handle<GameObject> object = KS::Command::Resolve<GameObject>(run.PickAnyID());
        SetSelected(object.Valid() ? object->GetUniqueID() : 0);
        variables = object.Valid() ? object->GetVariables() : Handle<KS::VariableDatabase>();
    }
    std::vector<KS::VariableRecord> order;
    if (variables.Valid()) {
        variables->GetNamesAndEmptyFolders(order);
    }
    const size_t at = order.empty() ? 0 : size_t(run.Pick(int32_t(order.size())));
    const uint64_t id = order.empty() ? 0 : order[at].id;
    const int32_t kind = run.Pick(4);
    run.Note("  " + std::to_string(kind) + (project ? " on the project's " : " on an object's ") +
             (order.empty() || order[at].name == nullptr ? std::string("none") : std::string(order[at].name)));
    switch (kind) {
    case 0: CreateNewVariable(FreshName(run, "Shared Variable").c_str(), source); break;
    case 1: SetVariableValue(id, source, run.PickValue(-10.0f, 10.0f)); break;
    case 2: SetVariableName(id, source, FreshName(run, "Renamed").c_str()); break;
    default: RemoveVariable(id, source); break;
    }
}

// The project's and an object's lists, those linked to a CSV file among them.
void EditSharedList(RandomEditRun& run)
{
    const bool project = run.Pick(2) == 0;
    const int source = int(project ? KS::VariableSource::kProject : KS::VariableSource::kGameObject);
    const uint64_t owner = project ? 0 : run.PickAnyID();
    const int count = GetListCount(source, owner);
    const uint64_t id = GetListID(run.Pick(count + 1), source, owner);
    switch (run.Pick(4)) {
    case 0: CreateNewList(FreshName(run, "Shared List").c_str(), source, owner); break;
    case 1: SetListEntryString(run.Pick(GetListRowCount(id, source, owner) + 1), run.Pick(3),
                               FreshName(run, "cell").c_str(), id, source, owner); break;
    case 2: SetListName(FreshName(run, "List").c_str(), id, source, owner); break;
    default: RemoveList(id, source, owner); break;
    }
}

// Keys of two text databases: values, comments, renames and removals.
void EditTextDatabase(RandomEditRun& run)
{
    static const char* const kDatabases[] = {"Text Database", "Talk"};
    static const char* const kKeys[] = {"greeting", "farewell", "Random/Key", "door"};
    const char* database = kDatabases[run.Pick(2)];
    const char* key = kKeys[run.Pick(4)];
    switch (run.Pick(4)) {
    case 0: SetTextDatabaseValue(database, key, FreshName(run, "Text").c_str()); break;
    case 1: SetTextDatabaseComment(database, key, FreshName(run, "Comment").c_str()); break;
    case 2: RenameTextDatabaseKey(database, key, kKeys[run.Pick(4)]); break;
    default: RemoveTextDatabaseValue(database, key); break;
    }
}

// The project's custom channels: added, renamed, recoloured and deleted.
void EditCustomChannel(RandomEditRun& run)
{
    int* ids = nullptr;
    int count = 0;
    GetCustomChannelIDs(&ids, &count);
    const int channel = count > 0 && run.Pick(5) != 0 ? ids[run.Pick(count)] : run.Pick(1200);
    switch (run.Pick(4)) {
    case 0: AddCustomChannel(); break;
    case 1: SetCustomChannelName(channel, FreshName(run, "Channel").c_str()); break;
    case 2: {
        const float rgba[4] = {run.PickValue(0, 1), run.PickValue(0, 1), run.PickValue(0, 1), 1.0f};
        SetCustomChannelColor(channel, rgba);
        break;
    }
    default: DeleteCustomChannel(channel); break;
    }
}

// The snapshot commands on the selection.
// A snapshot renamed through its command, one past the end now and then. Its
// Add Selected Objects, Remove Selected Objects and Remove All record no
// step (the Snapshots pane's buttons, as the editor has them), so an undo
// past one drops it: a run that undoes all the way cannot have them.
void SnapshotCommand(RandomEditRun& run)
{
    SetSnapshotName(run.Pick(GetSnapshotCount() + 1), FreshName(run, "Snapshot").c_str());
}

// Region strokes: clicks, then a double click, a few clicks short of a region at times.
void RegionStroke(RandomEditRun& run)
{
    SetRegionTool();
    StageInput input;
    const KS::Vector2 start{run.PickValue(-200, 200), run.PickValue(-200, 200)};
    const int clicks = 1 + run.Pick(4);
    KS::Vector2 at = start;
    for (int i = 0; i < clicks; ++i) {
        at = start + KS::Vector2{run.PickValue(-80, 80), run.PickValue(-80, 80)};
        input.MoveTo(at);
        input.Click(at);
    }
    input.Release(at, true);
    SetSelectionTool();
}

// A mask tool press at an object's origin, a drag and the release.
void MaskStroke(RandomEditRun& run)
{
    KS::Vector2 from;
    Handle<GameObject> object = PickPressed(run, from);
    if (!object.Valid()) {
        return;
    }
    SetSelected(object->GetUniqueID());
    SetMaskTool();
    StageInput input;
    input.Press(from);
    input.DragTo(from + KS::Vector2{run.PickValue(-20, 20), run.PickValue(-20, 20)});
    run.FrameBetween();
    input.Release(from);
    SetSelectionTool();
}

// Selection-tool drags with Shift held, or out and back to the press point
// over the grid, which may pull the object onto a line.
void StageDrag(RandomEditRun& run)
{
    KS::Vector2 from;
    if (!PickPressed(run, from).Valid()) {
        return;
    }
    SetSelectionTool();
    StageInput input;
    const KS::Vector2 away = from + KS::Vector2{run.PickValue(-60, 60), run.PickValue(-60, 60)};
    if (run.Pick(2) == 0) {
        StageInput::Hold(KS::kKeyShift);
        input.Drag(from, away);
        StageInput::Let(KS::kKeyShift);
        return;
    }
    input.Press(from);
    input.DragTo(away);
    input.DragTo(from);
    input.Release(from);
}

// A parent selected with its child and duplicated: the child is copied twice.
void DuplicateFamily(RandomEditRun& run)
{
    Handle<GameObject> parent = run.PickSceneObject();
    for (int tries = 0; tries < 16 && parent.Valid() && parent->GetChildCount() == 0; ++tries) {
        parent = run.PickSceneObject();
    }
    if (!parent.Valid() || parent->GetChildCount() == 0) {
        return;
    }
    SetSelected(parent->GetUniqueID());
    AddSelected(parent->GetChildren()[size_t(run.Pick(parent->GetChildCount()))]->GetUniqueID());
    DuplicateSelectedObjects();
    for (int i = 0; i < GetSelectedCount(); ++i) {
        run.Remember(KS::Command::Resolve<GameObject>(GetSelectedID(i)));
    }
}

void Frame(RandomEditRun& run)
{
    if (run.FramesBetween()) {
        run.Root().RunFrames(1 + run.Pick(2));
    }
}

} // namespace

// Weighted by repetition: edits come more often than undo and redo.
// As the action editor, the palette and an agent edit sequences: the
// sequence, owner and indices picked at random, in range or not.
void EditActions(RandomEditRun& run)
{
    // Every registered action type, and one that is none.
    const TypeRegistryList types = GetActionNames();
    const int32_t typeAt = run.Pick(types.count + 1);
    const int32_t type = typeAt < types.count ? types.types[typeAt] : 'NONE';
    const uint64_t sequence = run.PickSequence();
    const uint64_t owner = run.PickAnyID();
    const int index = run.Pick(5) - 1;
    switch (run.Pick(8)) {
    case 0: AddActionAtIndex(type, sequence, index); break;
    case 1: MoveAction(index, run.Pick(5) - 1, sequence); break;
    case 2: DeleteAction(index, sequence); break;
    case 3: MoveActionToAnotherSequence(sequence, index, owner, run.PickSequence(), run.Pick(5) - 1, run.PickAnyID()); break;
    case 4: CopyAction(index, sequence, owner); break;
    case 5: PasteAction(index, sequence, owner); break;
    case 6: DuplicateAction(index, sequence); break;
    default: {
        // An action's first number, as the action editor writes it. Not its
        // enabled flag: a toggle alone records no step, by design.
        ActionList* list = GetActionList(sequence);
        if (list == nullptr || list->count == 0) {
            break;
        }
        const int32_t at = run.Pick(list->count);
        const KS::StructDescription* description = list->infos[at]->description;
        for (int32_t f = 0; description != nullptr && f < description->fieldCount; ++f) {
            // An array cell holds its elements where a number would be.
            if (description->fields[f].type == KS::FieldType::kFloat && description->fields[f].maxElementCount == 0) {
                list->fields[at][f].value.floatValue = run.PickValue(0.0f, 10.0f);
                list->fields[at][f].modified = 1;
                break;
            }
        }
        WriteActionList(list, sequence);
        break;
    }
    }
}

const RandomEditRun::Edit RandomEditRun::kEdits[] = {
    {"rename", Rename}, {"rename", Rename},   {"move", Move},     {"move", Move},       {"scale", Scale},
    {"rotate", Rotate}, {"bind", Bind},       {"close", CloseStep}, {"undo", UndoStep}, {"redo", RedoStep},
    {"read", ReadAny},  {"delete", Delete},   {"create", Create}, {"drag", Drag},       {"drag", Drag},
    {"frame", Frame},   {"variable", EditVariable}, {"list", EditList}, {"snapshot", EditSnapshot},
    {"select", Select}, {"mouse drag", MouseDrag},  {"keys", Keys},   {"settings", EditSettings},
    {"sprite", EditSprite}, {"sprite", EditSprite},
    {"sprite clips", EditSpriteClips}, {"sprite clips", EditSpriteClips},
    {"channel", AssignChannel},
    {"object flags", EditObjectFlags}, {"clipboard", EditClipboard}, {"hierarchy", EditHierarchy},
    {"actions", EditActions}, {"actions", EditActions},
    {"component", EditComponents}, {"component", EditComponents},
    {"flipbook", AddFlipbook},
    {"construct", Construct}, {"add component", AddAnyComponent}, {"add component", AddAnyComponent},
    {"field", EditField}, {"field", EditField}, {"field", EditField},
    {"shared variable", EditSharedVariable}, {"shared list", EditSharedList},
    {"text database", EditTextDatabase}, {"custom channel", EditCustomChannel},
    {"snapshot command", SnapshotCommand}, {"region stroke", RegionStroke}, {"mask stroke", MaskStroke},
    {"stage drag", StageDrag}, {"stage drag", StageDrag}, {"duplicate family", DuplicateFamily},
};

RandomEditRun::RandomEditRun(const EditorTestRoot& root, uint32_t seed, Frames frames)
    : mRoot(root), mRandom(seed), mFrames(frames)
{
    Handle<KS::Scene> scene = root.Scene();
    if (!scene.Valid()) {
        return;
    }
    for (const Handle<GameObject>& object : scene->GetObjects()) {
        Remember(object);
    }
    // Ids that name no object of the kind: never valid, and a live string.
    mIDs.push_back(0);
    mIDs.push_back(~uint64_t(0));
    mIDs.push_back((uint64_t(uint32_t(root.Pool())) << 32) | 0xfffffffu);
    mIDs.push_back(scene->GetSceneVariables()->GetUniqueID());
    mScratchVariable = scene->GetSceneVariables()->Create("Random Edit Scratch", 12.5);
    // Sequences of the first two objects for the action rows, one already
    // holding an action aimed at its own object.
    for (int32_t i = 0; i < scene->GetObjectCount() && i < 2; ++i) {
        Handle<GameObject> object = scene->GetObject(i);
        Handle<KS::ActionSequence> sequence = object->AddComponent<KS::EventComponent>()->GetSequence();
        auto aimed = KS::HandleCast<KS::SetParentAction>(sequence->AddAction(KS::SetParentAction::kTypeIdentifier));
        aimed->GetTarget()->SetValue(object->GetIdentifier());
        sequence->AddAction(KS::WaitAction::kTypeIdentifier);
        mSequences.push_back(sequence->GetUniqueID());
    }
    mSequences.push_back(GetAllActionsSequenceID());
    // Lists linked to a CSV file of the project, when it has one: an import
    // records no step, so they are there before the run.
    ListImportAsset("Prices.csv", "Prices", int(KS::VariableSource::kProject), 0, true, true);
    ListImportAsset("Prices.csv", "Prices", int(KS::VariableSource::kScene), 0, true, true);
    // Loads are no edits: the text databases the run edits, and the
    // flipbook it places (whose settings its first load records), come first.
    LoadTextDatabaseFromDBName("Text Database");
    LoadTextDatabaseFromDBName("Talk");
    GetFlipbookCompression("Flipbooks/Spinner.flip");
    WaitForAssetLoads();
}

uint64_t RandomEditRun::PickSequence()
{
    return Pick(6) == 0 || mSequences.empty() ? PickAnyID() : mSequences[size_t(Pick(int32_t(mSequences.size())))];
}

void RandomEditRun::Run(int count)
{
    constexpr int32_t kEditCount = int32_t(sizeof(kEdits) / sizeof(kEdits[0]));
    for (int i = 0; i < count; ++i) {
        const Edit& edit = kEdits[Pick(kEditCount)];
        Note(edit.name);
        edit.run(*this);
        FrameBetween();
    }
    while (GetLastRedoOperation() != nullptr) {
        Redo();
    }
}

void RandomEditRun::FrameBetween()
{
    if (FramesBetween()) {
        mRoot.RunFrames(Pick(3));
    }
}

std::string RandomEditRun::Describe() const
{
    std::string text;
    for (const std::string& line : mLog) {
        text += line + "\n";
    }
    return text;
}

int32_t RandomEditRun::Pick(int32_t bound)
{
    return bound > 0 ? int32_t(mRandom() % uint32_t(bound)) : 0;
}

float RandomEditRun::PickValue(float low, float high)
{
    return std::uniform_real_distribution<float>(low, high)(mRandom);
}

uint64_t RandomEditRun::PickAnyID()
{
    return mIDs.empty() ? 0 : mIDs[size_t(Pick(int32_t(mIDs.size())))];
}

Handle<GameObject> RandomEditRun::PickSceneObject()
{
    Handle<KS::Scene> scene = mRoot.Scene();
    if (!scene.Valid() || scene->GetObjectCount() == 0) {
        return Handle<GameObject>();
    }
    return scene->GetObject(Pick(scene->GetObjectCount()));
}

void RandomEditRun::Remember(const Handle<GameObject>& object)
{
    if (object.Valid()) {
        mIDs.push_back(object->GetUniqueID());
    }
}
