/*
 * Shuffles, sorts, fills or randomizes either a list of variables or the world positions of a list
 * of objects. Run picks the side by operation, and each side then picks the method; the fill and
 * random settings serve both. Variables are read into a plain array, changed there and written
 * back in list order, while objects are looked up afresh on each run and those that cannot be
 * found are left out. Loading accepts two archive layouts, numbered tags of open length and an
 * older one with a fixed number of slots.
 */
#include "actions/ManipulateVariablesAction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "actions/ActionFields.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/RandomFraction.h"
#include "core/RandomIndex.h"
#include "core/Vector2.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"

namespace KS {

// Indexed by the method number in the editor and in GetSummary, whose range check uses a literal
// 4, so a new method means changing the array, the field's option count and that check together.
const char* const ManipulateVariablesAction::sManipulationFunctionNames[4] = {"Shuffle", "Sort", "Fill",
                                                                               "Randomize"};
// Indexed by mAxis; GetSummary checks against a literal 3, which has to follow the length of this
// array.
const char* const ManipulateVariablesAction::sManipulateAxisNames[3] = {"X Position", "Y Position",
                                                                         "Both X and Y Positions"};

namespace {

const char* const kOperationNames[] = {"Variables", "Object Positions"};
const int32_t kFillMethod[] = {ManipulateVariablesAction::kFill};
const int32_t kRandomizeMethod[] = {ManipulateVariablesAction::kRandomize};
const int32_t kVariablesOperation[] = {ManipulateVariablesAction::kVariables};
const int32_t kObjectsOperation[] = {ManipulateVariablesAction::kObjectPositions};

// The order has to match FieldIndex below. Start, increment and the random range depend on the
// method alone, so they show for variables and objects alike, while the axis shows just for
// objects.
const FieldInfo kFields[] = {
    {.id = 'MVTP', .label = "Operation", .type = FieldType::kStringList, .options = kOperationNames, .optionCount = 2},
    {.id = 'MVFN', .label = "Method", .type = FieldType::kStringList,
     .options = ManipulateVariablesAction::sManipulationFunctionNames, .optionCount = 4},
    ShownIf({.id = 'MVFS', .label = "Start Value", .type = FieldType::kFloat}, 'MVFN', kFillMethod),
    ShownIf({.id = 'MVFI', .label = "Increment", .type = FieldType::kFloat}, 'MVFN', kFillMethod),
    ShownIf({.id = 'MVRM', .label = "Random Min Value", .type = FieldType::kFloat}, 'MVFN', kRandomizeMethod),
    ShownIf({.id = 'MVRE', .label = "Random Max Value", .type = FieldType::kFloat}, 'MVFN', kRandomizeMethod),
    ShownIf({.id = 'MVAX', .label = "Axis", .type = FieldType::kStringList,
             .options = ManipulateVariablesAction::sManipulateAxisNames, .optionCount = 3},
            'MVTP', kObjectsOperation),
    ShownIf({.id = 'VARS', .label = "Variables", .type = FieldType::kFloat,
             .maxElementCount = ManipulateVariablesAction::kMaxShownElements},
            'MVTP', kVariablesOperation),
    ShownIf({.id = 'OBJS', .label = "Objects", .type = FieldType::kObjectReference,
             .maxElementCount = ManipulateVariablesAction::kMaxShownElements},
            'MVTP', kObjectsOperation),
};

// Positions in kFields; the fill and apply methods use them both for the cell and for its
// description, so one entry out of place mixes up two settings.
enum FieldIndex { kOperationField, kMethodField, kStartField, kIncrementField, kMinField, kMaxField, kAxisField,
                  kVariablesField, kObjectsField };

// Transforms the object's own origin, which gives world coordinates, so that objects under
// different parents can be compared and swapped.
Vector2 WorldPosition(const GameObject& object)
{
    return object.LocalToWorldSpace(Vector2::ZERO);
}

void MoveToWorld(GameObject& object, const Vector2& world)
{
    object.SetLocalPosition(object.WorldToLocalSpace(world));
}

// Elements an edited list cell holds, never more than its capacity.
size_t EditedElements(const FieldInstance& cell)
{
    // A missing element array counts as empty. The clamp turns a count of -1 into 0, and a count
    // of 12 with room for 10 into 10, so ApplyFields does not read past the array.
    return cell.value.elements != nullptr ? size_t(std::clamp(cell.elementCount, 0, cell.elementCapacity)) : 0;
}

// The first child of each tag under entry, found in one pass.
std::unordered_map<int32_t, int32_t> IndexChildren(const Archive& archive, int32_t entry)
{
    std::unordered_map<int32_t, int32_t> children;
    const int32_t count = archive.GetChildCount(entry);
    children.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        // try_emplace leaves an existing key alone, so a repeated tag keeps its first child; plain
        // assignment would keep the last.
        children.try_emplace(archive.GetChildType(entry, i), archive.GetChildID(entry, i));
    }
    return children;
}

int32_t FindIn(const std::unordered_map<int32_t, int32_t>& children, int32_t tag)
{
    const auto found = children.find(tag);
    // Child ids found here are tested with >= 0, so -1 stands for a missing tag.
    return found != children.end() ? found->second : -1;
}

} // namespace

