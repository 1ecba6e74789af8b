/*
 * Finds the snippets used by the served components and has each rebuild its instances in a scene.
 * Process does so for the current scene and only where a decode has raised the reload flag;
 * RefreshAllSnippets takes the scene from its caller and ignores the flag.
 */
#include "scene/SnippetProcessor.h"

#include "core/RootServices.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "scene/SnippetAsset.h"
#include "scene/SnippetComponent.h"

namespace KS {

const char* SnippetProcessor::GetName() const
{
    return "SnippetProcessor";
}

void SnippetProcessor::GetUniqueSnippets(std::set<Handle<SnippetAsset>>& out) const
{
    for (int32_t i = 0; i < GetCount(); ++i) {
        Handle<GameComponent> component = GetComponentAt(i);
        if (!component.Valid() || component->GetTypeIdentifier() != SnippetComponent::kTypeIdentifier) {
            continue;
        }
        const Handle<SnippetAsset>& asset = static_cast<SnippetComponent*>(component.Get())->GetAsset();
        if (asset.Valid()) {
            // The set drops duplicates, so a snippet with many marked objects is refreshed once
            // per pass.
            out.insert(asset);
        }
    }
}

void SnippetProcessor::Process()
{
    // Gathered in full before any refresh, because a rebuild replaces the very objects whose
    // components are being listed.
    std::set<Handle<SnippetAsset>> snippets;
    GetUniqueSnippets(snippets);
    if (snippets.empty()) {
        return;
    }
    RootServices root(GetPool());
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfRoot(root);
    for (const Handle<SnippetAsset>& snippet : snippets) {
        if (snippet->GetReloadFlag() == 1) {
            snippet->RefreshSceneInstances(scene);
        }
    }
}

void SnippetProcessor::RefreshAllSnippets(const Handle<Scene>& scene)
{
    std::set<Handle<SnippetAsset>> snippets;
    GetUniqueSnippets(snippets);
    for (const Handle<SnippetAsset>& snippet : snippets) {
        snippet->RefreshSceneInstances(scene);
    }
}

} // namespace KS
