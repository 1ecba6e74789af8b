/*
 * Replaces the still image or flipbook a target object shows with the asset its path names. A
 * fixed path is turned into an asset when the settings are read or edited, an addressable one at
 * each run. Run applies an asset that is already loaded straight away; otherwise it asks the
 * database for the load, and Update polls until that has succeeded or failed. Both rely on Settle
 * to say when there is nothing left to wait for. Init has to come before the settings are read or
 * applied, because they write into the path string it creates.
 */
#include "actions/ReplaceImageAction.h"

#include <strings.h>

#include <string>

#include "actions/ActionArchive.h"
#include "assets/AddressablePrefix.h"
#include "assets/AssetDatabase.h"
#include "assets/FileType.h"
#include "assets/FlipbookAsset.h"
#include "assets/ImageAsset.h"
#include "assets/LoadImageAsset.h"
#include "components/ComponentArchive.h"
#include "components/FlipbookComponent.h"
#include "components/RenderImageComponent.h"
#include "core/Archive.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "data/AddressableString.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

// Must keep the order of kFields: FillFields and ApplyFields find their cells by these numbers.
enum Cell : int32_t { kCellWait, kCellTarget, kCellPath, kCellPreload, kCellCount };

constexpr FieldInfo kFields[kCellCount] = {
    {.id = 'WAIT', .label = nullptr, .type = FieldType::kBoolean},
    {.id = 'OBJP', .label = "Target image", .type = FieldType::kObjectReference},
    {.id = 'IMGA', .label = "Replacement image file", .type = FieldType::kAssetReference},
    {.id = 'PREL', .label = "Preload", .type = FieldType::kBoolean},
};

// Written when the path string is missing; Deserialize takes it as having no path.
constexpr const char* kNoPath = "none";

bool IsFlipbookPath(const StringObject& path)
{
    return ReplaceImageAction::GetAssetType(path.GetFilenameExtension());
}

} // namespace

const ActionDescription ReplaceImageAction::sDescription('ATRI', "Replaces an image with another image file.",
                                                         kFields);

void ReplaceImageAction::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mImage.Clear();
    mFlipbook.Clear();
    mPath = StringObject::CreateFromCString("", GetPool());
    mPreload = false;
    mWait = false;
    mLoading = false;
}

void ReplaceImageAction::Shutdown()
{
    mTarget.Clear();
    mImage.Clear();
    mFlipbook.Clear();
    mPath.Clear();
    Action::Shutdown();
}

// Compares the bare extension without its dot: "FLIP" matches, "png" and null do not.
bool ReplaceImageAction::GetAssetType(const char* extension)
{
    return extension != nullptr && strcasecmp(extension, "flip") == 0;
}

// TakeAssetOfPath and the addressable branch of Run clear both members before filling one, so the
// order of the checks does not hide a newer flipbook behind an older image.
Handle<Asset> ReplaceImageAction::GetAsset() const
{
    if (mImage.Valid()) {
        return Handle<Asset>(mImage.Get());
    }
    return mFlipbook.Valid() ? Handle<Asset>(mFlipbook.Get()) : Handle<Asset>();
}

void ReplaceImageAction::TakeAssetOfPath(bool load)
{
    // Only the path's own asset: one of the other kind left over from an
    // earlier path would be swapped in instead.
    mImage.Clear();
    mFlipbook.Clear();
    const int32_t pool = GetPool();
    const char* path = mPath->CString();
    // An addressable path names its file only when the action runs.
    if (path[0] == '\0' || IsAddressableString(path)) {
        return;
    }
    // Without a database a flipbook path leaves both members empty, and Run then has nothing to
    // apply and stays complete.
    const Handle<AssetDatabase> database = RootServices::Of<AssetDatabase>(pool);
    if (IsFlipbookPath(*mPath)) {
        if (database.Valid()) {
            mFlipbook = load ? database->LoadAsset<FlipbookAsset>(path, false)
                             : database->GetOrCreateAsset<FlipbookAsset>(path);
        }
        return;
    }
    if (load) {
        mImage = LoadImageAsset(path, false, pool);
        return;
    }
    // A file of another kind (a sound, a scene) is no image to show.
    const Handle<Asset> asset = GetOrCreateAssetByType(path, GetFileType(mPath->GetFilenameExtension()), pool);
    // The cast gives null for an asset of another class, so mImage stays empty instead of holding
    // something the image component cannot show.
    auto* image = asset.Valid() ? dynamic_cast<ImageAsset*>(asset.Get()) : nullptr;
    mImage = image != nullptr ? Handle<ImageAsset>(image) : Handle<ImageAsset>();
}

