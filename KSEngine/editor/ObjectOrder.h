#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Handle.h"

namespace KS {

class Editor;
class GameObject;
class Scene;

// Bring Forward, Send Backward, Bring to Front and Send to Back of the
// selected objects among the items of their own folder, where each
// sub-folder is one item; the scene's layer move does the renumbering.
class ObjectOrder {
public:
    enum Change : int32_t { kBringForward = 0, kSendBackward = 1, kBringToFront = 2, kSendToBack = 3 };

    // One item of a folder level: an object, or a sub-folder (null object).
    struct Sibling {
        Handle<GameObject> object;
        std::string folderPath;  // the sub-folder's full path; empty for an object
        int32_t layer = 0;       // a folder's is the highest inside it
    };

    // One step named for the change when anything moved; other values do nothing.
    static void ChangeSelectedObjectsOrder(Editor& editor, int32_t change);
    // The items of the folder level, lowest layer first.
    static void FindOrderSiblings(const Handle<Scene>& scene, const std::string& layerPath,
                                  std::vector<Sibling>& siblings);
    // Adds, or raises, the item of the sub-folder directly below prefix that holds path.
    static void AddOrderSiblingFolder(const std::string& path, const std::string& prefix, int32_t layer,
                                      std::vector<Sibling>& siblings);
    static bool OrderSiblingSort(const Sibling& a, const Sibling& b) { return a.layer < b.layer; }
};

} // namespace KS