const ActionDescription ManipulateVariablesAction::sDescription(
    'ATMV', "Applies a function to a collection of variables.", kFields);

void ManipulateVariablesAction::Init()
{
    mMethod = kShuffle;
    mOperation = kVariables;
    mAxis = kAxisBoth;
    mVariables.clear();
    mObjects.clear();
    // Room for as many entries as the editor shows; the lists may still grow beyond it, for
    // example when loading.
    mVariables.reserve(kMaxShownElements);
    mObjects.reserve(kMaxShownElements);
    mStart = mIncrement = mRandomMin = mRandomMax = ValueReference(0.0);
}

void ManipulateVariablesAction::SetFill(const ValueReference& start, const ValueReference& increment)
{
    mStart = start;
    mIncrement = increment;
}

void ManipulateVariablesAction::SetRandomRange(const ValueReference& minimum, const ValueReference& maximum)
{
    mRandomMin = minimum;
    mRandomMax = maximum;
}

void ManipulateVariablesAction::AddObject(uint64_t value)
{
    // Each entry gets a reference object of its own, even for id 0, so the list keeps its length
    // and ApplyFields has something to point elsewhere later.
    mObjects.push_back(GameObjectReference::CreateMonitoredReference(value, GetPool()));
}

// An operation outside the two known ones does nothing.
void ManipulateVariablesAction::Run()
{
    if (mOperation == kVariables) {
        RunVariableManipulation();
    } else if (mOperation == kObjectPositions) {
        RunObjectManipulation();
    }
}

// Blends the two limits by a random fraction: with 10 and 20, a draw of 0.25 gives 0.25 * 20 +
// 0.75 * 10 = 12.5. Limits entered the wrong way round still give a value between them. The limits
// are evaluated anew on each call, so a bound variable counts with its value at that moment.
float ManipulateVariablesAction::DrawBetween() const
{
    const float c = RandomFraction::Draw();
    const float high = float(mRandomMax.Get(GetPool()));
    const float low = float(mRandomMin.Get(GetPool()));
    return c * high + (1.0f - c) * low;
}

// ---------------------------------------------------------------------------
// Variables

