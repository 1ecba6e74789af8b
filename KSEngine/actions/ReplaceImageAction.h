#pragma once

#include "actions/TypedAction.h"

namespace KS {

class Asset;
class FlipbookAsset;
class GameObjectReference;
class ImageAsset;

// Swaps the picture an object shows: a still image into its image component,
// or a flipbook (".flip") into its flipbook. The file is a path, or an
// addressable string resolved when the action runs. A replacement read ahead
// ("Preload") is swapped in the frame of the run; otherwise the run starts
// the load and the swap follows once it has loaded. A load that fails tells
// the designer and completes, so a waiting sequence goes on.
class ReplaceImageAction : public TypedAction<ReplaceImageAction, 'ATRI'> {
public:
    static const ActionDescription sDescription;

    void Init() override;
    void Shutdown() override;
    void Run() override;
    void Update() override;
    bool Blocking() const override { return mWait; }
    bool Complete() const override { return !mLoading; }

    // Children 'WAIT', 'PREL', 'OBJP' and 'IMGA' (the path with its NUL).
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // Takes the asset of the path again; with preload its load starts now.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "Replace %s's image with '%s'".
    Handle<StringObject> GetSummary() override;

    // A flipbook's extension, in any letter case.
    static bool GetAssetType(const char* extension);
    // The image when there is one, else the flipbook.
    Handle<Asset> GetAsset() const;
    // The replacement into the target's first component of its kind.
    void ApplyReplacementImage();

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    const Handle<StringObject>& GetPath() const { return mPath; }
    bool GetPreload() const { return mPreload; }
    void SetPreload(bool preload) { mPreload = preload; }
    bool GetWait() const { return mWait; }
    void SetWait(bool wait) { mWait = wait; }
    const Handle<ImageAsset>& GetImage() const { return mImage; }
    const Handle<FlipbookAsset>& GetFlipbook() const { return mFlipbook; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // Puts the asset registered or made for the path (its load started with
    // load) into the member of its kind.
    void TakeAssetOfPath(bool load);
    // A loaded asset swapped in, a failed one reported: true when either is done.
    bool Settle(const Asset& asset);

    Handle<GameObjectReference> mTarget;  // monitored
    Handle<ImageAsset> mImage;
    Handle<FlipbookAsset> mFlipbook;
    Handle<StringObject> mPath;           // an asset path or an addressable string
    bool mPreload = false;
    bool mWait = false;
    bool mLoading = false;                // a load started by Run is awaited
};

} // namespace KS
