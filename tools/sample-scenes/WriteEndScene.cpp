// write-end-scene: writes the story's last scene: "The End" over a dark
// sky made here by code, and a quit button that ends the game. Positions are
// for the sample's 1024 x 768 stage with its origin at the bottom left.
#include <cstdlib>

#include "SampleActions.h"
#include "SampleButton.h"
#include "SampleScene.h"
#include "actions/QuitAction.h"

namespace {

using KS::Handle;

// Dark at the top to a dawn red low down.
uint32_t DawnPixel(int32_t, int32_t y)
{
    return Rgba(10 + y * 6, 10 + y * 2, 40 + y);
}

bool Write(const SampleScene& scene)
{
    const Handle<KS::ImageAsset> dawn = scene.Images().Write("Dawn.png", 4, 24, DawnPixel);
    const SampleButton buttons(scene);
    if (!dawn.Valid() || !buttons.Valid()) {
        return false;
    }
    Handle<KS::GameObject> sky = scene.AddImage("Dawn", {512.0f, 384.0f}, 0, dawn, 32.0f);
    sky->SetLocalScale({256.0f, 32.0f});
    scene.AddText("The End", {512.0f, 460.0f}, 1, "StoryEnd", 72, {900.0f, 110.0f});
    const Handle<KS::ButtonComponent> quit = buttons.Add("Quit Button", {512.0f, 260.0f}, 2, "StoryQuit");
    return quit.Valid() && SampleActions::Add<KS::QuitAction>(quit->GetAction()).Valid();
}

} // namespace

int main(int argc, char** argv)
{
    return SampleScene::RunWriter(argc, argv, "write-end-scene", "End.sne and its sky (under Images/)", "End.sne",
                                  Write);
}
