#ifndef KESTRINE_OBJECT_LIST_COMMANDS_H
#define KESTRINE_OBJECT_LIST_COMMANDS_H

/*
 * The current scene as one flat list of records, for the objects and layers
 * panes. Plain C; the conventions are CommandConventions.h's.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One saved object, or an empty objects-list folder. */
typedef struct GameObjectRecord {
    const char* name;      /* the object's name, null for none; a folder's path */
    const char* layerPath; /* '/'-separated folders, null for none; a folder's path */
    uint64_t id;           /* unique id; all ones for a folder */
    int32_t layer;
    uint8_t enabled;       /* the object's own flag; 1 for a folder */
    uint64_t parentId;     /* 0 for a root object; all ones for a folder */
    int32_t kind;          /* icon: 1 plain, 2 image, 3 region, 4 flipbook, 5 text, 6 event, 7 sound,
                              8 clickable or draggable; 0 for a folder */
    uint8_t locked;        /* 0 for a folder */
    uint64_t persistentId; /* 0 for a folder */
} GameObjectRecord;

/* The scene's saved objects in creation order. *records is the scene's own
 * buffer, valid until the next list call, a change of the listed names or
 * paths, or the scene's end; null with a count of 0 without a scene. Null
 * outputs make the call do nothing. */
void GetGameObjectList(const GameObjectRecord** records, int* count);
/* The same list followed by one record per empty folder. */
void GetGameObjectAndEmptyFolderList(const GameObjectRecord** records, int* count);
/* Differs whenever either list may read differently than before: objects
 * added or removed, a record's fields changed on any road (commands, undo,
 * tools, a running game), another scene current. 0 without a scene. */
uint64_t GetObjectListRevision(void);

#ifdef __cplusplus
}
#endif

#endif
