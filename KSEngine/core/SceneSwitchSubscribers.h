#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "core/RootServices.h"

namespace KS {

// The root managers a scene manager tells when it switches scenes, on the
// main thread. Each class of manager subscribes from its Init at a fixed
// place, so the order does not hang on which manager was made first; the
// callback is given the switching manager's pool and finds that root's own
// manager.
class SceneSwitchSubscribers {
public:
    // In the order they are told.
    enum Place : int32_t {
        // Told before the old scene is let go: state tied to it is dropped.
        kRenderContext,
        kInput,
        kScreenEffects,
        // Told once the new scene is current and the scene-changed event went out.
        kUndo,
        kAssets,
        kEditor,
        kPlaceCount
    };
    using Callback = void (*)(int32_t pool);

    // The one every scene manager tells.
    static SceneSwitchSubscribers& Instance();

    // A later subscription at a place replaces the earlier one.
    void Subscribe(Place place, Callback callback);
    // The root's manager of class T has tell called, in an editor root only when editorOnly.
    template <typename T, void (T::*tell)(), bool editorOnly = false>
    void SubscribeRootManager(Place place)
    {
        Subscribe(place, [](int32_t pool) {
            RootServices root(pool);
            Handle<T> manager = root.Get<T>();
            if (manager.Valid() && (!editorOnly || root.IsEditor())) {
                (manager.Get()->*tell)();
            }
        });
    }

    // Those placed before the switch, then those after it.
    void NotifyLeaving(int32_t pool) const;
    void NotifyEntered(int32_t pool) const;

private:
    void Notify(int32_t first, int32_t end, int32_t pool) const;

    std::array<std::atomic<Callback>, kPlaceCount> mCallbacks{};
};

} // namespace KS
