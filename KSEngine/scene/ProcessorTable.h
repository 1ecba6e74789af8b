#pragma once

#include <cstdint>
#include <span>

#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "scene/ComponentProcessor.h"
#include "scene/Scene.h"

namespace KS {

// One processor every scene of a kind creates. The rows are supplied from
// above the scene, which knows none of the processor classes; their order is
// the order of creation, which is the order among processors of equal priority.
struct ProcessorRow {
    // Which scenes create it: an editor scene draws and edits but runs no game
    // logic; a player scene runs the game without the editing aids.
    enum Scenes : int32_t { kEveryScene, kEditorOnly, kPlayerOnly };

    // Makes the processor in the scene's pool. The scene registers each
    // processor as soon as it is made, so a factory may look up those made before.
    using Factory = Handle<ComponentProcessor> (*)(Scene& scene);

    int32_t typeIdentifier = 0;
    ComponentProcessor::ProcessPhase phase = ComponentProcessor::kPhaseSimulation;
    int32_t priority = 100;
    Factory factory = nullptr;
    Scenes scenes = kEveryScene;

    bool IsCreatedIn(bool editor) const { return scenes == kEveryScene || (scenes == kEditorOnly) == editor; }
};

// Makes a T in the scene's pool; the factory of a row that needs no wiring.
template <typename T>
Handle<ComponentProcessor> CreateProcessorIn(Scene& scene)
{
    return Handle<ComponentProcessor>(ObjectTracker::GetInstance()->CreateObject<T>(scene.GetPool()));
}

// The row of a fixed-phase processor class, its type, phase and priority read from the class.
template <typename T>
constexpr ProcessorRow MakeProcessorRow(ProcessorRow::Scenes scenes,
                                        ProcessorRow::Factory factory = &CreateProcessorIn<T>)
{
    return ProcessorRow{T::kTypeIdentifier, T::kPhase, T::kPriority, factory, scenes};
}

// The rows scenes create their processors from; empty until installed.
// Main thread only.
class ProcessorTable {
public:
    // The rows must outlive every later scene (a static table).
    static void Install(std::span<const ProcessorRow> rows) { sRows = rows; }
    static std::span<const ProcessorRow> Rows() { return sRows; }

private:
    static inline std::span<const ProcessorRow> sRows;
};

} // namespace KS
