#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/Region.h"
#include "core/StringObject.h"
#include "data/ValueReference.h"
#include "scene/GameComponent.h"
#include "scene/ObjectInfo.h"

namespace KS {

class GameObject;
class ListDatabase;
class VariableDatabase;

// What a game object keeps that no frame reads of an object it draws or
// moves: identity, names, the value references behind the transform, the
// bounds, the child and component lists, variables and lists. The object
// owns one, made with it and never moved, so references into it stay good;
// the object itself keeps only the two lines a frame reads, so objects
// made one after another lie 128 bytes apart.
struct GameObjectDetails {
    // Constants 0, 0, 0, 1, 1 after Init; the object copies constant values
    // into its transform line and reads them here only when bound or handed out.
    ValueReference transform[ObjectInfo::kTransformCount];
    Region bounds;
    uint64_t boundsRevision = 0;
    Handle<StringObject> name;
    Handle<StringObject> layerPath;  // '/'-separated layer folders
    uint64_t identifier = 0;
    uint64_t parentIdentifier = 0;  // 0 for a root
    std::vector<Handle<GameObject>> children;
    std::vector<Handle<GameComponent>> components;
    int32_t iconComponentKind = 0;  // GameObjectRecord::ComponentIconKind of the first deciding component; 0 none
    uint64_t sceneIdentifier = 0;  // kNullObjectID while in no scene
    int32_t recordRow = -1;        // its row in the scene's record buffer; -1 for none
    Handle<VariableDatabase> variables;
    Handle<ListDatabase> lists;  // null until GetLists
    int32_t childIndex = 0;      // the saved place among the parent's children; -1 after Init
    uint8_t locked = 0;
};

} // namespace KS