void ManipulateVariablesAction::RunVariableManipulation()
{
    // Pointers into mVariables, matched by index with values. The list must not grow or shrink
    // until the write-back at the end is done.
    std::vector<ValueReference*> bound;
    std::vector<double> values;
    for (ValueReference& variable : mVariables) {
        // A constant has no variable to write to, so it is skipped and uses up no step. Filling A,
        // a constant and B from 10 in steps of 5 gives A 10 and B 15.
        if (!variable.IsConstant()) {
            bound.push_back(&variable);
            values.push_back(variable.Get(GetPool()));
        }
    }
    switch (mMethod) {
    case kShuffle:
        // Only the numbers change places; the references stay in list order, so the write-back
        // hands each variable its new number.
        RandomIndex::Shuffle(int32_t(values.size()),
                             [&values](int32_t a, int32_t b) { std::swap(values[size_t(a)], values[size_t(b)]); });
        break;
    case kSort:
        // NaNs last, so the order stays strict and weak.
        std::sort(values.begin(), values.end(),
                  [](double a, double b) { return std::isnan(b) ? !std::isnan(a) : a < b; });
        break;
    case kFill: {
        // Start and increment are read once, before the write-back, so the series is not disturbed
        // if one of them is itself a variable in the list.
        const double start = mStart.Get(GetPool());
        const double increment = mIncrement.Get(GetPool());
        for (size_t i = 0; i < values.size(); ++i) {
            values[i] = double(i) * increment + start;
        }
        break;
    }
    case kRandomize:
        for (double& value : values) {
            value = double(DrawBetween());
        }
        break;
    default:
        break;
    }
    // Written after all values are known, so no result depends on a variable already changed in
    // this run. For a sort, variables holding 5, 1 and 3 end up with 1, 3 and 5 in list order. A
    // variable listed twice is set twice, and the later value stays.
    for (size_t i = 0; i < bound.size(); ++i) {
        bound[i]->Set(values[i], GetPool());
    }
}

// ---------------------------------------------------------------------------
// Object positions

void ManipulateVariablesAction::RunObjectManipulation()
{
    std::vector<Handle<GameObject>> objects;
    objects.reserve(mObjects.size());
    for (const Handle<GameObjectReference>& reference : mObjects) {
        // Looked up on each run, since an object may have gone or appeared since the last one.
        // Those not found take no position and no fill step, and the methods below can use the
        // handles without testing them.
        Handle<GameObject> object = ResolveGameObjectReference(reference);
        if (object.Valid()) {
            objects.push_back(object);
        }
    }
    switch (mMethod) {
    case kShuffle:
        ShufflePositions(objects);
        break;
    case kSort:
        SortPositions(objects);
        break;
    case kFill:
        FillPositions(objects);
        break;
    case kRandomize:
        RandomizePositions(objects);
        break;
    default:
        break;
    }
}

// Exchanges positions pair by pair, moving the objects as it goes. Along one axis just that
// coordinate is traded: (1, 2) and (8, 9) become (8, 2) and (1, 9) for X.
void ManipulateVariablesAction::ShufflePositions(const std::vector<Handle<GameObject>>& objects) const
{
    RandomIndex::Shuffle(int32_t(objects.size()), [this, &objects](int32_t a, int32_t b) {
        GameObject& first = *objects[size_t(a)];
        GameObject& second = *objects[size_t(b)];
        // Read inside the callback, because earlier swaps may have moved either object. Both
        // positions are taken before the first move, so neither is lost.
        Vector2 p = WorldPosition(first);
        Vector2 q = WorldPosition(second);
        switch (mAxis) {
        case kAxisX:
            std::swap(p.x, q.x);
            break;
        case kAxisY:
            std::swap(p.y, q.y);
            break;
        case kAxisBoth:
            std::swap(p, q);
            break;
        default:
            return;
        }
        MoveToWorld(first, p);
        MoveToWorld(second, q);
    });
}

