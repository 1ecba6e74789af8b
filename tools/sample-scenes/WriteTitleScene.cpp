// write-title-scene: writes the story's title scene, where the sample
// project starts, and the project file Sample.ksp that starts there and
// holds the story's global variables. The title shows over a night sky made
// here by code; its start button fades the screen out and changes to the
// meadow. Positions are for the sample's 1024 x 768 stage with its origin at
// the bottom left.
#include <cstdio>
#include <filesystem>

#include "SampleActions.h"
#include "SampleButton.h"
#include "SampleScene.h"
#include "StoryVariables.h"
#include "actions/FadeScreenAction.h"
#include "core/GenericStorage.h"
#include "core/ObjectTracker.h"
#include "data/VariableDatabase.h"
#include "project/Project.h"

namespace {

using KS::Handle;

// A folder holds one project: the sample's file is never added beside
// another's, and nothing of the sample is written into its folder.
bool HoldsNoOtherProject(const std::filesystem::path& folder)
{
    std::error_code error;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".ksp" && entry.path().filename() != "Sample.ksp") {
            std::fprintf(stderr, "write-title-scene: nothing was written: %s holds the project %s\n", folder.c_str(),
                         entry.path().filename().c_str());
            return false;
        }
    }
    return true;
}

// The project file: the title "Sample", the title scene first, and the story's variables at 0.
bool WriteProject(const std::filesystem::path& folder)
{
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    const int32_t pool = tracker->CreatePool();
    Handle<KS::Project> project(tracker->CreateObject<KS::Project>(pool));
    project->mTitle->Set("Sample");
    project->mStartScenePath->Set("Title.sne");
    project->mVariables->CreateExplicit(StoryVariables::kChoice, StoryVariables::kChoiceName, 0.0);
    project->mVariables->CreateExplicit(StoryVariables::kWalkX, StoryVariables::kWalkXName, 0.0);
    project->mVariables->CreateExplicit(StoryVariables::kWalkY, StoryVariables::kWalkYName, 0.0);
    Handle<KS::StorageInterface> storage(tracker->CreateObject<KS::GenericStorage>(pool));
    const std::filesystem::path path = folder / "Sample.ksp";

    if (!project->Save(path.c_str(), storage, 0)) {
        std::fprintf(stderr, "write-title-scene: %s was not written\n", path.c_str());
        return false;
    }
    std::printf("Wrote %s\n", path.c_str());
    return true;
}

// Deep blue at the top to violet at the horizon, a few stars above it.
uint32_t SkyPixel(int32_t x, int32_t y)
{
    if ((x * 7 + y * 13) % 23 == 0 && y < 14) {
        return Rgba(250, 250, 220);
    }
    return Rgba(20 + y * 3, 24 + y, 70 + y * 3);
}

bool Write(const SampleScene& scene)
{
    const Handle<KS::ImageAsset> sky = scene.Images().Write("TitleSky.png", 32, 24, SkyPixel);
    const SampleButton buttons(scene);
    if (!sky.Valid() || !buttons.Valid()) {
        return false;
    }
    scene.AddImage("Sky", {512.0f, 384.0f}, 0, sky, 32.0f);
    scene.AddText("Title", {512.0f, 500.0f}, 1, "StoryTitle", 72, {900.0f, 110.0f});
    scene.AddText("Subtitle", {512.0f, 420.0f}, 1, "StoryTitleHint", 28, {900.0f, 50.0f});
    const Handle<KS::ButtonComponent> start = buttons.Add("Start Button", {512.0f, 240.0f}, 2, "StoryStart");
    // The meadow fades in from black as it starts.
    return start.Valid() && SampleActions::Fade(start->GetAction(), KS::FadeScreenAction::kFadeOut, 0.5) &&
           SampleActions::ChangeScene(start->GetAction(), "Meadow.sne");
}

} // namespace

int main(int argc, char** argv)
{
    return SampleScene::RunWriter(argc, argv, "write-title-scene",
                                  "Title.sne, its sky (under Images/) and the project file Sample.ksp", "Title.sne",
                                  [](const SampleScene& scene) {
                                      // After the images: writing them makes the folder.
                                      return HoldsNoOtherProject(scene.ProjectFolder()) && Write(scene) &&
                                             WriteProject(scene.ProjectFolder());
                                  });
}
