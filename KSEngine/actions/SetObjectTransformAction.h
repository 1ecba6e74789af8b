#pragma once

#include <array>

#include "actions/TypedAction.h"
#include "core/Vector2.h"
#include "data/ValueReference.h"

namespace KS {

class GameObject;
class GameObjectReference;

// Places, turns or resizes an object, or copies its placement into
// variables, in its parent's space or in the world. Resizing works by scale
// factors or to a target width and height in scene units.
class SetObjectTransformAction : public TypedAction<SetObjectTransformAction, 'ATOT'> {
public:
    static const ActionDescription sDescription;

    enum Mode : int32_t { kModeSet = 0, kModeSave = 1 };
    enum ScaleMode : int32_t { kScaleFactors = 0, kScaleDimensions = 1 };

    // The older packed record: a target, three flags and five value records.
    static constexpr size_t kRecordSize = 96;

    void Init() override;
    void Run() override;

    // Children tagged with the field ids.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // The children form when the entry has a 'TARG' child, else a whole
    // packed record; a shorter payload leaves the action unchanged.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    ValueReference& Number(uint32_t fieldID);
    void SetParts(bool position, bool rotation, bool scale);
    bool GetSetPosition() const { return mSetPosition; }
    bool GetSetRotation() const { return mSetRotation; }
    bool GetSetScale() const { return mSetScale; }
    void SetScaleMode(int32_t mode) { mScaleMode = mode; }
    int32_t GetScaleMode() const { return mScaleMode; }
    void SetRelativeToParent(bool local) { mRelativeToParent = local; }
    bool GetRelativeToParent() const { return mRelativeToParent; }
    void SetMode(int32_t mode) { mMode = mode; }
    int32_t GetMode() const { return mMode; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // What Save mode reads of the object, in the action's space.
    struct Placement {
        Vector2 position;
        float rotation = 0.0f;
        Vector2 scale{1.0f, 1.0f};
        Vector2 size;
    };
    Placement Read(const GameObject& object) const;
    // The size of the bounds in object space, or in the world.
    Vector2 BoundsSize(const GameObject& object) const;
    void Place(GameObject& object) const;
    void Resize(GameObject& object) const;
    void Save(const GameObject& object);
    float Value(const ValueReference& number) const;
    void Store(ValueReference& number, float value);
    void ReadRecord(const uint8_t* record);
    // The seven numbers in the order of kNumberIDs.
    std::array<ValueReference*, 7> Numbers();
    std::array<const ValueReference*, 7> Numbers() const;

    Handle<GameObjectReference> mTarget;  // monitored
    bool mSetPosition = false;
    ValueReference mPositionX;
    ValueReference mPositionY;
    bool mSetRotation = false;
    ValueReference mRotation;  // degrees
    bool mSetScale = false;
    ValueReference mScaleX;
    ValueReference mScaleY;
    int32_t mScaleMode = kScaleFactors;
    ValueReference mWidth;   // scene units
    ValueReference mHeight;  // scene units
    bool mRelativeToParent = false;
    int32_t mMode = kModeSet;
};

} // namespace KS
