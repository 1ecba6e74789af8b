#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "scene/GameObjectFinder.h"

namespace KS {

// Finds objects among a list, such as the objects just read from one archive.
// The list must outlive the finder. A linear scan.
class GameObjectListFinder : public GameObjectFinder {
public:
    explicit GameObjectListFinder(const std::vector<Handle<GameObject>>& objects) : mObjects(objects) {}

    Handle<GameObject> FindByIdentifier(uint64_t identifier) const override;

private:
    const std::vector<Handle<GameObject>>& mObjects;
};

} // namespace KS
