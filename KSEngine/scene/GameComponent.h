#pragma once

#include <cstdint>

#include "core/DescribableObject.h"
#include "core/Handle.h"

namespace KS {

class Archive;

// Base of every scene component: data, reflection and serialisation only. A
// component knows neither its object nor its scene; the processors that serve
// it keep that link. Its four-character type identifier keys its factory and
// the processors of its type.
//
// The reflection slots come from DescribableObject: GetInfo and UpdateInfo
// work from Describe's table (null and ignored for a type without fields).
class GameComponent : public DescribableObject {
public:
    virtual int32_t GetTypeIdentifier() const = 0;

    // Adds one entry under parent, typed with the type identifier and holding
    // it as 4 bytes, and returns its index (-1 for an invalid archive).
    // Overrides add children under it or write an entry of their own; they may
    // write nothing for export.
    virtual int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag);

    // Reads the state from the entry and its children. A type that writes no
    // state keeps its Init defaults.
    virtual void Deserialize(const Handle<Archive>& archive, int32_t entry);

protected:
    // The entry Serialize adds, but with a one-byte 0 payload: the form of
    // component types whose fields all live in child entries.
    int32_t AddMarkerEntry(const Handle<Archive>& archive, int32_t parent) const;

private:
    // False, with an error line, for an invalid archive.
    bool CanWriteTo(const Handle<Archive>& archive) const;
};

} // namespace KS
