#pragma once

#include "actions/TypedAction.h"
#include "core/Handle.h"
#include "data/ValueReference.h"

namespace KS {

class GameObjectReference;

// Sends a character to a point through a navigation space: leaves the
// request on the character's navigation component, which writes the path
// into the path object's path component. A follower moves the character.
class CreateNavigationPathAction : public TypedAction<CreateNavigationPathAction, 'NAVA'> {
public:
    static const ActionDescription sDescription;

    void Init() override;
    void Run() override;

    // Children 'NAAG', 'NASP', 'NAPT' (references), 'NATX', 'NATY', 'NARD'
    // (numbers) and 'NAWB' (flag).
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "Create a navigation path for %s to (%g, %g) in %s", naming the path object.
    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetCharacter() const { return mCharacter; }
    const Handle<GameObjectReference>& GetNavigationSpace() const { return mNavigationSpace; }
    const Handle<GameObjectReference>& GetPath() const { return mPath; }
    void SetTarget(const ValueReference& x, const ValueReference& y)
    {
        mTargetX = x;
        mTargetY = y;
    }
    void SetCharacterRadius(const ValueReference& radius) { mCharacterRadius = radius; }
    void SetStayAwayFromWalls(bool stay) { mStayAwayFromWalls = stay; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<GameObjectReference> mCharacter;        // monitored
    Handle<GameObjectReference> mNavigationSpace;  // monitored
    Handle<GameObjectReference> mPath;             // monitored
    ValueReference mTargetX;                       // world units
    ValueReference mTargetY;
    ValueReference mCharacterRadius;               // world units
    bool mStayAwayFromWalls = false;
};

} // namespace KS
