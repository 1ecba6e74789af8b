/*
 * Spawns a copy of a snippet in stages spread over several calls. Run finds the asset and either
 * requests its load or goes straight to Update; Update waits for the load, then calls Spawn once
 * and PlaceSpawnedRoot on later calls until the copy has joined its scene. mSpawnedRoot tells
 * these two stages apart, and mComplete ends the wait on success as well as on failure. The
 * instance folder named in Spawn is used again for the layer move and by DeleteFolderRecursive.
 * Init creates the string objects that the other methods change in place.
 */
#include "actions/SpawnSnippetAction.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <vector>

#include "actions/ActionArchive.h"
#include "actions/ActionFields.h"
#include "actions/ActionAssetLoad.h"
#include "actions/ActionMonitor.h"
#include "assets/AddressablePrefix.h"
#include "assets/AssetDatabase.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "data/GameObjectReference.h"
#include "scene/GameObject.h"
#include "scene/LayerMoveBatch.h"
#include "scene/ObjectFamily.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "scene/SnippetAsset.h"

namespace KS {

namespace {

const char* const kLayerNames[] = {"Spawn Snippet in front of Reference", "Spawn Snippet behind Reference"};
// The folder name field is shown while 'NEWF' has this value, that is, while a layer folder is
// asked for.
const int32_t kOn[] = {1};

const FieldInfo kFields[] = {
    {.id = 'SNIP', .label = "Snippet to spawn", .type = FieldType::kAssetReference},
    {.id = 'POSX', .label = "X position", .type = FieldType::kFloat},
    {.id = 'POSY', .label = "Y position", .type = FieldType::kFloat},
    {.id = 'LYTP', .label = "Layer", .type = FieldType::kStringList, .options = kLayerNames, .optionCount = 2},
    {.id = 'LREF', .label = "Layer reference object", .type = FieldType::kObjectReference},
    {.id = 'NEWF', .label = "Spawn in layer folder", .type = FieldType::kBoolean},
    ShownIf({.id = 'TARF', .label = "New layer folder name", .type = FieldType::kString}, 'NEWF', kOn),
    {.id = 'DISB', .label = "Spawn disabled", .type = FieldType::kBoolean},
};

// Follows the order of kFields, since one index serves the table and the cells.
enum Cell : size_t { kCellSnippet, kCellX, kCellY, kCellLayer, kCellReference, kCellNewFolder, kCellFolderName,
                     kCellDisabled };

// The path stored for an action without a snippet.
constexpr const char* kNoSnippet = "none";
constexpr int kMaxInstanceNumber = 10000;

// A whole number from 0 to 10000 from the C library's generator, in single
// precision as the folder names have always been made.
int InstanceNumber()
{
    int draw = std::rand();
    // Redraws above 2147483645 and the step from 0 to 1 keep the draw between 1 and 2147483645
    // where RAND_MAX is 2147483647.
    while (draw > 2147483645) {
        draw = std::rand();
    }
    if (draw == 0) {
        draw = 1;
    }
    // The factor is 2 to the power of -31. A draw of 1073741824 gives 0.5 and so 5000. The largest
    // draw, 2147483645, rounds up to 2147483648 as a float, which gives exactly 1 and so 10000;
    // that is why the upper end can be reached.
    return int(float(draw) * 4.656612873077393e-10f * float(kMaxInstanceNumber));
}

// Turns a null handle into an empty string, so a text cell does not receive a null pointer from
// here.
const char* TextOf(const Handle<StringObject>& text)
{
    return text.Valid() ? text->CString() : "";
}

} // namespace

const ActionDescription SpawnSnippetAction::sDescription(
    'ATSS', "Spawns a snippet at the given location in the scene.", kFields);

void SpawnSnippetAction::Init()
{
    const int32_t pool = GetPool();
    mSnippet.Clear();
    mSnippetPath = StringObject::CreateFromCString("", pool);
    mPositionX = ValueReference(0.0);
    mPositionY = ValueReference(0.0);
    // An action that has not run yet counts as complete; Run clears the flag.
    mComplete = true;
    mSpawnedRoot.Clear();
    mSpawnInLayerFolder = false;
    mNewFolderName = StringObject::CreateFromCString("", pool);
    mInstanceFolder = StringObject::CreateFromCString("", pool);
    mLayerReference.Init(pool);
    mLayerOrder = kInFront;
    mSpawnDisabled = false;
}

void SpawnSnippetAction::SetSnippetPath(const char* path)
{
    // Null and empty both mean no snippet. The string object is kept and its text replaced, so
    // Init must have created it.
    const bool none = path == nullptr || path[0] == '\0';
    mSnippetPath->Set(none ? "" : path);
    LookUpSnippet();
}

void SpawnSnippetAction::LookUpSnippet()
{
    // Cleared first, so an empty path or a missing database leaves no snippet from an earlier path
    // behind.
    mSnippet.Clear();
    const RootServices root(GetPool());
    if (mSnippetPath->Length() > 0 && root.Get<AssetDatabase>().Valid()) {
        mSnippet = root.Get<AssetDatabase>()->GetOrCreateAsset<SnippetAsset>(mSnippetPath->CString());
    }
}

void SpawnSnippetAction::Run()
{
    mComplete = false;
    // Forgets a copy that an interrupted run left unplaced; otherwise Update would try to place
    // that one instead of spawning a new one.
    mSpawnedRoot.Clear();
    // An addressable string is resolved anew on each run, so the same action can spawn a different
    // snippet the next time.
    if (IsAddressableString(mSnippetPath->CString())) {
        const std::string path = ActionAssetLoad::ResolvePath(*this, mSnippetPath->CString());
        const Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(GetPool());
        mSnippet = assets.Valid() ? assets->GetAsset<SnippetAsset>(path.c_str()) : Handle<SnippetAsset>();
    }
    // Without a snippet there is nothing to wait for, so the action ends at once; otherwise
    // Complete would stay false, as Update returns early too.
    if (!mSnippet.Valid()) {
        mComplete = true;
        return;
    }
    // A loaded snippet is spawned within Run itself. Placing it is still left to a later Update.
    if (mSnippet->Loaded()) {
        Update();
        return;
    }
    // Requests the load and returns; Update checks on each call whether the snippet has arrived.
    if (const Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(GetPool()); assets.Valid()) {
        assets->LoadAsset(Handle<Asset>(mSnippet.Get()), false);
    }
}

void SpawnSnippetAction::Update()
{
    if (!mSnippet.Valid()) {
        return;
    }
    if (!mSnippet->Loaded()) {
        if (ActionAssetLoad::Failed(*mSnippet)) {
            ReportWarning("** Spawn Snippet could not load the snippet '%s', so nothing was spawned.",
                          mSnippet->GetPath());
            mComplete = true;
        }
        return;
    }
    // A valid root means that the copy exists and awaits its place. The first call with a loaded
    // snippet spawns, and the following ones try to place.
    if (mSpawnedRoot.Valid()) {
        PlaceSpawnedRoot();
    } else {
        Spawn();
    }
}

// Joins the base, a space and the number: "_internal_temp_snippet" with 5000 becomes
// "_internal_temp_snippet 5000".
void SpawnSnippetAction::NameInstanceFolder(const char* base)
{
    // Put together by hand in the folder's own text: formatting through the C
    // library, or a temporary name, shows when thousands spawn in one frame.
    char number[16] = {' '};
    // Writing starts behind the space in number[0] and stops one byte short of the end, because
    // to_chars adds no terminator. The longest result, " 10000", takes 7 of the 16 bytes with its
    // terminator.
    const std::to_chars_result written = std::to_chars(number + 1, number + sizeof(number) - 1, InstanceNumber());
    *written.ptr = '\0';
    mInstanceFolder->Set(base);
    mInstanceFolder->Append(number);
}

void SpawnSnippetAction::Spawn()
{
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    if (!scene.Valid()) {
        mComplete = true;
        return;
    }
    // Picks the folder's base name: the temporary one by default, or, if a layer folder is wanted,
    // the given name. Without a given name the snippet's path serves, so a snippet "ui/box" lands
    // in a folder such as "ui/box 42".
    const char* base = kTemporaryFolder;
    if (mSpawnInLayerFolder) {
        base = mNewFolderName->Length() > 0 ? mNewFolderName->CString() : mSnippet->GetPath();
    }
    // Must come before CreateInstance, which receives the finished name.
    NameInstanceFolder(base);
    const Handle<GameObject> root = mSnippet->CreateInstance(scene, mInstanceFolder->CString());
    if (!root.Valid()) {
        mComplete = true;
        return;
    }
    const Vector2 position{float(mPositionX.Get(GetPool())), float(mPositionY.Get(GetPool()))};
    // The fields hold a world position, while the root stores a local one, hence the conversion.
    root->SetLocalPosition(root->WorldToLocalSpace(position));
    if (ActionMonitor* monitor = ActionMonitor::ForPool(GetPool())) {
        // From here on the running invocation's current object is the new copy, even though it has
        // not been placed yet.
        monitor->SetCurrentObject(root);
    }
    // Moves Update on to the placing stage.
    mSpawnedRoot = root;
    if (mSpawnDisabled) {
        root->SetEnabledFlag(false);
    }
}

void SpawnSnippetAction::PlaceSpawnedRoot()
{
    // The root has no scene until its addition has taken effect, so a missing scene usually means
    // trying again on the next Update.
    const Handle<Scene> scene = mSpawnedRoot->GetScene();
    if (!scene.Valid()) {
        // Its addition waits for the end of the frame, unless something
        // removed it first: then there is nothing left to place.
        const Handle<Scene> current = SceneManager::GetCurrentSceneOfPool(GetPool());
        // Looked up by identifier in the current scene. If it is still found, the method returns
        // with mComplete false and the wait goes on; if not, the action ends here, as it would
        // otherwise wait for a copy that will not come.
        if (!current.Valid() || !current->FindObjectByIdentifier(mSpawnedRoot->GetIdentifier()).Valid()) {
            ReportWarning("** Spawn Snippet's copy of '%s' was removed before it was placed.", mSnippet->GetPath());
            mComplete = true;
            mSpawnedRoot.Clear();
        }
        return;
    }
    // Applies when the reference is the layer folder of the action's own object. Its folder is
    // read below, so queued moves are carried out first; otherwise the new copy could be placed
    // relative to an outdated folder.
    if (mLayerReference.reference.Valid() &&
        mLayerReference.reference->GetValue() == GameObjectReference::kThisLayerFolder) {
        scene->FlushLayerMoves();  // the owner's folder may still wait on a queued move
    }
    // The root is passed to the queued move when the instance folder is just the temporary one.
    // With a layer folder asked for, a null handle goes in its place and the folder stays.
    const uint64_t referenceID = mLayerReference.Resolve(*this);
    // Queued: many spawns placed in one frame are moved in one pass, not one renumbering each.
    scene->QueueLayerMove(mInstanceFolder, mLayerReference.folderPath, referenceID, mLayerOrder == kBehind,
                          mSpawnInLayerFolder ? Handle<GameObject>() : mSpawnedRoot);
    // Complete as soon as the move is queued, not when the scene has carried it out.
    mComplete = true;
    mSpawnedRoot.Clear();
}

// Works with the folder name of the latest spawn, so after another run it no longer fits the copy
// made before.
void SpawnSnippetAction::DeleteFolderRecursive(const Handle<GameObject>& object)
{
    if (!object.Valid() || !mInstanceFolder.Valid()) {
        return;
    }
    std::vector<Handle<GameObject>> subtree;
    CollectChildrenRecursive(object, subtree);
    LayerMoveBatch::StripFolder(subtree, mInstanceFolder->CString());
}

int32_t SpawnSnippetAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    if (entry < 0) {
        return entry;
    }
    Archive& out = *archive;
    ActionArchive::WriteNumber(out, 'POSX', entry, mPositionX);
    ActionArchive::WriteNumber(out, 'POSY', entry, mPositionY);
    ActionArchive::WriteObject(out, 'LREF', entry, mLayerReference.reference);
    ActionArchive::WriteChoice(out, 'LRTP', entry, mLayerReference.kind);
    ActionArchive::WriteChoice(out, 'LYTP', entry, mLayerOrder);
    ActionArchive::WriteFlag(out, 'NEWF', entry, mSpawnInLayerFolder);
    ActionArchive::WriteFlag(out, 'DISB', entry, mSpawnDisabled);
    mLayerReference.WritePath(out, 'LRPT', entry);
    // A missing string object is stored as "none" and an empty path as empty text; Deserialize
    // takes both to mean no snippet.
    ActionArchive::WriteText(out, 'SNPH', entry, mSnippetPath.Valid() ? mSnippetPath->CString() : kNoSnippet);
    if (mNewFolderName->Length() > 0) {
        ActionArchive::WriteText(out, 'TARF', entry, mNewFolderName->CString());
    }
    return entry;
}

void SpawnSnippetAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const Archive& in = *archive;
    ActionArchive::ReadNumber(in, 'POSX', entry, GetPool(), mPositionX);
    ActionArchive::ReadNumber(in, 'POSY', entry, GetPool(), mPositionY);
    ReadChildObjectReference(in, 'LREF', entry, mLayerReference.reference);
    mLayerReference.kind = ActionArchive::ReadChoice(in, 'LRTP', entry, LayerReference::kObject);
    mLayerOrder = ActionArchive::ReadChoice(in, 'LYTP', entry, kInFront);
    mLayerReference.ReadPath(in, 'LRPT', entry, GetPool());
    std::string text;
    // Goes through SetSnippetPath so that the asset is looked up along with the path. A missing,
    // empty or "none" text leaves the present path and snippet alone.
    if (ActionArchive::ReadText(in, 'SNPH', entry, text) && !text.empty() && text != kNoSnippet) {
        SetSnippetPath(text.c_str());
    }
    mSpawnInLayerFolder = ActionArchive::ReadFlag(in, 'NEWF', entry, false);
    // Serialize leaves out an empty folder name, so an entry without one keeps the name already
    // held.
    if (ActionArchive::ReadText(in, 'TARF', entry, text)) {
        mNewFolderName->Set(text);
    }
    mSpawnDisabled = ActionArchive::ReadFlag(in, 'DISB', entry, false);
}

