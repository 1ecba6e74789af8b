// Snippet files, loaded as assets and placed in a scene, whose frames then run.
#include "FuzzProject.h"
#include "api/HostInterface.h"
#include "scene/SceneManager.h"
#include "scene/SnippetAsset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProject& project = FuzzProject::Get();
    project.Reload();
    project.LoadEmptyScene();
    KS::Handle<KS::SnippetAsset> snippet = project.LoadAsset<KS::SnippetAsset>("Fuzz.snip", data, size);
    KS::Handle<KS::Scene> scene = KS::SceneManager::GetCurrentSceneOfPool(project.Pool());
    if (snippet.Valid() && snippet->Loaded() && scene.Valid()) {
        snippet->CreateInstance(scene, "");
        RunFrame();
    }
    project.Settle();
    return 0;
}
