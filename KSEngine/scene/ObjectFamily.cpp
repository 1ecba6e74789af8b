#include "scene/ObjectFamily.h"

#include "scene/GameObject.h"

namespace KS {

void CollectParents(const Handle<GameObject>& object, std::vector<Handle<GameObject>>& out)
{
    if (!object.Valid()) {
        return;
    }
    for (Handle<GameObject> parent = object->GetParent(); parent.Valid(); parent = parent->GetParent()) {
        out.push_back(parent);
    }
}

void CollectChildrenRecursive(const Handle<GameObject>& object, std::vector<Handle<GameObject>>& out)
{
    if (!object.Valid()) {
        return;
    }
    out.push_back(object);
    CollectDescendants(object, out);
}

void CollectDescendants(const Handle<GameObject>& object, std::vector<Handle<GameObject>>& out)
{
    if (!object.Valid()) {
        return;
    }
    // An explicit stack, so a deep subtree cannot exhaust the call stack. Plain
    // pointers: nothing runs during the walk, and each parent's handles hold
    // its children. A child is fetched as it is pushed: the siblings wait on
    // the stack while the first is walked.
    std::vector<GameObject*> pending;
    GameObject* next = object.Get();
    for (;;) {
        const std::vector<Handle<GameObject>>& children = next->GetChildren();
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (child->Valid()) {
                GameObject* pushed = child->Get();
                __builtin_prefetch(pushed);
                __builtin_prefetch(&pushed->GetChildren());
                pending.push_back(pushed);
            }
        }
        if (pending.empty()) {
            return;
        }
        next = pending.back();
        pending.pop_back();
        out.emplace_back(next);
    }
}

} // namespace KS
