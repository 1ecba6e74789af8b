/*
 * Builds new objects in the current scene from images, sounds, snippets, fonts or the engine's own
 * pictures, and deletes existing ones. A build first checks the path and loads the asset, and
 * gives up before making anything when the scene or the asset is missing. It then fills an object
 * with components, bounds, position and name, joins it to the scene, selects it and records one
 * create step. Finish bundles those last three; buttons, text boxes and snippets take them singly,
 * since part of their work needs an object already in the scene. Helpers in KS::Command also serve
 * other files, such as the component commands.
 */
#include "api/ConstructionCommands.h"

#include "api/AsepriteReimport.h"
#include "api/CommandContext.h"
#include "assets/AsepriteAsset.h"
#include "assets/AssetDatabase.h"
#include "assets/AudioSetAsset.h"
#include "assets/FileType.h"
#include "assets/FontAsset.h"
#include "assets/ImageAsset.h"
#include "assets/LoadImageAsset.h"
#include "assets/SoundAsset.h"
#include "components/ButtonComponent.h"
#include "components/ClipViewComponent.h"
#include "components/FrameAnimationComponent.h"
#include "components/HitRegionComponent.h"
#include "components/RenderBoundsComponent.h"
#include "components/RenderImageComponent.h"
#include "components/SoundComponent.h"
#include "components/TextComponent.h"
#include "core/RootServices.h"
#include "editor/Editor.h"
#include "editor/SelectionManager.h"
#include "editor/UndoCreateDeleteObject.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "scene/SnippetAsset.h"

namespace {

using KS::AssetDatabase;
using KS::GameObject;
using KS::Handle;
using KS::RenderBoundsComponent;
using KS::RootServices;
using KS::Scene;

// How the bounds handles may edit the new object's bounds.
constexpr int32_t kBoundsFromImage = 4;
// For empty objects, regions and clipped views, whose bounds come from no image or text.
constexpr int32_t kBoundsFree = 1;
constexpr int32_t kBoundsFromContent = 2;

// Regions and clipped views are created without a position from the caller and go here. With
// RegionSquare's half side of 200, an unscaled, unrotated one covers x 312 to 712 and y 142 to
// 542.
const KS::Vector2 kRegionPosition(512.0f, 342.0f);

// The engine's own looks of a new button, in ButtonComponent::Look order, and
// the names of the children showing them; and a new text box's cursor.
constexpr const char* kButtonLookImages[KS::ButtonComponent::kLookCount] = {
    "__Internal/ButtonIdle.png", "__Internal/ButtonHover.png", "__Internal/ButtonDown.png"};
// Read with the same index as the images above and the button's looks. A look added to the enum
// needs an entry in both arrays, or its slot would hold a null pointer.
constexpr const char* kButtonLookNames[KS::ButtonComponent::kLookCount] = {"Idle", "Hover", "Down"};
constexpr const char* kTextCursorImage = "__Internal/TextCursor.png";

Handle<Scene> CurrentScene()
{
    return KS::SceneManager::GetCurrentSceneOfRoot(RootServices::Current());
}

} // namespace

namespace KS::Command {

// Turns a caller's path into a project-relative one if the asset database permits it. The absolute
// form is what gets checked, along with the path as asked; relative is written only when the
// answer is true. Callers may rely on the root having an asset database after a true.
bool PermittedRelativePath(const char* path, std::string& relative)
{
    Handle<AssetDatabase> assets = RootServices::Current().Get<AssetDatabase>();
    if (!assets.Valid()) {
        return false;
    }
    const char* asked = path != nullptr ? path : "";
    if (!assets->PermitPath(assets->ConvertToAbsolutePath(asked), asked)) {
        return false;
    }
    relative = assets->ConvertToRelativePath(asked);
    return true;
}

} // namespace KS::Command

