#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "EditorWindowFixture.h"
#include "platform/ToolRunner.h"

// File > Export in the real editor as a game maker chooses it, and the game
// folder it writes run as a player runs it.
template <class Fixture>
class GameExportFixture : public Fixture {
protected:
    // File > Export and its submenu's first item, at 1280 by 720; the menu is seen open on Export's first letters,
    // as the space after them may be the colour of the pane beneath.
    static constexpr int kFileMenuX = 24, kExportX = 60, kExportY = 196, kExportLabelX = 12;
    static constexpr int kFirstTargetX = 340;

    // File, then Export's submenu, then its first target: the folder dialog, answered with the folder.
    void ExportForFirstTarget(Window window, const std::filesystem::path& folder)
    {
        this->InFileDialog(window, [&](const std::function<bool()>& shown) {
            const std::vector<uint8_t> closed = this->Patch(window, kExportLabelX, kExportY);
            this->Click(window, kFileMenuX, EditorWindowFixture::kMenuBarY);
            if (!this->WaitForSteadyChange(window, kExportLabelX, kExportY, closed)) {
                return false;
            }
            const std::vector<uint8_t> noSubmenu = this->Patch(window, kFirstTargetX, kExportY);
            this->Xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(kExportX) + " " +
                          std::to_string(kExportY + 8));
            if (!this->WaitForSteadyChange(window, kFirstTargetX, kExportY, noSubmenu)) {
                return false;
            }
            this->Click(window, kFirstTargetX, kExportY + 8);
            return shown();
        }, folder.string());
    }

    // The exported game headless from its own folder for that many frames, its last one's picture written to
    // shot; false when it did not run to its end. output: what it printed.
    bool PlayHeadless(const std::filesystem::path& game, int frames, const std::filesystem::path& shot,
                      std::string& output)
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_DATA_HOME", (this->mHome / "data").c_str(), 1);
        const bool ran =
            KS::ToolRunner::RunTool(game.string(), {"--frames", std::to_string(frames), "--screenshot", shot.string()},
                                    output);
        unsetenv("XDG_DATA_HOME");
        return ran;
    }
};
