#pragma once

#include <memory>

#include "core/TempFolder.h"
#include "shell/EditorUI.h"
#include "support/EditorTestRoot.h"
#include "ui/UIRendererFixture.h"

// The UI renderer with the editor's services over the sample project: an
// editor root holding the project (and the scene, when the test names one)
// and an initialized EditorUI the widgets reach, docking and settings of the
// test's own. The test tells the shell the project is loaded once it has set
// the hooks it needs.
class EditorUIRendererFixture : public UIRendererFixture {
protected:
    // A scene of the sample to load before the shell starts; null for none.
    explicit EditorUIRendererFixture(const char* scene = nullptr) : mScene(scene) {}

    void SetUp() override;
    void TearDown() override;

    EditorTestRoot& Root() { return *mRootHolder; }
    KS::EditorUI& Editor() { return *mEditorHolder; }

    TempFolder mTemp;
    std::unique_ptr<EditorTestRoot> mRootHolder;
    std::unique_ptr<KS::EditorUI> mEditorHolder;

private:
    const char* mScene = nullptr;
};
