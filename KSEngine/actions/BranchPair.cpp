/*
 * Creates, stores and stops the two branches of a check as a unit. Position alone tells them apart
 * in an archive, so the passed branch must be written and read before the failed one. Create has
 * to come before writing or reading, which use both handles unchecked.
 */
#include "actions/BranchPair.h"

#include "actions/ActionSequence.h"
#include "actions/NestedSequence.h"
#include "core/Archive.h"

namespace KS {

void BranchPair::Create(int32_t pool)
{
    passed = NestedSequence::Create(pool);
    failed = NestedSequence::Create(pool);
}

void BranchPair::Clear()
{
    passed.Clear();
    failed.Clear();
}

void BranchPair::Write(const Handle<Archive>& archive, int32_t entry, bool exportFlag) const
{
    // Without an archive or a marker nothing is written for either branch.
    const int32_t marker = archive.Valid() ? archive->AddMarker(kMarkerTag, entry) : -1;
    if (marker < 0) {
        return;
    }
    passed->Serialize(archive, marker, exportFlag);
    failed->Serialize(archive, marker, exportFlag);
}

void BranchPair::Read(const Handle<Archive>& archive, int32_t entry) const
{
    ReadChildren(archive, archive.Valid() ? archive->FindChildIDByType(kMarkerTag, entry) : -1);
}

void BranchPair::ReadChildren(const Handle<Archive>& archive, int32_t parent) const
{
    // The reader empties a sequence first, so one the entry does not provide is left empty.
    const int32_t count = archive.Valid() && parent >= 0 ? archive->GetChildCount(parent) : 0;
    // With a single child, passed reads it and failed gets -1, which empties it.
    passed->Deserialize(archive, count > 0 ? archive->GetChildID(parent, 0) : -1);
    failed->Deserialize(archive, count > 1 ? archive->GetChildID(parent, 1) : -1);
}

void BranchPair::Stop() const
{
    NestedSequence::Stop(passed);
    NestedSequence::Stop(failed);
}

bool BranchPair::BothIdle() const
{
    return NestedSequence::IsIdle(passed) && NestedSequence::IsIdle(failed);
}

} // namespace KS
