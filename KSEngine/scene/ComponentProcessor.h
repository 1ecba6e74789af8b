#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/Object.h"
#include "scene/GameComponent.h"
#include "scene/GameObject.h"

namespace KS {

// Base of every per-scene system the scene frame runs. It keeps the
// (component, object) pairs of its type that the scene registered, holding
// both alive while registered, in the order they were added.
class ComponentProcessor : public Object {
public:
    // The frame phase a processor runs in; within one phase, ascending priority.
    enum ProcessPhase : int32_t {
        kPhaseLogic = 1,       // input and logic that must see the frame first
        kPhaseSimulation = 2,  // simulation and animation
        kPhaseFollow = 3,      // cameras and handles that follow simulated positions
        kPhaseDraw = 4,        // between the start of the render frame and its submission
        kPhaseAfterDraw = 5,   // after submission: sound, replication
    };

    struct Entry {
        Handle<GameComponent> component;
        Handle<GameObject> object;
    };

    // What a scene's frame does with the processor while it has no entries.
    enum EmptyFrames : uint8_t {
        kRunsWithoutEntries,  // it runs: its frame has work of its own
        kIdleWithoutEntries,  // it is skipped: its frame only walks its entries
    };
    explicit ComponentProcessor(EmptyFrames emptyFrames = kRunsWithoutEntries) : mEmptyFrames(emptyFrames) {}

    // One frame's work.
    virtual void Process() = 0;
    virtual ProcessPhase GetProcessPhase() const { return kPhaseSimulation; }
    // The component type served; -1 or 0 for a processor that serves none
    // (it runs with an empty list).
    virtual int32_t GetTypeIdentifier() const = 0;
    // A fixed literal naming the class; the frame's profiler sample uses it.
    virtual const char* GetName() const = 0;
    // Lower runs first within a phase.
    virtual int32_t GetPhasePriority() const { return 100; }

    // No duplicate check: the scene registers each component once per processor.
    void Add(const Handle<GameComponent>& component, const Handle<GameObject>& object);
    // Erases the first entry whose handles both match (by unique id); the rest keep their order.
    void Remove(const Handle<GameComponent>& component, const Handle<GameObject>& object);
    // Remove for each pair in one pass over the entries: each pair takes out
    // the first entry it matches that no earlier pair took.
    void RemoveEntries(const std::vector<Entry>& removed);

    int32_t GetCount() const { return int32_t(mComponents.size()); }
    // Skipped by the scene's frame without a call: a scene holds dozens of
    // processors, and most have nothing to walk.
    bool IsIdle() const { return mEmptyFrames == kIdleWithoutEntries && mComponents.empty(); }
    // Changes with every entry added or removed, so a processor can keep what
    // it derives from its entries until they change.
    uint64_t GetEntryRevision() const { return mEntryRevision; }
    // The pairs in order, for a frame that walks them all without copying handles.
    const std::vector<Entry>& GetEntries() const { return mComponents; }
    // Null handles, with an error line, for an index outside 0 to count - 1.
    Handle<GameComponent> GetComponentAt(int32_t index) const;
    Handle<GameObject> GetObjectAt(int32_t index) const;
    // Appends the objects of all entries once each, in ascending unique id, so
    // an object with several components of the type is listed once.
    void AppendDistinctObjects(std::vector<Handle<GameObject>>& objects) const;

    // Ascending priority; processors of equal priority keep their order.
    static void SortByPhasePriority(std::vector<Handle<ComponentProcessor>>& processors);

protected:
    // How many entries ahead of the one a frame works on PrefetchAhead asks for.
    static constexpr size_t kPrefetchDistance = 8;
    static constexpr size_t kCacheLine = 64;

    // Asks the memory system for the first objectBytes of the object and
    // componentBytes of the component of the entry kPrefetchDistance after
    // index, so a frame walking objects scattered on the heap does not wait
    // for each in turn. Nothing past the last entry; a prefetch never faults.
    void PrefetchAhead(size_t index, size_t objectBytes, size_t componentBytes) const
    {
        const size_t ahead = index + kPrefetchDistance;
        if (ahead < mComponents.size()) {
            PrefetchBytes(mComponents[ahead].object.Get(), objectBytes);
            PrefetchBytes(mComponents[ahead].component.Get(), componentBytes);
        }
    }

private:
    static void PrefetchBytes(const void* start, size_t bytes)
    {
        const char* first = static_cast<const char*>(start);
        for (size_t offset = 0; offset < bytes; offset += kCacheLine) {
            __builtin_prefetch(first + offset);
        }
    }
    const Entry* EntryAt(int32_t index) const;

    std::vector<Entry> mComponents;
    uint64_t mEntryRevision = 0;
    EmptyFrames mEmptyFrames;
};

} // namespace KS
