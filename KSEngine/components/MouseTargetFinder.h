#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/Region.h"
#include "core/Vector2.h"

namespace KS {

class GameObject;
class InputManager;
class Scene;

// Picks the object under the mouse for clicks, drags and hovers: of the
// enabled objects whose world bounds hold the point and that carry a
// clickable, draggable or button, the top-most (higher effective layer
// first, the scene's order among equals) that the exclusive mouse receivers
// let through. It is the first pick that Scene::FindObjectsByPoint and
// FindFirstClickable make together, but it walks only the objects the
// scene's click, drag and button processors serve, keeps the best hit
// instead of sorting, and tests most objects against a box it keeps in a
// flat array, so a frame costs one pass over those objects.
// One per processor; main thread only.
class MouseTargetFinder {
public:
    // Null when nothing qualifies. Without an input manager no receivers restrict the pick.
    Handle<GameObject> Find(const Scene& scene, const Vector2& point, const InputManager* input);

private:
    // The world shape of one processor entry's object, made again whenever
    // the entry names another object, its world transform or pivot differs,
    // or its bounds were set since (by change frame, which SetBounds always stamps).
    struct Record {
        uint64_t uniqueID = 0;  // of the entry's object when made; 0 never matches a live object
        int32_t builtFrame = 0;
        Vector2 position;  // world
        float rotation = 0.0f;
        Vector2 scale;
        Vector2 pivotOffset;
        Vector2 boxMin;  // around the world bounds
        Vector2 boxMax;
    };
    // The records and world bounds of the entries of one processor type, by entry index.
    struct TypeCache {
        std::vector<Record> records;
        std::vector<Region> bounds;
    };

    // Whether the record still describes the object; rebuilds it when not.
    static void Refresh(const GameObject& object, uint64_t uniqueID, int32_t frame, Record& record, Region& bounds);
    // The best hit so far among the objects of one processor type.
    void Consider(const Scene& scene, size_t typeIndex, int32_t frame, const Vector2& point, const InputManager* input,
                  GameObject*& best, int64_t& bestLayer);

    static constexpr size_t kTypeCount = 3;
    TypeCache mCaches[kTypeCount];
};

} // namespace KS
