#ifndef KESTRINE_COMPONENT_COMMANDS_H
#define KESTRINE_COMPONENT_COMMANDS_H

/*
 * Components added to the selected objects (the Add menu, one command per
 * kind), added to one object by type, deleted, copied and pasted. Each
 * command is one undo step over all the objects it changed; an empty
 * selection, a stale id, an unknown type, an index outside the object's
 * list or an empty clipboard changes nothing and records nothing. A
 * component is named by its 0-based index in its object's list. Plain C;
 * the conventions are CommandConventions.h's.
 */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One new component at the end of every selected object's list. */
void AddAnimationComponent(void);
void AddClickableComponent(void);
void AddDraggableComponent(void);
void AddEventComponent(void);
void AddFrameAnimationComponent(void);
void AddTagComponent(void);
void AddDialogFlowComponent(void);
void AddActionLibraryComponent(void);
void AddTimeScaleComponent(void);
void AddCameraComponent(void);
void AddNotesComponent(void);
void AddFocusableComponent(void);
void AddFollowPathComponent(void);
void AddNavigationSpaceComponent(void);
void AddNetworkComponent(void);
void AddOutlineComponent(void);
void AddPhysicsShapeComponent(void);
void AddPhysicsConstraintComponent(void);
/* An object with at most one child also gets two points, in the same step. */
void AddPathComponent(void);
/* A body; with withShape not 0 a body and then a shape on each object. */
void AddPhysicsComponent(int withShape);
/* A new empty object holding the component, as one create step. */
void AddRenderEffectObject(void);
void AddParticleEmitterObject(void);

/* False only for an id naming no object; a type id that names no component
 * type adds nothing. */
bool AddComponentByType(uint64_t objectID, int32_t componentType);
void DeleteComponent(uint64_t objectID, int32_t componentIndex);
/* Into the editor's clipboard, which then holds no action. */
void CopyComponent(uint64_t objectID, int32_t componentIndex);
bool CanPasteComponent(void);
/* A copy at the end of the object's list; references to the copied
 * component's own object now name this one. */
void PasteComponent(uint64_t objectID);

#ifdef __cplusplus
}
#endif

#endif
