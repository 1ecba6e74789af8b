#include "shell/EditorShellFixture.h"

#include <unistd.h>

namespace KS {

EditorShellFixture::EditorShellFixture(UITestDriver::Options options) : mDriver(options)
{
    mFolder = std::filesystem::temp_directory_path() /
              ("kestrine-shell-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(mFolder);
    std::filesystem::create_directories(mFolder);
    mEditor.SetPreferencesDirectory(mFolder.string() + "/");
    mEditor.Initialize();
    mDriver.SetUI([this] {
        mParameters = EditorUIFrameParameters();
        mEditor.BeginFrame(mParameters);
        mEditor.Update(mParameters);
        mEditor.EndFrame();
    });
}

EditorShellFixture::~EditorShellFixture()
{
    std::filesystem::remove_all(mFolder);
}

void EditorShellFixture::StartEditor(bool firstStart)
{
    mEditor.NotifyProjectLoaded();
    if (!firstStart) {
        mEditor.SavePreferences();
    }
    mEditor.InitializePreferences();
}

} // namespace KS
