/*
 * Pairs a decoded archive with a map from object identifier to record position, which Build
 * refills from scratch and FindRecord searches.
 */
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
    // Listed once: asking for the i-th record each time would scan from the start.
    const std::vector<int32_t> records = archive->GetIDs(GameObject::kTypeIdentifier);
    for (size_t i = 0; i < records.size(); ++i) {
        const uint64_t identifier = GameObject::DeserializePersistentID(archive, records[i]);
        if (identifier != 0) {
            // Skipped records still count towards the position: identifiers 5, 0, 9 give 5 -> 0
            // and 9 -> 2. A repeated identifier keeps its last record.
            mRecordByIdentifier[identifier] = int32_t(i);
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
