#pragma once

#include "core/Object.h"
#include "data/VariableSource.h"

namespace KS {

// The lists of one owner (project, scene, game object, network session).
// So far only the tag saying which owner the lists belong to.
class ListDatabase : public Object {
public:
    VariableSource GetSourceTag() const { return mSourceTag; }
    void SetSourceTag(VariableSource source) { mSourceTag = source; }

private:
    VariableSource mSourceTag = VariableSource::Scene;  // written by the owner after creation
};

} // namespace KS
