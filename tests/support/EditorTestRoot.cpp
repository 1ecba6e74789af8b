/*
 * Runs an editor without its window, for tests that load or build scenes, run frames and compare
 * the results. The constructor sets up the root and makes its pool current, which the free host
 * functions used here, such as RunFrame and GetSelectedID, depend on. Scenes come from a file or
 * from a minimal archive made in memory, and objects are then added to whichever scene is current.
 * Serialized bytes and their first difference let a test compare whole scenes.
 */
#include "support/EditorTestRoot.h"

#include <algorithm>
#include <cstdio>

#include "api/HostInterface.h"
#include "api/SelectionCommands.h"
#include "assets/AssetDatabase.h"
#include "core/Archive.h"
#include "core/ByteBuffer.h"
#include "editor/UndoManager.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneAsset.h"
#include "scene/SceneManager.h"

EditorTestRoot::EditorTestRoot() : mBuilder(KS::AppRoot::kModeEditor)
{
    mBuilder.Root().SetupForEditor();
    KS::PushCurrentPool(Pool());
    SetFixedDelta(kFixedDelta);
}

EditorTestRoot::~EditorTestRoot()
{
    // Runs before mBuilder is destroyed, so the pool is no longer current when its root goes.
    // Pushes and pops nest, so roots alive together must end in reverse order.
    KS::PopCurrentPool();
}

KS::UndoManager& EditorTestRoot::Undo() const
{
    return *Root().Get<KS::UndoManager>();
}

KS::Handle<KS::Scene> EditorTestRoot::Scene() const
{
    return Root().Get<KS::SceneManager>()->GetCurrentScene();
}

bool EditorTestRoot::LoadProject(const std::string& projectFile) const
{
    const size_t slash = projectFile.rfind('/');
    if (slash != std::string::npos) {
        // Set before Load, with the slash kept: "/a/b/game" gives "/a/b/". A bare file name leaves
        // the root folder as it was.
        Root().Get<KS::AssetDatabase>()->mRootFolder = projectFile.substr(0, slash + 1);
    }
    return Root().Get<KS::Project>()->Load(projectFile.c_str(), Root().GetStorage());
}

bool EditorTestRoot::LoadScene(const std::string& sceneFile) const
{
    // The leading :: picks the host's function; without it the method would call itself.
    if (!::LoadScene(sceneFile.c_str())) {
        return false;
    }
    // Images that arrive later change their components by themselves.
    WaitForAssetLoads();
    RunFrames(2);
    return true;
}

bool EditorTestRoot::SelectEmptyScene() const
{
    KS::Handle<KS::SceneAsset> asset = mBuilder.Make<KS::SceneAsset>();
    KS::Handle<KS::Archive> file = mBuilder.Make<KS::Archive>();
    const uint8_t version[4] = {1, 0, 0, 0};
    // The version entry is the archive's only content, so the decoded scene has no objects.
    file->Add('SVER', -1, version, sizeof(version), true);
    KS::ByteBuffer bytes = file->Encode();
    if (bytes.Empty()) {
        return false;
    }
    asset->DecodeRawData(bytes);
    KS::SceneManager& scenes = *Root().Get<KS::SceneManager>();
    // The scene is constructed from the asset first and only then selected as current.
    scenes.ConstructScene(asset);
    scenes.SelectScene(asset);
    return Scene().Valid();
}

void EditorTestRoot::RunFrames(int count) const
{
    for (int i = 0; i < count; ++i) {
        RunFrame();
    }
}

std::string EditorTestRoot::SerializedScene() const
{
    KS::Handle<KS::Scene> scene = Scene();
    if (!scene.Valid()) {
        return std::string();
    }
    KS::ByteBuffer bytes = scene->Serialize(false)->Encode();
    // The size is passed explicitly because the bytes may contain zeros, which would cut a C
    // string short.
    return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
}

std::string EditorTestRoot::Difference(const std::string& expected, const std::string& actual)
{
    if (expected == actual) {
        return std::string();
    }
    size_t at = 0;
    // When one input is a prefix of the other, this stops at the shorter one's end, and that
    // side's dump then has no bracketed byte.
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        ++at;
    }
    auto around = [at](const std::string& bytes) {
        std::string hex;
        // Shows up to 8 bytes before the difference and 16 from it on: for byte 20, bytes 12 to
        // 35. Near the start it begins at 0 rather than wrapping below it.
        const size_t from = at >= 8 ? at - 8 : 0;
        for (size_t i = from; i < std::min(bytes.size(), at + 16); ++i) {
            char text[4];
            // The cast to uint8_t stops a negative char from widening to eight digits, so two
            // digits and the terminator fit the buffer.
            std::snprintf(text, sizeof text, "%02x", unsigned(uint8_t(bytes[i])));
            hex += std::string(i == at ? "[" : "") + text + (i == at ? "] " : " ");
        }
        return hex;
    };
    return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(actual.size()) +
           ", first difference at byte " + std::to_string(at) + ":\n  expected " + around(expected) +
           "\n  actual   " + around(actual);
}

std::vector<uint64_t> EditorTestRoot::Selected()
{
    std::vector<uint64_t> ids;
    for (int i = 0; i < GetSelectedCount(); ++i) {
        ids.push_back(GetSelectedID(i));
    }
    return ids;
}

std::vector<uint64_t> EditorTestRoot::IdsOfObjectsNamed(std::initializer_list<const char*> names) const
{
    std::vector<uint64_t> ids;
    for (const char* name : names) {
        // Several objects sharing a name are all added and an unknown name adds none, so the
        // result can differ in length from the list. A scene must be current.
        for (const KS::Handle<KS::GameObject>& object : Scene()->GetObjects()) {
            if (object->GetName()->Compare(name) == 0) {
                ids.push_back(object->GetUniqueID());
            }
        }
    }
    return ids;
}

KS::Handle<KS::GameObject> EditorTestRoot::AddObject(const char* name, float x, float y) const
{
    KS::Handle<KS::GameObject> object = mBuilder.Make<KS::GameObject>();
    object->GetName()->Set(name);
    object->SetLocalPosition({x, y});
    // Without a current scene the object is still created and returned, but belongs to none.
    if (Scene().Valid()) {
        Scene()->AddObject(object);
    }
    return object;
}

KS::Handle<KS::GameObject> EditorTestRoot::AddChild(const KS::Handle<KS::GameObject>& parent, const char* name,
                                                    float x, float y) const
{
    KS::Handle<KS::GameObject> child = AddObject(name, x, y);
    // Placed in the parent's space, as a designer nudging it there would.
    child->SetParent(parent, -1);
    // Set again after parenting, so x and y end up relative to the parent whatever SetParent did
    // to them: 5 under an unrotated, unscaled parent at 10 lies at 15 in the scene.
    child->SetLocalPosition({x, y});
    return child;
}