void ReplaceImageAction::Run()
{
    // Dropped before anything else, so that each early return below leaves the action complete.
    mLoading = false;
    const int32_t pool = GetPool();
    const Handle<AssetDatabase> database = RootServices::Of<AssetDatabase>(pool);
    // Resolved anew each time, so one action can show different files as its text resolves
    // differently. Both members are emptied before the lookup: if resolving fails, the run changes
    // nothing rather than swapping in the file of an earlier run.
    if (IsAddressableString(mPath->CString())) {
        const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(pool);
        const Handle<GameObject> owner =
            scene.Valid() ? scene->FindObjectByIdentifier(GetOwnerObjectID()) : Handle<GameObject>();
        const Handle<StringObject> resolved = ResolveAddressableString(mPath->CString(), owner, pool, nullptr);
        mImage.Clear();
        mFlipbook.Clear();
        if (resolved.Valid() && database.Valid()) {
            if (IsFlipbookPath(*resolved)) {
                mFlipbook = database->GetAsset<FlipbookAsset>(resolved->CString());
            } else {
                mImage = database->GetAsset<ImageAsset>(resolved->CString());
            }
        }
    }
    const Handle<Asset> asset = GetAsset();
    // Settle returning true means the swap or the warning has already happened in this call, so no
    // wait begins.
    if (!asset.Valid() || Settle(*asset)) {
        return;
    }
    // The wait begins only where a load was really requested. Without a database Update would poll
    // an asset that nobody loads, and a waiting sequence would stand still.
    if (database.Valid()) {
        database->LoadAsset(asset, false);
        mLoading = true;
    }
}

// Polls the load begun by Run. An asset that has vanished in the meantime also ends the wait,
// since no later update could settle it.
void ReplaceImageAction::Update()
{
    const Handle<Asset> asset = GetAsset();
    if (mLoading && (!asset.Valid() || Settle(*asset))) {
        mLoading = false;
    }
}

bool ReplaceImageAction::Settle(const Asset& asset)
{
    // A failed image counts as loaded, showing a placeholder: the failure is looked at first.
    if (asset.IsLoadFailed() && !asset.IsLoadPending()) {
        ReportWarning("** Replace Image could not load '%s', so '%s' keeps its image.", asset.GetPath(),
                      GetGameObjectReferenceName(mTarget));
        return true;
    }
    if (asset.Loaded()) {
        ApplyReplacementImage();
        return true;
    }
    return false;
}

void ReplaceImageAction::ApplyReplacementImage()
{
    // The target is looked up at the moment of the swap, so one that disappeared during the load
    // is simply skipped. The same holds for a target without a component of the matching kind.
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (!target.Valid()) {
        return;
    }
    if (mImage.Valid()) {
        if (const Handle<RenderImageComponent> image = target->GetComponent<RenderImageComponent>(); image.Valid()) {
            image->SetImage(mImage);
        }
    } else if (mFlipbook.Valid()) {
        if (const Handle<FlipbookComponent> flipbook = target->GetComponent<FlipbookComponent>(); flipbook.Valid()) {
            flipbook->SetAsset(mFlipbook);
        }
    }
}

int32_t ReplaceImageAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    // A negative entry means none was added, so there is nothing to hang the children on.
    if (entry >= 0) {
        AddChildFlag(*archive, 'WAIT', entry, mWait);
        AddChildFlag(*archive, 'PREL', entry, mPreload);
        ActionArchive::WriteObject(*archive, 'OBJP', entry, mTarget);
        ActionArchive::WriteText(*archive, 'IMGA', entry, mPath.Valid() ? mPath->CString() : kNoPath);
    }
    return entry;
}

void ReplaceImageAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const Archive& a = *archive;
    // The preload flag has to be read before the path, because it decides below whether taking the
    // asset also starts its load.
    mWait = ReadChildFlag(a, 'WAIT', entry, false);
    mPreload = ReadChildFlag(a, 'PREL', entry, false);
    ReadChildObjectReference(a, 'OBJP', entry, mTarget);
    mPath->Set("");
    std::string path;
    if (ActionArchive::ReadText(a, 'IMGA', entry, path) && path != kNoPath) {
        mPath->Set(path.c_str());
        TakeAssetOfPath(mPreload);
    }
}

Handle<StringObject> ReplaceImageAction::GetSummary()
{
    return FormatSummary("Replace %s's image with '%s'", GetGameObjectReferenceName(mTarget),
                         mPath.Valid() ? mPath->CString() : "????");
}

void ReplaceImageAction::FillFields(FieldInstance* cells)
{
    cells[kCellWait].value.boolValue = mWait ? 1 : 0;
    cells[kCellTarget].value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    cells[kCellPath].value.text = mPath.Valid() ? mPath->CString() : nullptr;
    cells[kCellPreload].value.boolValue = mPreload ? 1 : 0;
}

void ReplaceImageAction::ApplyFields(const FieldInstance* cells)
{
    mWait = cells[kCellWait].value.boolValue != 0;
    SetGameObjectReferenceFromObjectID(mTarget, cells[kCellTarget].value.objectID);
    // A null text counts as an empty path, which clears both asset members in the next step.
    const char* path = cells[kCellPath].value.text;
    mPath->Set(path != nullptr ? path : "");
    // An edit only takes the asset without starting its load, whatever the preload flag says; Run
    // requests the load if it is still needed.
    TakeAssetOfPath(false);
    mPreload = cells[kCellPreload].value.boolValue != 0;
}

} // namespace KS