// Sorts whole points and deals them out in list order. Unlike the shuffle, a sort by X also takes
// Y along: objects at (5, 1) and (2, 9) end up at (2, 9) and (5, 1).
void ManipulateVariablesAction::SortPositions(const std::vector<Handle<GameObject>>& objects) const
{
    std::vector<Vector2> positions;
    positions.reserve(objects.size());
    // All positions are collected before any object moves; otherwise a move could overwrite a
    // point that another object still has to receive.
    for (const Handle<GameObject>& object : objects) {
        positions.push_back(WorldPosition(*object));
    }
    // The key is a callable, so the three axis choices share one comparison. Keys that are NaN go
    // last, which keeps the order valid for std::sort; a plain less-than would break its rules.
    const auto sortBy = [&positions](auto key) {
        std::sort(positions.begin(), positions.end(), [&key](const Vector2& a, const Vector2& b) {
            const float left = key(a);
            const float right = key(b);
            return std::isnan(right) ? !std::isnan(left) : left < right;
        });
    };
    switch (mAxis) {
    case kAxisX:
        sortBy([](const Vector2& p) { return p.x; });
        break;
    case kAxisY:
        sortBy([](const Vector2& p) { return p.y; });
        break;
    case kAxisBoth:
        // Orders by distance from the world origin. The square is enough, as it sorts the same way
        // as the root: (3, 4) gives 25 and comes before (0, 6) with 36.
        sortBy([](const Vector2& p) { return p.x * p.x + p.y * p.y; });
        break;
    default:
        break;
    }
    // With an axis outside the enum nothing was sorted, so each object is given the point it
    // already had.
    for (size_t k = 0; k < objects.size(); ++k) {
        MoveToWorld(*objects[k], positions[k]);
    }
}

// Places the objects on a straight line of evenly spaced points, the first at (start, start). For
// X with start 10 and increment 5 they go to (10, 10), (15, 10) and (20, 10), so the previous
// positions play no part.
void ManipulateVariablesAction::FillPositions(const std::vector<Handle<GameObject>>& objects) const
{
    const float start = float(mStart.Get(GetPool()));
    const float increment = float(mIncrement.Get(GetPool()));
    Vector2 step;
    switch (mAxis) {
    case kAxisX:
        step = {increment, 0.0f};
        break;
    case kAxisY:
        step = {0.0f, increment};
        break;
    case kAxisBoth:
        step = {increment, increment};
        break;
    default:
        break;
    }
    const Vector2 base{start, start};
    for (size_t i = 0; i < objects.size(); ++i) {
        MoveToWorld(*objects[i], base + step * float(i));
    }
}

void ManipulateVariablesAction::RandomizePositions(const std::vector<Handle<GameObject>>& objects) const
{
    for (const Handle<GameObject>& object : objects) {
        // Two numbers are drawn for each object whichever axis is set, so the choice of axis does
        // not change how many draws a run uses.
        const float x = DrawBetween();
        const float y = DrawBetween();
        // The present position is the starting point, so a single-axis choice keeps the other
        // coordinate.
        Vector2 position = WorldPosition(*object);
        switch (mAxis) {
        case kAxisX:
            position.x = x;
            break;
        case kAxisY:
            position.y = y;
            break;
        case kAxisBoth:
            position = {x, y};
            break;
        default:
            continue;
        }
        MoveToWorld(*object, position);
    }
}

// ---------------------------------------------------------------------------
// Archive, summary and fields

int32_t ManipulateVariablesAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    if (entry < 0) {
        return entry;
    }
    AddChildValue(*archive, 'MVFN', entry, mMethod);
    AddChildValue(*archive, 'MVTP', entry, mOperation);
    AddChildValue(*archive, 'MVAX', entry, mAxis);
    AddChildReference(*archive, 'MVFS', entry, mStart);
    AddChildReference(*archive, 'MVFI', entry, mIncrement);
    AddChildReference(*archive, 'MVRM', entry, mRandomMin);
    AddChildReference(*archive, 'MVRE', entry, mRandomMax);
    // Entries get consecutive tags from the first one upward. The numbering must have no gap,
    // because loading stops at the first missing tag.
    for (size_t i = 0; i < mVariables.size(); ++i) {
        AddChildReference(*archive, kFirstVariableTag + int32_t(i), entry, mVariables[i]);
    }
    for (size_t i = 0; i < mObjects.size(); ++i) {
        // A reference that is not valid is saved as 0 and not skipped, which keeps the numbering
        // whole and the later objects in their places.
        const uint64_t value = mObjects[i].Valid() ? mObjects[i]->GetValue() : 0;
        AddChildValue(*archive, kFirstObjectTag + int32_t(i), entry, value);
    }
    return entry;
}

void ManipulateVariablesAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const Archive& file = *archive;
    // Defaults go in first, so an entry without one of these children loads as a shuffle, of
    // variables, on both axes.
    mMethod = kShuffle;
    mOperation = kVariables;
    mAxis = kAxisBoth;
    ReadChildValue(file, 'MVFN', entry, mMethod);
    ReadChildValue(file, 'MVTP', entry, mOperation);
    ReadChildValue(file, 'MVAX', entry, mAxis);
    mStart = ReadChildReference(file, 'MVFS', entry, 0.0, GetPool());
    mIncrement = ReadChildReference(file, 'MVFI', entry, 0.0, GetPool());
    mRandomMin = ReadChildReference(file, 'MVRM', entry, 0.0, GetPool());
    mRandomMax = ReadChildReference(file, 'MVRE', entry, 0.0, GetPool());

    // One pass over the children: looking each numbered tag up would be quadratic in a long list.
    const std::unordered_map<int32_t, int32_t> children = IndexChildren(file, entry);
    const auto readVariable = [&](int32_t tag, ValueReference& variable) {
        // A missing child, or one without a usable payload, gives a constant 0 instead of leaving
        // the variable as it was.
        const uint8_t* payload = GetArchivePayload(file, FindIn(children, tag), ValueReference::Info::kStoredSize);
        const ValueReference::Info info = payload != nullptr ? ValueReference::Info::Load(payload)
                                                             : ValueReference::Info::Constant(0.0);
        variable.DeserializeFromInfo(&info, GetPool());
    };
    const auto readObject = [&](int32_t tag) {
        uint64_t value = 0;
        const uint8_t* payload = GetArchivePayload(file, FindIn(children, tag), sizeof(value));
        if (payload != nullptr) {
            // Copied byte by byte, because the payload need not be aligned for a 64-bit read.
            std::memcpy(&value, payload, sizeof(value));
        }
        return value;
    };
    // Finding the first numbered tag of either kind selects the current layout, so a list of
    // objects without variables is recognised too. If neither layout is found, both lists stay as
    // they are.
    if (FindIn(children, kFirstVariableTag) >= 0 || FindIn(children, kFirstObjectTag) >= 0) {
        mVariables.clear();
        mObjects.clear();
        for (int32_t i = 0; FindIn(children, kFirstVariableTag + i) >= 0; ++i) {
            // The new element is filled in place. Constants are kept here, as are objects with id
            // 0 below, so each entry returns at the position it was saved from.
            readVariable(kFirstVariableTag + i, mVariables.emplace_back());
        }
        for (int32_t i = 0; FindIn(children, kFirstObjectTag + i) >= 0; ++i) {
            AddObject(readObject(kFirstObjectTag + i));
        }
    } else if (FindIn(children, int32_t(StringToFieldID("VAR0"))) >= 0) {
        mVariables.clear();
        mObjects.clear();
        char variableTag[] = "VAR0";
        char objectTag[] = "OBJ0";
        for (int32_t i = 0; i < kOldSlotCount; ++i) {
            // The last character is the slot number, so slot 3 uses VAR3 and OBJ3. A single digit
            // serves for ten slots at most.
            variableTag[3] = objectTag[3] = char('0' + i);
            ValueReference variable;
            readVariable(int32_t(StringToFieldID(variableTag)), variable);
            // In this layout a constant marks a slot without a variable, and an object id of 0 one
            // without an object. Both are dropped, so the lists close up: variables in slots 0 and
            // 4 become entries 0 and 1.
            if (!variable.IsConstant()) {
                mVariables.push_back(variable);
            }
            const uint64_t object = readObject(int32_t(StringToFieldID(objectTag)));
            if (object != 0) {
                AddObject(object);
            }
        }
    }
}

