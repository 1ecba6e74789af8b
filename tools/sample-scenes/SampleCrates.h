#pragma once

#include "SampleScene.h"
#include "assets/ImageAsset.h"
#include "core/Handle.h"
#include "core/Vector2.h"

// Wooden crates that fall under physics onto a stone floor across the
// stage, their images (Images/Crate.png and Images/Floor.png) made here by code.
class SampleCrates {
public:
    struct Drop {
        const char* name;
        KS::Vector2 position;
        float rotation;  // degrees
    };

    // Writes the two images; Valid() is false after an error line.
    explicit SampleCrates(const SampleScene& scene);
    bool Valid() const { return mCrate.Valid() && mFloor.Valid(); }

    // The floor spans the stage, its top at y = 64; a static body.
    void AddFloor() const;
    // A dynamic crate, a little bouncy.
    void AddCrate(const Drop& drop) const;

private:
    const SampleScene& mScene;
    KS::Handle<KS::ImageAsset> mCrate;
    KS::Handle<KS::ImageAsset> mFloor;
};
