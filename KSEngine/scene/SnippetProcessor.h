#pragma once

#include <set>

#include "core/Handle.h"
#include "scene/FixedPhaseProcessor.h"

namespace KS {

class Scene;
class SnippetAsset;

// Keeps the snippet instances of a scene in step with their snippet files:
// each frame, the instances of every snippet decoded since they were placed
// are rebuilt.
class SnippetProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseLogic, 'SNIP'> {
public:
    SnippetProcessor() : FixedPhaseProcessor(kIdleWithoutEntries) {}
    const char* GetName() const override;
    void Process() override;

    // The distinct snippets of the served components, in handle order.
    void GetUniqueSnippets(std::set<Handle<SnippetAsset>>& out) const;
    // Rebuilds the instances of every snippet of the scene, changed or not.
    void RefreshAllSnippets(const Handle<Scene>& scene);
};

} // namespace KS