Handle<StringObject> ManipulateVariablesAction::GetSummary()
{
    // Gives texts such as "Sort 3 Variables" or, for objects, "Shuffle 2 X Position". The range
    // checks matter because loaded numbers are taken as stored, and an unknown one must not index
    // past the names.
    const char* method = mMethod >= 0 && mMethod < 4 ? sManipulationFunctionNames[mMethod] : "????";
    if (mOperation == kVariables) {
        return FormatSummary("%s %d %s", method, int32_t(mVariables.size()), "Variables");
    }
    const char* axis = mAxis >= 0 && mAxis < 3 ? sManipulateAxisNames[mAxis] : "????";
    return FormatSummary("%s %d %s", method, int32_t(mObjects.size()), axis);
}

void ManipulateVariablesAction::FillFields(FieldInstance* cells)
{
    cells[kOperationField].value.intValue = mOperation;
    cells[kMethodField].value.intValue = mMethod;
    mStart.InitFieldInstance(cells[kStartField], kFields[kStartField]);
    mIncrement.InitFieldInstance(cells[kIncrementField], kFields[kIncrementField]);
    mRandomMin.InitFieldInstance(cells[kMinField], kFields[kMinField]);
    mRandomMax.InitFieldInstance(cells[kMaxField], kFields[kMaxField]);
    cells[kAxisField].value.intValue = mAxis;

    FieldInstance& variables = cells[kVariablesField];
    // The cell has a fixed number of elements, so a longer list is shown up to that number, and
    // writing stays within the array.
    const int32_t shownVariables = std::min(int32_t(mVariables.size()), variables.elementCapacity);
    variables.elementCount = shownVariables;
    for (int32_t i = 0; i < shownVariables; ++i) {
        FillVariableOnlyCell(mVariables[size_t(i)], variables.value.elements[i], kFields[kVariablesField]);
    }
    FieldInstance& objects = cells[kObjectsField];
    const int32_t shownObjects = std::min(int32_t(mObjects.size()), objects.elementCapacity);
    objects.elementCount = shownObjects;
    for (int32_t i = 0; i < shownObjects; ++i) {
        objects.value.elements[i].value.objectID = GetObjectIDFromReference(mObjects[size_t(i)], GetPool());
    }
}

void ManipulateVariablesAction::ApplyFields(const FieldInstance* cells)
{
    mOperation = cells[kOperationField].value.intValue;
    mMethod = cells[kMethodField].value.intValue;
    mStart.UpdateByFieldInstance(cells[kStartField], kFields[kStartField], GetPool());
    mIncrement.UpdateByFieldInstance(cells[kIncrementField], kFields[kIncrementField], GetPool());
    mRandomMin.UpdateByFieldInstance(cells[kMinField], kFields[kMinField], GetPool());
    mRandomMax.UpdateByFieldInstance(cells[kMaxField], kFields[kMaxField], GetPool());
    mAxis = cells[kAxisField].value.intValue;

    const FieldInstance& variables = cells[kVariablesField];
    // Sized first, so that each edited element has an entry to update. Existing entries keep their
    // reference, and added ones start as a constant 0.
    mVariables.resize(EditedElements(variables), ValueReference(0.0));
    for (size_t i = 0; i < mVariables.size(); ++i) {
        mVariables[i].UpdateByFieldInstance(variables.value.elements[i], kFields[kVariablesField], GetPool());
    }
    const FieldInstance& objects = cells[kObjectsField];
    const size_t objectCount = EditedElements(objects);
    // The list is shortened by resize but lengthened through AddObject, because resize alone would
    // add empty handles instead of monitored references. The ids are then set in the loop below,
    // for old and new entries alike.
    mObjects.resize(std::min(mObjects.size(), objectCount));
    while (mObjects.size() < objectCount) {
        AddObject(0);
    }
    for (size_t i = 0; i < objectCount; ++i) {
        SetGameObjectReferenceFromObjectID(mObjects[i], objects.value.elements[i].value.objectID);
    }
}

} // namespace KS