namespace {

using KS::Command::PermittedRelativePath;

// A new object of the scene's pool, not yet in the scene.
Handle<GameObject> MakeObject(const Handle<Scene>& scene)
{
    return Handle<GameObject>(KS::ObjectTracker::GetInstance()->CreateObject<GameObject>(scene->GetPool()));
}

// Commands receive world coordinates while the object stores a local position, so the point is
// converted through the object first.
void PlaceAt(const Handle<GameObject>& object, const KS::Vector2& world)
{
    object->SetLocalPosition(object->WorldToLocalSpace(world));
}

void AddBounds(const Handle<GameObject>& object, int32_t mode)
{
    if (Handle<RenderBoundsComponent> bounds = object->AddComponent<RenderBoundsComponent>(); bounds.Valid()) {
        bounds->SetEditMode(mode);
    }
}

// The name is an object of its own and may be missing; the build then goes on with an unnamed
// object.
void SetName(const Handle<GameObject>& object, const std::string& name)
{
    if (object->GetName().Valid()) {
        object->GetName()->Set(name);
    }
}

void Select(const Handle<GameObject>& object)
{
    if (Handle<KS::SelectionManager> selection = RootServices::Current().Get<KS::SelectionManager>();
        selection.Valid()) {
        selection->SetSelection(object);
    }
}

// The create step of the new object (for a snippet, its root), when the
// root keeps undo.
void RecordCreated(const Handle<GameObject>& object, const char* stepName)
{
    RootServices root = RootServices::Current();
    Handle<KS::UndoManager> undo = root.Get<KS::UndoManager>();
    if (!undo.Valid()) {
        return;
    }
    Handle<KS::UndoCreateDeleteObject> step =
        KS::UndoManager::CreateCheckpoint<KS::UndoCreateDeleteObject>(stepName, root.GetPool());
    if (!step.Valid()) {
        return;
    }
    step->SetOperation(KS::UndoCreateDeleteObject::kCreated);
    // One object is listed, whatever its children: those of a button or text box are attached
    // before this runs and belong to the same step.
    step->AddObject(object);
    undo->SetUndoCheckpoint(step);
}

void RefreshEditor()
{
    if (Handle<KS::Editor> editor = RootServices::Current().Get<KS::Editor>(); editor.Valid()) {
        editor->RefreshUI();
    }
}

// The object joined to the scene, selected and recorded: the end of every build.
void Finish(const Handle<Scene>& scene, const Handle<GameObject>& object, const char* stepName)
{
    // The scene comes first, so that the selection and the create step are both given an object
    // that already belongs to it.
    scene->AddObject(object);
    Select(object);
    RecordCreated(object, stepName);
}

// The square bounds of regions and clipped views, in local space.
KS::Region RegionSquare()
{
    KS::Region square;
    // A 400 by 400 square centred on the object's origin. The corners follow one another round the
    // edge; in another order the outline would cross itself.
    square.points = {{-200.0f, -200.0f}, {-200.0f, 200.0f}, {200.0f, 200.0f}, {200.0f, -200.0f}};
    return square;
}

// A region, with a clipped view's component when clip is set.
void BuildRegion(bool clip, const char* stepName)
{
    // CreateRegion and CreateClipView both raise this event, so it doesn't tell the two apart.
    KS::Command::Event("Scene_add_region");
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid()) {
        return;
    }
    Handle<GameObject> object = MakeObject(scene);
    object->SetBounds(RegionSquare());
    AddBounds(object, kBoundsFree);
    object->AddComponent<KS::HitRegionComponent>();
    if (clip) {
        object->AddComponent<KS::ClipViewComponent>();
    }
    PlaceAt(object, kRegionPosition);
    Finish(scene, object, stepName);
    RefreshEditor();
}

KS::Vector2 World(int32_t x, int32_t y)
{
    // A float holds whole numbers exactly up to 16,777,216; larger coordinates may be rounded.
    return KS::Vector2(float(x), float(y));
}

// A child of parent, already in the scene, showing one of the engine's own
// images at the parent's place, enabled or not; what a reference of the
// parent's then names.
Handle<GameObject> AddImageChild(const Handle<Scene>& scene, const Handle<GameObject>& parent, const char* image,
                                 const char* name, bool enabled)
{
    // The parent's origin in world space. The casts below cut toward zero, so a parent at (10.75,
    // -3.5) would give (10, -3); both callers place their parent at whole coordinates.
    const KS::Vector2 at = parent->LocalToWorldSpace(KS::Vector2::ZERO);
    Handle<GameObject> child = KS::Command::NewImageObject(
        scene, KS::LoadImageAsset(image, true, scene->GetPool()), int32_t(at.x), int32_t(at.y), name);
    scene->AddObject(child);
    child->SetParent(parent, -1);
    child->SetEnabledFlag(enabled);
    return child;
}

} // namespace

