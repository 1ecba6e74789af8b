#pragma once

#include <cstdint>

namespace KS {

// One row of the editor's layer and object panes: a saved object or an empty
// layer folder. The scene fills a buffer of these on each list call; the
// strings point into the objects' and folders' own strings and stay valid
// until those change or the next list call.
struct GameObjectRecord {
    // What the panes draw in front of an object's name.
    enum IconKind : int32_t {
        kIconPlain = 1,
        kIconImage = 2,
        kIconRegion = 3,
        kIconFlipbook = 4,
        kIconText = 5,
        kIconEvent = 6,
        kIconSound = 7,
        kIconInteractive = 8,  // clickable or draggable
    };

    // The icon a component of this type gives its object when it is the
    // first such component: kIconEvent for an event receiver (a region when
    // the object has bounds), 0 for a type that decides nothing.
    static constexpr int32_t ComponentIconKind(int32_t type)
    {
        switch (type) {
        case 'CLIK':
        case 'DRAG': return kIconInteractive;
        case 'EVNT': return kIconEvent;
        case 'FLIP': return kIconFlipbook;
        case 'RDIM': return kIconImage;
        case 'SNDC': return kIconSound;
        case 'TEXT': return kIconText;
        default: return 0;
        }
    }

    const char* name = nullptr;       // an empty folder's full path; null for an object without a name
    const char* layerPath = nullptr;  // '/'-separated folders; null for an object without a path
    uint64_t uniqueID = 0;            // all bits set for an empty folder
    int32_t layer = 0;
    uint8_t enabled = 0;              // the object's own flag; 1 for a folder
    uint64_t parentID = 0;            // parent's unique id, 0 for a root object, all bits set for a folder
    int32_t iconKind = 0;             // IconKind; 0 for a folder
    uint8_t locked = 0;               // 0 for a folder
    uint64_t persistentIdentifier = 0;  // 0 for a folder
};

} // namespace KS
