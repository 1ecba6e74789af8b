#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/ConnectionOverlay.h"
#include "shell/EditorLayout.h"
#include "shell/EditorUIFrameParameters.h"
#include "shell/Pane.h"
#include "shell/StaticWindowPane.h"
#include "shell/StringPool.h"

namespace KS {

class Archive;
class CredentialStore;

// What the shell asks of the platform; any hook may be null, and the shell
// then does nothing.
struct EditorUIHooks {
    void (*updateSceneDirty)() = nullptr;
    // path null: ask with a dialog.
    void (*openProject)(const char* path, bool skipSavePrompt) = nullptr;
    void (*newProject)() = nullptr;
    // A resident image by file name; natural size for -1, -1.
    TextureRecord (*loadTexture)(const char* path, int width, int height) = nullptr;
    void (*savePreferences)(Archive& archive) = nullptr;
    void (*loadPreferences)(Archive& archive) = nullptr;
    void (*playInFullScreenChanged)() = nullptr;
    void (*showFPSChanged)() = nullptr;
};

// The root of the editor's interface: the 19 static panes, the popup panes,
// the dock space with its layouts, the per-frame string pool and the
// preferences. The client calls BeginFrame, Update and EndFrame once a
// frame, after the engine's frame. Main thread only.
class EditorUI {
public:
    static constexpr int kResidentTextureCount = 4;
    static constexpr int kMascotTexture = 2;  // "mascot_b.png"
    static constexpr int kDefaultColourTheme = 2;
    static constexpr size_t kFormatBufferSize = 256;

    EditorUI();
    ~EditorUI();
    EditorUI(const EditorUI&) = delete;
    EditorUI& operator=(const EditorUI&) = delete;

    // The static panes, hooks cleared, the first frame's tab selection asked for.
    void Initialize();
    void BeginFrame(EditorUIFrameParameters& parameters);
    void Update(EditorUIFrameParameters& parameters);
    void EndFrame();
    // Saves the preferences and deletes the static panes.
    void Shutdown();

    EditorUIHooks& Hooks() { return mHooks; }
    ConnectionOverlay& GetConnectionOverlay() { return mConnectionOverlay; }
    Pane* GetStaticPane(int index) const;
    Pane* GetStagePane() const { return GetStaticPane(kStagePane); }

    void NewPopupPane(Pane* pane);
    void ClosePopupPane(Pane* pane);
    void CloseAllDynamicPanes();
    const std::vector<Pane*>& GetPopupPanes() const { return mPopupPanes; }

    void OpenProject(const char* path, bool skipSavePrompt);
    void NotifyProjectLoaded() { mProjectLoaded = true; }
    void NotifyProjectClosed() { mProjectLoaded = false; }
    bool IsProjectLoaded() const { return mProjectLoaded; }
    // Tells the static panes a scene was opened.
    void SceneWasLoaded();

    void UpdateResidentTextures();
    const TextureRecord& GetResidentTexture(int index) const { return mResidentTextures[index]; }

    // Formatted into the per-frame pool, valid until the next Update; "" on failure.
    const char* FormatTemporary(const char* format, ...) __attribute__((format(printf, 2, 3)));
    StringPool& GetStringPool() { return mStringPool; }

    // Layouts: the request is honoured at the next BeginFrame.
    void Window_LayoutDefault() { mLayout.Request(EditorLayout::kApplyDefault); }
    void Window_LayoutSimple() { mLayout.Request(EditorLayout::kApplySimple); }
    EditorLayout& Layout() { return mLayout; }

    // Preferences, in the folder set before Initialize (ends in "/").
    void SetPreferencesDirectory(const std::string& folder) { mPreferencesDirectory = folder; }
    const std::string& GetPreferencesDirectory() const { return mPreferencesDirectory; }
    void InitializePreferences();
    bool LoadPreferences();
    void SavePreferences();

    void ApplyTheme(bool dark);

    // Where the account's token is kept; null: nowhere, the account lasts one run.
    void SetCredentialStore(CredentialStore* store) { mCredentials = store; }
    CredentialStore* GetCredentialStore() const { return mCredentials; }

    const std::string& GetLastProjectPath() const { return mLastProjectPath; }
    void SetLastProjectPath(const std::string& path) { mLastProjectPath = path; }
    int GetColourTheme() const { return mColourTheme; }
    bool GetPlayInFullScreen() const { return mPlayInFullScreen; }
    bool GetShowFPS() const { return mShowFPS; }

private:
    friend class EditorPreferences;

    void CreateStaticPanes();
    void DrawNoProjectOverlay();

    // First: panes register into it while they draw.
    ConnectionOverlay mConnectionOverlay;
    std::vector<std::unique_ptr<Pane>> mAwaitingDeletion;
    std::unique_ptr<Pane> mStaticPanes[kStaticPaneCount];
    std::vector<Pane*> mPopupPanes;  // owned
    bool mProjectLoaded = false;
    bool mPlayInFullScreen = true;
    bool mShowFPS = false;
    bool mSelectLeftmostTabs = false;
    bool mOverlayShown = false;  // the no-project overlay was drawn last frame
    EditorUIHooks mHooks;
    CredentialStore* mCredentials = nullptr;
    EditorLayout mLayout;
    std::string mPreferencesDirectory;
    std::string mLastProjectPath;
    int mColourTheme = kDefaultColourTheme;
    TextureRecord mResidentTextures[kResidentTextureCount];
    StringPool mStringPool;
};

} // namespace KS
