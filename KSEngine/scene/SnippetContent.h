#pragma once

#include <cstdint>
#include <map>

#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

class Archive;

// One decoded snippet: the archive and the position of each object's record
// in it. Never changed once built, so a reader holding it sees an archive and
// an index that belong together while a worker publishes the next decode.
class SnippetContent : public Object {
public:
    // Indexes every 'GOBJ' record with an identifier; an invalid archive gives
    // an empty index.
    void Build(const Handle<Archive>& archive);

    const Handle<Archive>& GetArchive() const { return mArchive; }
    // The record position among all 'GOBJ' records, -1 when the identifier is not indexed.
    int32_t FindRecord(uint64_t identifier) const;

    void Shutdown() override;

private:
    Handle<Archive> mArchive;
    std::map<uint64_t, int32_t> mRecordByIdentifier;  // records without an identifier are left out
};

} // namespace KS