Handle<StringObject> SpawnSnippetAction::GetSummary()
{
    return FormatSummary("Spawn %s", mSnippetPath.Valid() ? mSnippetPath->CString() : "????");
}

FieldInstance* SpawnSnippetAction::GetInfo(bool copy)
{
    FieldInstance* cells = Action::GetInfo(copy);
    // The base class may return no cells. The picker kind is set here because the kFields entry
    // for this cell does not carry it.
    if (cells != nullptr) {
        cells[kCellReference].pickerKind = LayerReference::kPickerWithFolder;
    }
    return cells;
}

void SpawnSnippetAction::FillFields(FieldInstance* cells)
{
    cells[kCellSnippet].value.text = TextOf(mSnippetPath);
    mPositionX.InitFieldInstance(cells[kCellX], kFields[kCellX]);
    mPositionY.InitFieldInstance(cells[kCellY], kFields[kCellY]);
    cells[kCellLayer].value.intValue = mLayerOrder;
    mLayerReference.Fill(cells[kCellReference], GetPool());
    cells[kCellNewFolder].value.boolValue = mSpawnInLayerFolder ? 1 : 0;
    cells[kCellFolderName].value.text = TextOf(mNewFolderName);
    cells[kCellDisabled].value.boolValue = mSpawnDisabled ? 1 : 0;
}

void SpawnSnippetAction::ApplyFields(const FieldInstance* cells)
{
    mPositionX.UpdateByFieldInstance(cells[kCellX], kFields[kCellX], GetPool());
    mPositionY.UpdateByFieldInstance(cells[kCellY], kFields[kCellY], GetPool());
    // A null or empty cell removes the snippet; any other text is looked up right away.
    SetSnippetPath(cells[kCellSnippet].value.text);
    mLayerReference.Apply(cells[kCellReference]);
    mLayerOrder = cells[kCellLayer].value.intValue;
    mSpawnInLayerFolder = cells[kCellNewFolder].value.boolValue != 0;
    const char* folder = cells[kCellFolderName].value.text;
    // Unlike the snippet path, an empty folder name is not taken over: the previous name stays.
    if (folder != nullptr && folder[0] != '\0') {
        mNewFolderName->Set(folder);
    }
    mSpawnDisabled = cells[kCellDisabled].value.boolValue != 0;
}

} // namespace KS