namespace KS::Command {

// The last path part without its last extension: "art/hero.idle.png" gives "hero.idle". The
// folders are cut first, so a dot in a folder name doesn't count: "art.v2/hero" gives "hero". Only
// a forward slash separates folders, a name such as ".png" ends up empty, and null gives an empty
// name too.
std::string FilenameFromPath(const char* path)
{
    std::string name = path != nullptr ? path : "";
    if (const size_t slash = name.rfind('/'); slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    if (const size_t dot = name.rfind('.'); dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

// Makes an object at the world origin that is in the scene, selected and recorded when it is
// returned, so a caller may add components without a further step. The handle is invalid when
// there is no current scene.
Handle<GameObject> CreateNewGameObject(const char* stepName)
{
    Event("Scene_create_game_object");
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid()) {
        return Handle<GameObject>();
    }
    Handle<GameObject> object = MakeObject(scene);
    PlaceAt(object, Vector2::ZERO);
    AddBounds(object, kBoundsFree);
    FinishBuild(scene, object, stepName);
    return object;
}

// Builds the object but leaves it outside the scene; the caller joins it, through Finish or by
// itself. An invalid image is no failure here: the object then holds an image component with
// nothing set.
Handle<GameObject> NewImageObject(const Handle<Scene>& scene, const Handle<KS::ImageAsset>& image, int32_t x,
                                  int32_t y, const std::string& name)
{
    Handle<GameObject> object = MakeObject(scene);
    if (Handle<KS::RenderImageComponent> shown = object->AddComponent<KS::RenderImageComponent>(); shown.Valid()) {
        if (image.Valid()) {
            shown->SetImage(image);
        }
    }
    AddBounds(object, kBoundsFromImage);
    PlaceAt(object, World(x, y));
    SetName(object, name);
    return object;
}

// Finish for use outside this file, with the editor refreshed at the end. Commands here that have
// more to do after Finish, such as AddImageToScene, call it directly and refresh last.
void FinishBuild(const Handle<Scene>& scene, const Handle<GameObject>& object, const char* stepName)
{
    Finish(scene, object, stepName);
    RefreshEditor();
}

Handle<Scene> ConstructionScene()
{
    return CurrentScene();
}

} // namespace KS::Command

extern "C" {

void AddImageToScene(const char* path, int32_t x, int32_t y)
{
    KS::Command::Event("Scene_add_image");
    std::string relative;
    if (!PermittedRelativePath(path, relative)) {
        return;
    }
    // The file's kind steers three later steps: the flag given to the load, the animation
    // component, and the re-import after the object is in place.
    const bool aseprite = KS::GetFileTypeOfPath(relative.c_str()) == KS::FileType::ASEPRITE;
    Handle<KS::ImageAsset> image =
        KS::LoadImageAsset(relative.c_str(), !aseprite, RootServices::Current().GetPool());
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid() || !image.Valid()) {
        return;
    }
    Handle<GameObject> object =
        KS::Command::NewImageObject(scene, image, x, y, KS::Command::FilenameFromPath(relative.c_str()));
    // Before Finish, so that the object already has its animation component when it joins the
    // scene and is recorded.
    if (aseprite) {
        object->AddComponent<KS::FrameAnimationComponent>();
    }
    Finish(scene, object, "Add Image");
    if (aseprite) {
        // An image asset may sit at an Aseprite path: only the file's own kind re-imports.
        KS::ReimportAsepriteAnimationsWhenLoaded(
            RootServices::Current().Get<AssetDatabase>()->GetAsset<KS::AsepriteAsset>(relative.c_str()));
    }
    RefreshEditor();
}

void AddSoundToScene(const char* path, int32_t x, int32_t y)
{
    KS::Command::Event("Scene_add_sound");
    std::string relative;
    if (!PermittedRelativePath(path, relative)) {
        return;
    }
    // Needs no check: PermittedRelativePath returned true, which it does only with a valid asset
    // database.
    Handle<AssetDatabase> assets = RootServices::Current().Get<AssetDatabase>();
    Handle<KS::AudioSetAsset> set;
    Handle<KS::SoundAsset> sound;
    if (KS::AudioSetAsset::IsFileAnAudioSet(relative.c_str())) {
        set = assets->LoadAsset<KS::AudioSetAsset>(relative.c_str(), true);
    } else {
        sound = assets->LoadAsset<KS::SoundAsset>(relative.c_str(), true);
    }
    Handle<Scene> scene = CurrentScene();
    // Only one of the two was asked for, so the other is always invalid; the command gives up when
    // neither is there.
    if (!scene.Valid() || (!set.Valid() && !sound.Valid())) {
        return;
    }
    Handle<GameObject> object = MakeObject(scene);
    if (Handle<KS::SoundComponent> player = object->AddComponent<KS::SoundComponent>(); player.Valid()) {
        if (set.Valid()) {
            player->SetAudioSet(set);
        } else {
            player->SetSound(sound);
        }
    }
    PlaceAt(object, World(x, y));
    SetName(object, KS::Command::FilenameFromPath(relative.c_str()));
    Finish(scene, object, "Add Sound");
    RefreshEditor();
}

void AddSnippetToScene(const char* path, int32_t x, int32_t y)
{
    KS::Command::Event("Scene_add_snippet");
    std::string relative;
    if (!PermittedRelativePath(path, relative)) {
        return;
    }
    Handle<KS::SnippetAsset> snippet =
        RootServices::Current().Get<AssetDatabase>()->LoadAsset<KS::SnippetAsset>(relative.c_str(), true);
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid() || !snippet.Valid()) {
        return;
    }
    // The scene is handed to CreateInstance and no AddObject follows, which is why this command
    // selects and records by itself and doesn't call Finish.
    Handle<GameObject> root = snippet->CreateInstance(scene, "");
    if (!root.Valid()) {
        return;
    }
    PlaceAt(root, World(x, y));
    Select(root);
    RecordCreated(root, "Place Snippet");
    RefreshEditor();
}

void CreateRegion(void)
{
    BuildRegion(false, "Create Region");
}

void CreateClipView(void)
{
    BuildRegion(true, "Create Clipped View");
}

void AddButtonToScene(int32_t x, int32_t y)
{
    KS::Command::Event("Scene_add_button");
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid()) {
        return;
    }
    Handle<GameObject> object = MakeObject(scene);
    SetName(object, "Button");
    AddBounds(object, kBoundsFromContent);
    PlaceAt(object, World(x, y));
    scene->AddObject(object);
    Select(object);
    // Made once the object is in its scene, which the button registers with.
    Handle<KS::ButtonComponent> button = object->AddComponent<KS::ButtonComponent>();
    // Its looks are children of its own, the idle one showing: a button seen and pressed where it is placed.
    for (int32_t look = 0; look < KS::ButtonComponent::kLookCount && button.Valid(); ++look) {
        // Each pass makes one child per look, and only the idle one starts enabled. The loop
        // doesn't run at all when the button component could not be made; the bare object is still
        // recorded.
        Handle<GameObject> shown = AddImageChild(scene, object, kButtonLookImages[look], kButtonLookNames[look],
                                                 look == KS::ButtonComponent::kIdle);
        // The button refers to its look by the child's identifier, so the child has to exist
        // before the value can be set.
        button->GetLook(KS::ButtonComponent::Look(look))->SetValue(shown->GetIdentifier());
    }
    // Recorded once the looks are attached. AddImageChild records nothing itself, so the button
    // and its children are undone in one step.
    RecordCreated(object, "Add Button");
    RefreshEditor();
}

