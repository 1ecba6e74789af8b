#ifndef KESTRINE_OBJECT_COMMANDS_H
#define KESTRINE_OBJECT_COMMANDS_H

/*
 * An object's name, objects-list folder, local transform with its variable
 * bindings and two flags, read and written through one plain record, and its
 * transform in world space. Plain C; the conventions are CommandConventions.h's.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The five values run x, y, scale x, scale y, rotation; the two groups of
 * ids run x, y, rotation, scale x, scale y. The record owns nothing. */
typedef struct ObjectInfo {
    const char* name;      /* out: the object's own text, valid until it changes; null for none. In: null keeps it */
    const char* layerPath; /* the objects-list folder, '/'-separated; the same rules */
    float x;               /* local values: a constant, or the bound variable's value */
    float y;
    float scaleX;
    float scaleY;
    float rotation;        /* degrees */
    int32_t layer;         /* out only */
    uint8_t inheritRotation;
    uint8_t locked;        /* picking on the stage passes over it */
    uint64_t xVariable;    /* the bound variable's id; 0 for a constant */
    uint64_t yVariable;
    uint64_t rotationVariable;
    uint64_t scaleXVariable;
    uint64_t scaleYVariable;
    uint64_t xVariableOwner; /* the identifier the binding's owner reference holds; 0 for none */
    uint64_t yVariableOwner;
    uint64_t rotationVariableOwner;
    uint64_t scaleXVariableOwner;
    uint64_t scaleYVariableOwner;
    int32_t componentCount; /* out only */
} ObjectInfo;

/* Sets name to null, then fills the record when the id is valid; with an
 * invalid id the rest is left as the caller had it. Returns info. */
ObjectInfo* DescribeObject(ObjectInfo* info, uint64_t objectID);
/* Writes the record back; in the editor, records one undo step named for the
 * first property that changed ("Change Name", "Change Position", "Change
 * Scale", "Change Rotation"). Renames of one object merge into one step until
 * CloseUndoCheckpoint; every transform edit is a step of its own. */
void UpdateObjectInfo(uint64_t objectID, ObjectInfo info);
/* Null for an invalid id or an object without a name. */
const char* GetObjectName(uint64_t objectID);
/* False for an object taken out of its scene, as a deletion that undo may
 * reverse keeps it, and for an invalid id. */
bool IsObjectInScene(uint64_t objectID);
/* Writes nothing for an invalid id; null outputs are skipped. */
void GetObjectWorldTransform(uint64_t objectID, float* x, float* y, float* rotation, float* scaleX, float* scaleY);
/* Sets the local transform that gives these world values; records no undo step. */
void SetObjectWorldTransform(uint64_t objectID, float x, float y, float rotation, float scaleX, float scaleY);
/* The local values SetObjectWorldTransform would set for these world values,
 * set nowhere, so a caller can write them with UpdateObjectInfo as one undo
 * step: the object's own local value where a world value is the current one.
 * Writes nothing for an invalid id; null outputs are skipped. */
void GetLocalTransformForWorld(uint64_t objectID, float x, float y, float rotation, float scaleX, float scaleY,
                               float* localX, float* localY, float* localRotation, float* localScaleX,
                               float* localScaleY);

#ifdef __cplusplus
}
#endif

#endif
