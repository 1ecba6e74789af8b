#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <imgui_internal.h>

#include "shell/EditorUIFrameParameters.h"
#include "shell/Pane.h"
#include "shell/SnapshotSelection.h"

namespace KS {

// The open scene's snapshots as thumbnails with editable names: select one
// to show its state, "+" records a new one from the stage, "-" deletes the
// selected one; its objects are added or removed from the selection, and
// leaving a snapshot whose objects were edited asks whether to apply them.
class SnapshotsPane : public Pane, public SnapshotSelection {
public:
    // Where thumbnails become textures: the client's graphics. Without them
    // every snapshot shows the placeholder.
    struct TextureFunctions {
        TextureRecord (*create)(const uint8_t* rgba, int width, int height) = nullptr;
        void (*destroy)(uint16_t handle) = nullptr;
    };
    struct SnapshotData {
        uint64_t identifier = 0;  // the snapshot's persistent one
        uint16_t handle = kNoTexture;
        std::string name;
        int32_t width = 0;
        int32_t height = 0;
        // The snapshot's picture and size as last read: another picture means another state.
        const uint8_t* pixels = nullptr;
        int32_t pixelWidth = 0;
        int32_t pixelHeight = 0;
    };

    static constexpr int kPlaceholderWidth = 150;
    static constexpr int kPlaceholderHeight = 100;
    // Sides past this make no texture on any graphics we run on.
    static constexpr int kMaxTextureSide = 8192;
    static constexpr float kWideLayoutWidth = 510.0f;

    SnapshotsPane(const char* title, uint32_t identifier) : Pane(title, identifier, true) {}
    ~SnapshotsPane() override;

    static void SetTextureFunctions(const TextureFunctions& functions) { sTextures = functions; }

    void SceneLoaded() override;
    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

    void UpdateSnapshots();
    // apply with a snapshot selected: update it first and select once it is
    // captured; otherwise the pending selection now.
    void SelectPending(bool apply);
    // True when the selection may move now; otherwise asks first.
    bool TryChangeSelected(int index);
    void DeleteSelected() override;
    void UpdateSelected();
    // What a left click on the thumbnail does.
    void ClickThumbnail(int index);

    // How many thumbnails of that width a row of that width holds; at least 1.
    static int ThumbnailsPerRow(float available, float thumbnailWidth, float spacing);

    int GetSelected() const override { return mSelected; }
    // Where each thumbnail was drawn in the last frame (screen pixels).
    const std::vector<ImRect>& GetThumbnailRects() const { return mThumbnailRects; }
    const std::vector<SnapshotData>& GetThumbnails() const { return mThumbnails; }
    bool IsPending() const { return mPending; }
    int GetPendingIndex() const { return mPendingIndex; }

private:
    // Whether the thumbnails still show the scene's snapshots: undo, redo and
    // MCP tools change them without refreshing the pane.
    bool MatchesScene() const;
    void MakePendingSelection();
    void AskToApply(int pendingIndex);
    void DrawThumbnails();
    void DrawThumbnail(int index, float x, float y);
    void DrawBottomBar(bool wide, float barHeight);
    void Deselect();
    // The selection by index now, kept by the snapshot's identifier.
    void Select(int index);
    void RetireTexture(uint16_t handle);
    void DestroyRetired();
    void ClearThumbnails();

    static TextureFunctions sTextures;

    std::vector<SnapshotData> mThumbnails;
    std::vector<ImRect> mThumbnailRects;
    std::vector<uint16_t> mRetired; // freed at the next BeginPane: the last frame drew them
    // Undo and MCP tools move snapshots: the selection is the snapshot of
    // that identifier (0: none), its index found again whenever the list is read.
    uint64_t mSelectedID = 0;
    int mSelected = -1;
    int mPendingIndex = -1;
    bool mPending = false;
};

} // namespace KS
