#include "scene/SnippetContent.h"

#include "core/Archive.h"
#include "scene/GameObject.h"

namespace KS {

void SnippetContent::Build(const Handle<Archive>& archive)
{
    mArchive = archive;
    mRecordByIdentifier.clear();
    if (!archive.Valid()) {
        return;
    }
    const int32_t count = archive->GetCount(GameObject::kTypeIdentifier);
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t identifier =
            GameObject::DeserializePersistentID(archive, archive->GetID(GameObject::kTypeIdentifier, i));
        if (identifier != 0) {
            mRecordByIdentifier[identifier] = i;
        }
    }
}

int32_t SnippetContent::FindRecord(uint64_t identifier) const
{
    auto found = mRecordByIdentifier.find(identifier);
    return found != mRecordByIdentifier.end() ? found->second : -1;
}

void SnippetContent::Shutdown()
{
    mArchive.Clear();
    mRecordByIdentifier.clear();
}

} // namespace KS
