#pragma once

#include <cstdint>

#include "api/HostInterface.h"
#include "panes/AchievementsPane.h"
#include "panes/ControllerSetupPane.h"
#include "shell/Pane.h"
#include "shell/PaneIdentifiers.h"

namespace KS {

// The settings kept in the open project's file, edited in place: every
// change goes to the engine at once and the project is saved at the end of
// the frame that changed it. Keeps no copy of a setting between frames. A
// floating window split by a dock space of its own into the page list
// ("ProjectSidebar") and the selected page ("ProjectContent").
class ProjectSettingsPane : public Pane {
public:
    static constexpr int kOriginLocationCount = 2;
    static constexpr int kResizeBehaviorCount = 5;
    // Indexed by the project's origin location and resize behaviour.
    static const char* const ORIGIN_LOCATION_NAMES[kOriginLocationCount];
    static const char* const RESIZE_BEHAVIOR_NAMES[kResizeBehaviorCount];

    enum Page : int { kGeneral, kClocks, kController, kAchievements, kTargets, kMCPServer, kPageCount };

    ProjectSettingsPane(const char* title, uint32_t identifier)
        : Pane(title, identifier, false), mController("Controller Setup", FourCC("CNTL")),
          mAchievements("Achievements", FourCC("ACHE"))
    {
    }

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;
    void EndPane(const EditorUIFrameParameters& parameters) override;

    // (Re)builds the sidebar and content split of the window's dock space.
    void SetupInitialDocking();
    int GetSelectedPage() const { return mSelectedPage; }
    // As a click on the page's sidebar entry; values outside the pages are ignored.
    void SelectPage(int page)
    {
        if (page >= 0 && page < kPageCount) {
            mSelectedPage = page;
        }
    }

private:
    // Each page answers whether a setting changed that the project file keeps.
    void DrawSidebar();
    bool DrawPage(EditorUIFrameParameters& parameters);
    bool DrawGeneralPage();
    bool DrawTitleRows(float indent);
    bool DrawDisplayDetails();
    bool DrawGridAndRulers();
    bool DrawFirstScene();
    bool DrawClocksPage();
    bool DrawTargetsPage();
    bool DrawTarget(int index, uint64_t id, uint64_t& removal);
    bool DrawTargetAddress(int index, uint64_t id);
    bool DrawTargetSigning(int index, uint64_t id);
    static void DrawNotarizationHelp();
    bool DrawMCPServerPage();
    static void DrawCopyBlock(const char* caption, const char* text, const char* button);
    // Writes the scratch record into the project and reads it back.
    void ApplyInfo();

    bool mDockLayoutPending = true;
    int mSelectedPage = kGeneral; // 0 to kPageCount - 1, for the life of the editor
    ::ProjectInfo mInfo{};         // this frame's record; its texts are the project's own
    ControllerSetupPane mController;
    AchievementsPane mAchievements;
};

} // namespace KS
