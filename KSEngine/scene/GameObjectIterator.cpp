#include "scene/GameObjectIterator.h"

namespace KS {

GameObjectIterator::GameObjectIterator(const Scene& scene)
    : mObjects(&scene.GetObjects()), mPosition(scene.GetObjects().begin())
{
}

Handle<GameObject> GameObjectIterator::GetNext()
{
    if (!mStarted) {
        mStarted = true;
        mPosition = FindRoot(mObjects->begin());
        mCurrent = mPosition != mObjects->end() ? *mPosition : Handle<GameObject>();
        return mCurrent;
    }
    if (!mCurrent.Valid()) {
        return Handle<GameObject>();
    }
    const int32_t child = NextChildIndex(*mCurrent, -1);
    if (child >= 0) {
        mCurrent = mCurrent->GetChildren()[size_t(child)];
    } else {
        Climb();
    }
    return mCurrent;
}

void GameObjectIterator::Climb()
{
    while (mCurrent->GetParent().Valid()) {
        Handle<GameObject> parent = mCurrent->GetParent();
        // A parent that does not list the object gives -1: its children are
        // then not walked again from the first.
        const int32_t index = parent->GetChildIndex(mCurrent);
        const int32_t sibling = index >= 0 ? NextChildIndex(*parent, index) : -1;
        if (sibling >= 0) {
            mCurrent = parent->GetChildren()[size_t(sibling)];
            return;
        }
        mCurrent = parent;
    }
    // Advancing from the walk's own position, never from wherever the climb
    // ended, keeps every root visited once even in a tangled hierarchy.
    mPosition = FindRoot(std::next(mPosition));
    mCurrent = mPosition != mObjects->end() ? *mPosition : Handle<GameObject>();
}

Scene::ObjectSet::const_iterator GameObjectIterator::FindRoot(Scene::ObjectSet::const_iterator position) const
{
    while (position != mObjects->end() && (!position->Valid() || (*position)->GetParent().Valid())) {
        ++position;
    }
    return position;
}

int32_t GameObjectIterator::NextChildIndex(const GameObject& parent, int32_t index)
{
    const std::vector<Handle<GameObject>>& children = parent.GetChildren();
    for (size_t i = size_t(index + 1); i < children.size(); ++i) {
        if (children[i].Valid()) {
            return int32_t(i);
        }
    }
    return -1;
}

} // namespace KS