void AddFontToScene(const char* path, int32_t x, int32_t y)
{
    KS::Command::Event("Scene_add_font");
    RootServices root = RootServices::Current();
    Handle<KS::FontAsset> font;
    // A null path asks for the editor's own font and needs no asset database. Without an editor
    // the handle stays empty and the font test below ends the command.
    if (path == nullptr) {
        Handle<KS::Editor> editor = root.Get<KS::Editor>();
        font = editor.Valid() ? editor->GetEditorFont() : Handle<KS::FontAsset>();
    } else {
        Handle<AssetDatabase> assets = root.Get<AssetDatabase>();
        // As given, yet kept inside the project like every other file.
        if (!assets.Valid() || !assets->PermitPath(assets->ConvertToAbsolutePath(path), path)) {
            return;
        }
        font = assets->LoadAsset<KS::FontAsset>(path, true);
    }
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid() || !font.Valid()) {
        return;
    }
    Handle<GameObject> object = MakeObject(scene);
    SetName(object, "Text Box");
    // The starting values of a new text box: font size 36, a box of 700 by 300 and a placeholder
    // text. The caller chooses only the font and the place.
    if (Handle<KS::TextComponent> text = object->AddComponent<KS::TextComponent>(); text.Valid()) {
        text->SetFont(font);
        text->SetFontSize(36);
        text->SetTextBoxSize(KS::Vector2(700.0f, 300.0f));
        text->SetTextKey("Lorem Ipsum");
    }
    AddBounds(object, kBoundsFromContent);
    PlaceAt(object, World(x, y));
    // Joined before the cursor is made, because AddImageChild expects a parent that is already in
    // the scene.
    scene->AddObject(object);
    // The cursor typing out shows, a child the text places and hides itself.
    Handle<KS::TextComponent> text = object->GetComponent<KS::TextComponent>();
    // Fetched again because the earlier handle ended with its if block. A text without a cursor
    // reference gets no cursor child, and the command goes on.
    if (text.Valid() && text->GetCursorObject().Valid()) {
        Handle<GameObject> cursor = AddImageChild(scene, object, kTextCursorImage, "Cursor", false);
        text->GetCursorObject()->SetValue(cursor->GetIdentifier());
    }
    Select(object);
    // Comes after the cursor is attached, so that one undo removes the box and its cursor
    // together.
    RecordCreated(object, "Create Text Box");
    RefreshEditor();
}

