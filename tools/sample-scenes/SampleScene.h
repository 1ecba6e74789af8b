#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "SampleImageWriter.h"
#include "assets/FontAsset.h"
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

    // A text box of that size (stage units) showing the text database's entry
    // of key, centred, in the sample's font at that size; an empty key leaves it empty.
    KS::Handle<KS::GameObject> AddText(const char* name, const KS::Vector2& position, int32_t layer, const char* key,
                                       int32_t fontSize, const KS::Vector2& size) const;
    // The sample's font, DejaVu Sans under Fonts/, which the build copies in.
    const KS::Handle<KS::FontAsset>& Font() const { return mFont; }

    // Writes the scene as sceneFile in the project folder; false after an error line.
    bool Save(const char* sceneFile) const;
    const std::filesystem::path& ProjectFolder() const { return mProjectFolder; }

    // A writer program's whole main: its command line (writes says what it
    // writes, for --help), the registered types, then write on a scene of the
    // folder given, saved as sceneFile. The exit status.
    static int RunWriter(int argc, char** argv, const char* program, const char* writes, const char* sceneFile,
                         const std::function<bool(const SampleScene&)>& write);

private:
    const char* mProgram;
    int32_t mPool;
    std::filesystem::path mProjectFolder;
    SampleImageWriter mImages;
    SampleSoundWriter mSounds;
    KS::Handle<KS::Scene> mScene;
    KS::Handle<KS::FontAsset> mFont;
};
