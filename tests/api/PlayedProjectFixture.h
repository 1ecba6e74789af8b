#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../core/TempFolder.h"

// A project the host loads into the editor root, with an empty scene open
// there that play-mode instance 0 plays, as the editor's Play button does: for
// commands whose effect shows in the next game played.
class PlayedProjectFixture : public ::testing::Test {
protected:
    static constexpr float kFixedDelta = 1.0f / 30.0f;

    void SetUp() override;
    void TearDown() override;

    // Starts instance 0 on the scene; it is the current root until Stop.
    void Play() const;
    static void Stop();

    TempFolder mFolder;
    std::string mScene;
};
