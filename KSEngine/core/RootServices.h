#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "core/Handle.h"

namespace KS {

class SceneManager;
class Project;
class SelectionManager;
class AssetDatabase;
class RenderContext;
class TimeManager;
class Editor;
class InputManager;
class ActionMonitor;
class TextDatabaseManager;
class JobManager;
class AccountManager;
class ExternalDeploymentManager;
class AnalyticsManager;
class ScreenEffects;
class SoundManager;
class CameraManager;
class Device;
class EventManager;
class UndoManager;
class NetworkManager;
class SessionManager;
class NetworkSync;
class ActionRPCManager;
class DebugManager;
class AchievementManager;
class Platform;
class SaveGameManager;
class PackageBuilder;
class FocusManager;
class PhysicsManager;
class Transport;

template <typename... Types>
struct ServiceList {
    static constexpr size_t kCount = sizeof...(Types);
};

// Every manager a root may hold, one slot each. A root releases the slots it
// does not clear itself from the last to the first.
using RootServiceList = ServiceList<SceneManager, Project, SelectionManager, AssetDatabase, RenderContext,
                                    TimeManager, Editor, InputManager, ActionMonitor, TextDatabaseManager,
                                    JobManager, AccountManager, ExternalDeploymentManager, AnalyticsManager,
                                    ScreenEffects, SoundManager, CameraManager, Device, EventManager, UndoManager,
                                    NetworkManager, SessionManager, NetworkSync, ActionRPCManager, DebugManager,
                                    AchievementManager, Platform, SaveGameManager, PackageBuilder, FocusManager,
                                    PhysicsManager, Transport>;

template <typename T, typename List>
struct ServiceIndex;

template <typename T, typename First, typename... Rest>
struct ServiceIndex<T, ServiceList<First, Rest...>> {
    static constexpr size_t kValue =
        std::is_same_v<T, First> ? 0 : 1 + ServiceIndex<T, ServiceList<Rest...>>::kValue;
};

template <typename T>
struct ServiceIndex<T, ServiceList<>> {
    static constexpr size_t kValue = 0;
};

// The slot of manager class T; naming a class outside the list does not compile.
template <typename T>
constexpr size_t ServiceSlot()
{
    constexpr size_t slot = ServiceIndex<T, RootServiceList>::kValue;
    static_assert(slot < RootServiceList::kCount, "not a root service");
    return slot;
}

class RootProvider;

// What an engine object reaches of its pool's root, with the answer for a
// pool whose root (or that manager) is missing. Lower floors ask this view
// instead of the root itself, which sits above every subsystem: the floor
// that owns the roots answers through the RootProvider it installed, and
// without one every pool reads as having no root. A view holds the root
// while it lives, as a handle would.
class RootServices {
public:
    // The provider every later lookup asks; null leaves every pool without a
    // root. Returns the one it replaces.
    static const RootProvider* InstallProvider(const RootProvider* provider);

    // Looks the pool's root up once.
    explicit RootServices(int32_t pool);
    // The view of the current root (see GetAppRoot).
    static RootServices Current();

    // The pool has a root.
    bool Valid() const { return mRoot.Valid(); }
    // The pool looked up; -1 for the current root when there is none.
    int32_t GetPool() const { return mPool; }
    // The root's manager of class T; null when the root or that manager is missing.
    template <typename T>
    Handle<T> Get() const
    {
        return HandleCast<T>(GetService(ServiceSlot<T>()));
    }
    // The manager in class Slot's slot seen through an interface it implements;
    // null when the slot is empty or its manager does not implement it. Lets a
    // lower floor reach a higher manager without naming its class.
    template <typename Slot, typename Interface>
    Handle<Interface> GetAs() const
    {
        Handle<Object> service = GetService(ServiceSlot<Slot>());
        Interface* typed = service.Valid() ? dynamic_cast<Interface*>(service.Get()) : nullptr;
        return typed != nullptr ? Handle<Interface>(typed) : Handle<Interface>();
    }
    // The root runs in editor mode.
    bool IsEditor() const;
    // The root runs a game (standalone or inside the editor).
    bool IsPlayer() const;
    // The root's network transport mode; 0, no transport, without a root.
    int32_t GetTransportMode() const;

    template <typename T>
    static Handle<T> Of(int32_t pool)
    {
        return RootServices(pool).Get<T>();
    }
    // The pool's manager of class T, null when the root or that manager is
    // missing, without a lock or a reference: this thread's last answer for
    // the pool serves while the stamp stands still and no object has been
    // destroyed since (the tracker counts them). For
    // the caller's own frame work; whatever keeps it past the roots' next
    // change, or runs on a worker the main thread does not wait for, takes Of.
    template <typename T>
    static T* Find(int32_t pool)
    {
        return static_cast<T*>(FindService(pool, ServiceSlot<T>()));
    }
    // 0 without a time manager.
    static int32_t FrameNumberOf(int32_t pool);

    // What a lookup is made under: the installed provider and its count of
    // root and manager changes. A manager found under a stamp serves as long
    // as the stamp stays equal and no manager of its class was destroyed.
    struct Stamp {
        const RootProvider* provider = nullptr;
        uint64_t changes = 0;
        bool operator==(const Stamp& other) const = default;
    };
    static Stamp CurrentStamp();
    static bool IsEditor(int32_t pool) { return RootServices(pool).IsEditor(); }

    // A view found as Find finds a manager: no lock, no reference, nothing
    // held, so for one stretch of frame work on the calling thread. The
    // root's mode is asked anew each time.
    class Found {
    public:
        explicit Found(int32_t pool) : mPool(pool), mValid(FindRoot(pool) != nullptr) {}

        // The pool had a root when the view was made.
        bool Valid() const { return mValid; }
        int32_t GetPool() const { return mPool; }
        // Null when the root or that manager is missing.
        template <typename T>
        T* Get() const
        {
            return Find<T>(mPool);
        }
        // As RootServices::GetAs.
        template <typename Slot, typename Interface>
        Interface* GetAs() const
        {
            Object* service = FindService(mPool, ServiceSlot<Slot>());
            return service != nullptr ? dynamic_cast<Interface*>(service) : nullptr;
        }
        bool IsEditor() const;
        bool IsPlayer() const;

    private:
        int32_t mPool = -1;
        bool mValid = false;
    };

private:
    RootServices(int32_t pool, Handle<Object> root, const RootProvider* provider)
        : mPool(pool), mRoot(std::move(root)), mProvider(provider)
    {
    }
    Handle<Object> GetService(size_t slot) const;
    static Object* FindService(int32_t pool, size_t slot);
    static const Object* FindRoot(int32_t pool);

    int32_t mPool = -1;
    Handle<Object> mRoot;                      // the pool's root; null when it has none
    const RootProvider* mProvider = nullptr;  // the one that found mRoot; null when mRoot is
};

} // namespace KS
