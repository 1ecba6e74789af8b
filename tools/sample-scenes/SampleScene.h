#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "SampleImageWriter.h"
#include "SampleSoundWriter.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "core/Vector2.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"

// A sample scene a writer program builds: its pool, its images, sounds and
// objects, and saving the scene file into the project folder.
class SampleScene {
public:
    // program names the writer in its messages.
    SampleScene(const char* program, std::filesystem::path projectFolder);

    template <typename T>
    KS::Handle<T> Make() const
    {
        return KS::Handle<T>(KS::ObjectTracker::GetInstance()->CreateObject<T>(mPool));
    }
    const SampleImageWriter& Images() const { return mImages; }
    const SampleSoundWriter& Sounds() const { return mSounds; }
    // Any other file of the scene's, as the project-relative path; false after an error line.
    bool WriteFile(const std::string& path, const uint8_t* bytes, size_t size) const
    {
        return mImages.WriteFile(path, bytes, size);
    }

    // A named object at a stage position on a layer, in the scene.
    KS::Handle<KS::GameObject> AddObject(const char* name, const KS::Vector2& position, int32_t layer) const;
    // The same showing the image, each of its pixels scale stage units.
    KS::Handle<KS::GameObject> AddImage(const char* name, const KS::Vector2& position, int32_t layer,
                                        const KS::Handle<KS::ImageAsset>& image, float scale) const;

    // Writes the scene as sceneFile in the project folder; false after an error line.
    bool Save(const char* sceneFile) const;

private:
    const char* mProgram;
    int32_t mPool;
    std::filesystem::path mProjectFolder;
    SampleImageWriter mImages;
    SampleSoundWriter mSounds;
    KS::Handle<KS::Scene> mScene;
};
