#pragma once

#include "core/Handle.h"
#include "scene/FixedPhaseProcessor.h"

namespace KS {

class Scene;

// Keeps the snippet instances of a scene in step with their snippet files.
class SnippetProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseLogic, 'SNIP'> {
public:
    const char* GetName() const override;

    // Rebuilds the instances of every snippet of the scene that changed since
    // they were placed. Snippet instances are not built yet, so there is none to rebuild.
    void RefreshAllSnippets(const Handle<Scene>& scene);
};

} // namespace KS
