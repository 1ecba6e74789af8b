/*
 * Names a layer either by a monitored object reference or by a folder path, with kind telling
 * which one is in use. Fill and Apply exchange it with a field cell, Resolve turns it into an
 * object ID or a refreshed path, and WritePath and ReadPath store the path half. An ID of 0 from
 * Resolve leaves folderPath to name the layer, which is what Names checks.
 */
#include "actions/LayerReference.h"

#include <string>

#include "actions/Action.h"
#include "actions/ActionArchive.h"
#include "core/Archive.h"
#include "core/EngineUtilities.h"
#include "core/StringObject.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"

namespace KS {

void LayerReference::Init(int32_t pool)
{
    reference = GameObjectReference::CreateMonitoredReference(0, pool);
    folderPath = StringObject::CreateFromCString("", pool);
    kind = kObject;
}

void LayerReference::Fill(FieldInstance& cell, int32_t pool) const
{
    // Tells Apply which member of value to read.
    cell.nameFlag = uint32_t(kind);
    if (kind == kFolderPath) {
        cell.value.text = folderPath.Valid() ? folderPath->CString() : "";
    } else {
        cell.value.objectID = GetObjectIDFromReference(reference, pool);
    }
}

void LayerReference::Apply(const FieldInstance& cell)
{
    if (cell.modified == 0) {
        return;
    }
    kind = int32_t(cell.nameFlag);
    if (kind == kFolderPath) {
        if (cell.value.text != nullptr) {
            if (folderPath.Valid()) {
                folderPath->Set(cell.value.text);
            }
            // Setting one form empties the other, so an old object does not linger beside a new
            // path.
            SetGameObjectReferenceFromObjectID(reference, 0);
        }
        return;
    }
    SetGameObjectReferenceFromObjectID(reference, cell.value.objectID);
    if (folderPath.Valid()) {
        folderPath->Set("");
    }
}

// A reference that leads to a folder path "A/B" stores that text and returns 0; Names(0) is then
// true because of the path.
uint64_t LayerReference::Resolve(const Action& action)
{
    if (const char* path = action.ResolveIndirectFolderPath(reference)) {
        // Copied first: the owner's string is not ours to hold on to.
        const std::string copy(path);
        if (folderPath.Valid()) {
            folderPath->Set(copy.c_str());
        }
        return 0;
    }
    const Handle<GameObject> object = action.ResolveGameObjectReference(reference);
    return object.Valid() ? object.GetUniqueID() : 0;
}

bool LayerReference::Names(uint64_t objectID) const
{
    return objectID != 0 || (folderPath.Valid() && folderPath->Length() > 0);
}

const char* LayerReference::SummaryText(const Action& action) const
{
    if (kind == kFolderPath) {
        return folderPath.Valid() ? folderPath->CString() : "????";
    }
    if (const char* path = action.ResolveIndirectFolderPath(reference)) {
        return path;
    }
    return Action::GetGameObjectReferenceName(reference);
}

void LayerReference::WritePath(Archive& archive, int32_t tag, int32_t entry) const
{
    // An empty path gets no child, and ReadPath then keeps the path it has.
    if (folderPath.Valid() && folderPath->Length() > 0) {
        ActionArchive::WriteText(archive, tag, entry, folderPath->CString());
    }
}

void LayerReference::ReadPath(const Archive& archive, int32_t tag, int32_t entry, int32_t pool)
{
    std::string text;
    if (!ActionArchive::ReadText(archive, tag, entry, text)) {
        return;
    }
    // Text that is nothing but the prefix counts as no path. The kind is not changed here.
    const char* shown = SkipLayerFolderIconPrefix(text.c_str());
    if (shown == nullptr || shown[0] == '\0') {
        return;
    }
    if (folderPath.Valid()) {
        folderPath->Set(shown);
    } else {
        folderPath = StringObject::CreateFromCString(shown, pool);
    }
}

} // namespace KS
