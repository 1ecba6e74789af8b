#pragma once

#include <string>

#include "actions/PlayedActionScene.h"
#include "actions/SetVariableAction.h"
#include "components/TagComponent.h"
#include "core/Region.h"
#include "data/VariableDatabase.h"
#include "project/Project.h"

// A played game for the sensing actions: boxes of a given size centred on
// their positions, on layers, with tags, and branches that say they ran by
// setting a global variable.
class SensingActionScene : public PlayedActionScene {
public:
    // A square (or rectangle) of size centred on the position.
    KS::Handle<KS::GameObject> Box(const char* name, const KS::Vector2& position, const KS::Vector2& size = {20, 20},
                                   int32_t layer = 0, const char* tag = nullptr) const
    {
        KS::Handle<KS::GameObject> box = Add(name, position);
        const float w = size.x * 0.5f;
        const float h = size.y * 0.5f;
        box->SetBounds(KS::Region{{{-w, -h}, {-w, h}, {w, h}, {w, -h}}});
        box->SetLayer(layer);
        if (tag != nullptr) {
            Tag(box, tag);
        }
        return box;
    }
    static void Tag(const KS::Handle<KS::GameObject>& object, const char* tag)
    {
        object->AddComponent<KS::TagComponent>()->SetTag(tag);
    }

    KS::VariableDatabase& Globals() const { return *KS::RootServices(Pool()).Get<KS::Project>()->mVariables; }
    // A global variable (made at -1 when new) and a number bound to it.
    KS::ValueReference Variable(const char* name) const
    {
        KS::VariableDatabase& globals = Globals();
        const uint64_t id = globals.Exists(name) ? globals.GetIdentifier(name) : globals.Create(name, -1.0);
        KS::ValueReference bound;
        bound.LinkToVariable(id, KS::Handle<KS::GameObjectReference>());
        return bound;
    }
    double ValueOf(const char* name) const { return Globals().Get(name); }
    // Appends "name = expression" to the sequence.
    void Mark(const KS::Handle<KS::ActionSequence>& sequence, const char* name, const char* expression) const
    {
        KS::Handle<KS::SetVariableAction> set = Append<KS::SetVariableAction>(sequence);
        set->SetTarget(Variable(name));
        set->SetExpression(expression);
    }
    // One frame, so objects added since are in the scene; then the script
    // between frames as a click would, and one more frame.
    void Play(const KS::Handle<KS::ActionSequence>& script) const
    {
        Frame();
        Start(script);
        Frame();
    }
};
