#pragma once

#include <vector>

#include "actions/TypedAction.h"
#include "data/ValueReference.h"

namespace KS {

class GameObject;
class GameObjectReference;
struct Vector2;

// Shuffles, sorts, fills or randomises a collection: the values of a list of
// variables, or the world positions of a list of objects. Unbound variables
// and objects that cannot be found take no part, as if absent.
class ManipulateVariablesAction : public TypedAction<ManipulateVariablesAction, 'ATMV'> {
public:
    enum Method : int32_t { kShuffle = 0, kSort = 1, kFill = 2, kRandomize = 3 };
    enum Operation : int32_t { kVariables = 0, kObjectPositions = 1 };
    enum Axis : int32_t { kAxisX = 0, kAxisY = 1, kAxisBoth = 2 };

    static const ActionDescription sDescription;
    static constexpr int32_t kMaxShownElements = 256;  // what the field cells hold
    static constexpr int32_t kFirstVariableTag = 'V000';  // + element index
    static constexpr int32_t kFirstObjectTag = 'O000';    // + element index
    static constexpr int32_t kOldSlotCount = 10;          // 'VAR0' to 'VAR9', 'OBJ0' to 'OBJ9'

    static const char* const sManipulationFunctionNames[4];
    static const char* const sManipulateAxisNames[3];

    void Init() override;
    void Run() override;

    // A one-byte payload; children 'MVFN', 'MVTP', 'MVAX', the four settings,
    // then one 'V000' + i per variable and one 'O000' + i per object.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // Also reads the older ten-slot 'VAR0' and 'OBJ0' children.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "%s %d %s": method, element count, "Variables" or the axis.
    Handle<StringObject> GetSummary() override;

    void SetMethod(int32_t method) { mMethod = method; }
    void SetOperation(int32_t operation) { mOperation = operation; }
    void SetAxis(int32_t axis) { mAxis = axis; }
    void SetFill(const ValueReference& start, const ValueReference& increment);
    void SetRandomRange(const ValueReference& minimum, const ValueReference& maximum);
    std::vector<ValueReference>& GetVariables() { return mVariables; }
    std::vector<Handle<GameObjectReference>>& GetObjects() { return mObjects; }
    // A monitored reference to the value appended to the objects.
    void AddObject(uint64_t value);

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    void RunVariableManipulation();
    void RunObjectManipulation();
    void ShufflePositions(const std::vector<Handle<GameObject>>& objects) const;
    void SortPositions(const std::vector<Handle<GameObject>>& objects) const;
    void FillPositions(const std::vector<Handle<GameObject>>& objects) const;
    void RandomizePositions(const std::vector<Handle<GameObject>>& objects) const;
    // c·max + (1 − c)·min in single precision, c one unit draw.
    float DrawBetween() const;

    std::vector<ValueReference> mVariables;
    std::vector<Handle<GameObjectReference>> mObjects;  // monitored
    int32_t mMethod = kShuffle;
    int32_t mOperation = kVariables;
    int32_t mAxis = kAxisBoth;
    ValueReference mStart;
    ValueReference mIncrement;
    ValueReference mRandomMin;
    ValueReference mRandomMax;
};

} // namespace KS