uint64_t CreateEmptyGameObject(void)
{
    KS::Command::Event("Scene_add_empty_game_object");
    Handle<GameObject> object = KS::Command::CreateNewGameObject("Create Empty Object");
    // 0 means that no object was made, as happens without a current scene.
    return object.Valid() ? object->GetUniqueID() : 0;
}

// True means that the id named an object, even one that belongs to no scene and so is not removed
// from any. The selection is cleared and the editor refreshed in that case too.
bool DeleteGameObject(uint64_t objectID)
{
    KS::Command::Event("Scene_delete_game_object");
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    if (!object.Valid()) {
        return false;
    }
    RootServices root = RootServices::Current();
    Handle<KS::UndoManager> undo = root.Get<KS::UndoManager>();
    Handle<KS::UndoCreateDeleteObject> step =
        undo.Valid() ? KS::UndoManager::CreateCheckpoint<KS::UndoCreateDeleteObject>("Delete Object", root.GetPool())
                     : Handle<KS::UndoCreateDeleteObject>();
    Handle<Scene> scene = object->GetScene();
    // Only an object of the current scene is deleted through the step. One in another scene, or in
    // a root without undo, is taken out directly below and can't be brought back by undo.
    if (step.Valid() && scene.Valid() && scene.Equal(CurrentScene())) {
        // The step takes the object out itself, noting its parent, place and layer.
        step->SetOperation(KS::UndoCreateDeleteObject::kDeleted);
        step->AddObject(object);
        // This call is the deletion itself, so the first time and a later redo run the same code.
        // The step is pushed only after it has been carried out.
        step->Redo();
        undo->SetUndoCheckpoint(step);
    } else if (scene.Valid()) {
        scene->RemoveObject(object);
    }
    // The whole selection goes, even when the deleted object was not part of it, so that none of
    // it can still name the removed object.
    if (Handle<KS::SelectionManager> selection = root.Get<KS::SelectionManager>(); selection.Valid()) {
        selection->ClearSelection();
    }
    RefreshEditor();
    return true;
}

// Hands out the picture an object shows, without copying it. Each of the three outputs may be
// null. Width and height are zeroed first, so 0 by 0 means no picture; pixels is written only on
// success, and a caller should go by the size before reading it.
void GetImageAsset(uint64_t objectID, const unsigned char** pixels, int32_t* width, int32_t* height)
{
    if (width != nullptr) {
        *width = 0;
    }
    if (height != nullptr) {
        *height = 0;
    }
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    Handle<KS::RenderImageComponent> shown =
        object.Valid() ? object->GetComponent<KS::RenderImageComponent>() : Handle<KS::RenderImageComponent>();
    // The level count is tested before GetImage is used, since an image asset may be there and
    // still have no picture to give.
    if (!shown.Valid() || !shown->GetImage().Valid() || shown->GetImage()->GetLevelCount() == 0) {
        return;
    }
    // The pixels remain the image asset's: the caller gets a pointer to read from and must not
    // free it.
    const KS::ImageAsset::Image& image = shown->GetImage()->GetImage();
    if (pixels != nullptr) {
        *pixels = image.pixels;
    }
    if (width != nullptr) {
        *width = image.width;
    }
    if (height != nullptr) {
        *height = image.height;
    }
}

} // extern "C"
