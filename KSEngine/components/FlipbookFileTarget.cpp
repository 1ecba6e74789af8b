/*
 * Decides whether a flipbook may be written to a file name derived from its inputs, and moves the
 * asset there when it may. The checks run from cheap to costly: the spelling of the name, the
 * database's path check, then a look inside a file that already exists. Only when all three pass
 * is the asset renamed and saved, so a refusal leaves the asset's name alone.
 */
#include "components/FlipbookFileTarget.h"

#include "assets/AssetDatabase.h"
#include "assets/FlipbookAsset.h"
#include "core/Archive.h"
#include "core/ByteBuffer.h"
#include "core/ObjectTracker.h"
#include "core/StorageInterface.h"

namespace KS {

namespace {

constexpr const char kExtension[] = ".flip";
constexpr int32_t kFlipbookWidthTag = 'WIDH';  // every flipbook file has it at its root

bool EndsWithExtension(const std::string& name)
{
    // The terminating zero is not counted, so the length is 5. "a.flip" passes; "art/.flip" fails
    // because a slash stands right before the extension, leaving no base name.
    const size_t length = sizeof(kExtension) - 1;
    return name.size() > length && name.compare(name.size() - length, length, kExtension) == 0 &&
           name[name.size() - length - 1] != '/';
}

bool HoldsFlipbook(AssetDatabase& database, const std::string& absolute)
{
    Handle<StorageInterface> storage = database.GetStorage();
    if (!storage.Valid() || !storage->Exists(absolute.c_str())) {
        return true;  // nothing there to overwrite
    }
    ByteBuffer bytes;
    // A file that cannot be read counts as foreign, so it is kept.
    if (!storage->Load(absolute.c_str(), bytes)) {
        return false;
    }
    Handle<Archive> archive(ObjectTracker::GetInstance()->CreateObject<Archive>(database.GetPool()));
    return archive->DecodeBuffer(std::move(bytes)) && archive->FindChildIDByType(kFlipbookWidthTag, -1) >= 0;
}

} // namespace

bool PermitFlipbookTarget(AssetDatabase& database, const std::string& name)
{
    // The engine's own folder is readable by game data but never written by it.
    if (!EndsWithExtension(name) || AssetDatabase::IsInternalPath(name.c_str())) {
        database.ReportToDesigner("** A flipbook could not be given the file name \"" + name +
                                  "\"; it was kept in memory only.");
        return false;
    }
    const std::string absolute = database.ConvertToAbsolutePath(name.c_str());
    if (!database.PermitPath(absolute, name.c_str())) {
        return false;  // reported by the database
    }
    if (!HoldsFlipbook(database, absolute)) {
        database.ReportToDesigner("** A flipbook was not written to \"" + name +
                                  "\": that file is not a flipbook and was left as it was.");
        return false;
    }
    return true;
}

bool MoveFlipbookToFile(AssetDatabase& database, const Handle<FlipbookAsset>& asset, const std::string& name)
{
    if (!asset.Valid() || !PermitFlipbookTarget(database, name)) {
        return false;
    }
    const Handle<Asset> moved(asset.Get());
    // The name must change first, since saving takes only the asset and no path.
    database.RenameAsset(moved, name.c_str());
    return database.SaveAsset(moved);
}

} // namespace KS
