#include "editor/Editor.h"

#include "core/HostCallbacks.h"
#include "core/RootServices.h"
#include "core/SceneSwitchSubscribers.h"
#include "data/VariableDatabase.h"
#include "data/VariableScopes.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

Editor::FrameServices sFrameServices = nullptr;

} // namespace

void Editor::SetFrameServices(FrameServices services)
{
    sFrameServices = services;
}

void Editor::Init()
{
    VariableScopes::Instance().SetPasteTranslator([](const RootServices& root, uint64_t variableIdentifier) {
        Handle<Editor> editor = root.Get<Editor>();
        return root.IsEditor() && editor.Valid() ? editor->TranslateVariableToLocalScene(variableIdentifier)
                                                 : variableIdentifier;
    });
    SceneSwitchSubscribers::Instance().SubscribeRootManager<Editor, &Editor::RefreshUI, true>(
        SceneSwitchSubscribers::kEditor);
    mPaused = false;
    mAdvanceCount = -1;
    mPasting = false;
}

void Editor::Shutdown()
{
    EndPaste();
}

void Editor::RunFrame()
{
    FlushProgressBarStatus();
    if (sFrameServices != nullptr) {
        sFrameServices(GetPool());
    }
    // The editing tools run here once they exist.
}

void Editor::MouseDownEvent(float x, float y, int button)
{
    (void)x;
    (void)y;
    (void)button;
}

void Editor::MouseUpEvent(float x, float y, bool doubleClick, int button)
{
    (void)x;
    (void)y;
    (void)doubleClick;
    (void)button;
}

void Editor::MouseDragEvent(float x, float y, float dx, float dy, int button)
{
    (void)x;
    (void)y;
    (void)dx;
    (void)dy;
    (void)button;
}

void Editor::MouseMoveEvent(float x, float y, float dx, float dy)
{
    (void)x;
    (void)y;
    (void)dx;
    (void)dy;
}

void Editor::MouseScrollEvent(float zoomFactor)
{
    (void)zoomFactor;
}

void Editor::RefreshUI()
{
    if (HostCallbacks::EditorNotice sceneChanged = HostCallbacks::Current()->sceneChanged; sceneChanged != nullptr) {
        sceneChanged();
    }
}

bool Editor::ConsumeAdvance()
{
    if (mAdvanceCount > 0) {
        --mAdvanceCount;
        return true;
    }
    return false;
}

void Editor::BeginPaste(const Handle<VariableDatabase>& sourceSceneVariables)
{
    mPasting = true;
    mPasteSourceVariables = sourceSceneVariables;
}

void Editor::EndPaste()
{
    mPasting = false;
    mPasteSourceVariables.Clear();
}

uint64_t Editor::TranslateVariableToLocalScene(uint64_t variableIdentifier) const
{
    // A scene being read keeps its own ids.
    if (!mPasting || Scene::sSceneLoadInProgress || !mPasteSourceVariables.Valid()) {
        return variableIdentifier;
    }
    const char* name = mPasteSourceVariables->GetName(variableIdentifier);
    if (name == nullptr) {
        return variableIdentifier;
    }
    RootServices root(GetPool());
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfRoot(root);
    if (!scene.Valid() || !scene->GetSceneVariables().Valid()) {
        return variableIdentifier;
    }
    uint64_t local = scene->GetSceneVariables()->GetIdentifier(name);
    return local != 0 ? local : variableIdentifier;
}

} // namespace KS
