#ifndef KESTRINE_CONSTRUCTION_COMMANDS_H
#define KESTRINE_CONSTRUCTION_COMMANDS_H

/*
 * Ready-made objects built into the current scene: one for a dropped image,
 * sound, snippet or font file, and the Add menu's button, text box, region,
 * clipped view and empty object; deleting an object; an object's image
 * pixels. Each build selects the new object alone and is one undo step.
 * Plain C; the conventions are CommandConventions.h's.
 *
 * A file path is made project-relative; one that leads outside the project
 * folder and the engine's own assets (links followed) builds nothing and
 * writes one line to the designer log. A file that cannot be read still
 * yields an object around the failed asset. x and y are world coordinates.
 */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void AddImageToScene(const char* path, int32_t x, int32_t y);
/* A path ending in ".aset" (that letter case) is an audio set, else a sound. */
void AddSoundToScene(const char* path, int32_t x, int32_t y);
void AddSnippetToScene(const char* path, int32_t x, int32_t y);
/* Both at (512, 342) with a 400 by 400 square as bounds. */
void CreateRegion(void);
void CreateClipView(void);
/* A "Button" with its three looks as children "Idle", "Hover" and "Down"
 * showing the engine's own images, the idle one enabled. */
void AddButtonToScene(int32_t x, int32_t y);
/* A "Text Box" with a disabled child "Cursor" as its typing cursor; a null
 * path takes the editor's font. */
void AddFontToScene(const char* path, int32_t x, int32_t y);
/* The new object's id; 0 without a current scene. */
uint64_t CreateEmptyGameObject(void);
/* Removes the object with its descendants; false for an id naming no object. */
bool DeleteGameObject(uint64_t objectID);
/* Width and height 0 unless the object's first image component shows an
 * image; then the image's own pixels, which the caller must not free. */
void GetImageAsset(uint64_t objectID, const unsigned char** pixels, int32_t* width, int32_t* height);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <string>

#include "core/Handle.h"

namespace KS {
class GameObject;
class ImageAsset;
class Scene;
namespace Command {
// The project-relative form of a file path, when the file lies inside the
// project or the engine's own assets once links are followed; else false
// with one designer-log line. A null path is the empty path.
bool PermittedRelativePath(const char* path, std::string& relative);
// The current scene the builds add to; null without one.
Handle<Scene> ConstructionScene();
// A new object of the scene's pool, not yet in it: an image component
// (showing image when valid), bounds that follow the image, at the world
// point, named.
Handle<GameObject> NewImageObject(const Handle<Scene>& scene, const Handle<ImageAsset>& image, int32_t x,
                                  int32_t y, const std::string& name);
// The object joined to the scene, selected alone, recorded as one create
// step named stepName, and the editor refreshed: the end of every build.
void FinishBuild(const Handle<Scene>& scene, const Handle<GameObject>& object, const char* stepName);
// The text after the last '/', cut before its last '.'.
std::string FilenameFromPath(const char* path);
// An object at (0, 0) with a bounds component, selected, as one create step
// named stepName; null without a current scene.
Handle<GameObject> CreateNewGameObject(const char* stepName);
} // namespace Command
} // namespace KS
#endif

#endif
