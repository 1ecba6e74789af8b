/*
 * Merges the entries of records already read into one run and hands that run back to the archive
 * when it breaks off or grows long. Read extends or closes the run, ReadOnce checks what a record
 * holds, and LetRunGo releases it, the last time from the destructor, so the archive must outlive
 * this object.
 */
#include "scene/ObjectRecordRelease.h"

#include "core/Archive.h"
#include "scene/GameObjectFileRecord.h"
#include "scene/SceneFile.h"
#include "scene/Snapshot.h"

namespace KS {

namespace {

// The types a scene reads by type, at any depth, after its objects.
bool ReadAfterTheObjects(int32_t type)
{
    return type == GameObjectFileRecord::kObjectTag || type == SceneFile::kEmptyFolderTag ||
           type == SceneFile::kChannelTag || type == SceneFile::kChannelObjectTag || type == Snapshot::kSnapshotTag ||
           type == SceneFile::kSnapshotImageTag;
}

} // namespace

ObjectRecordRelease::ObjectRecordRelease(Archive& archive) : mArchive(archive), mAllowed(archive.MayLetGo()) {}

ObjectRecordRelease::~ObjectRecordRelease()
{
    LetRunGo();
}

void ObjectRecordRelease::Read(int32_t entry)
{
    if (!mAllowed) {
        return;
    }
    const int32_t end = mArchive.GetDescendantsEnd(entry);
    // The record itself is an object's: only what it holds is checked.
    if (end < 0 || !ReadOnce(entry + 1, end)) {
        LetRunGo();
        return;
    }
    // A record joins the run only where the run ends: with [10, 20) open, entry 20 extends it,
    // while entry 25 starts a new one.
    if (entry != mEnd || mEnd - mBegin >= kRunEntries) {
        LetRunGo();
        mBegin = entry;
    }
    mEnd = end;
}

bool ObjectRecordRelease::ReadOnce(int32_t begin, int32_t end) const
{
    for (int32_t i = begin; i < end; ++i) {
        if (ReadAfterTheObjects(mArchive.GetType(i))) {
            return false;
        }
    }
    return true;
}

void ObjectRecordRelease::LetRunGo()
{
    if (mEnd > mBegin) {
        mArchive.LetGo(mBegin, mEnd);
        mArchive.LetIndexGo(mBegin, mEnd);
    }
    mBegin = mEnd;
}

} // namespace KS
