#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "actions/ActionMonitor.h"
#include "app/RegisterTypes.h"
#include "assets/FontAsset.h"
#include "components/TextComponent.h"
#include "core/DebugManager.h"
#include "core/EventManager.h"
#include "core/TempFolder.h"
#include "data/TextDatabaseManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneTestSupport.h"

// A root with a current scene, text databases and an asset database over a
// fresh project folder, into which installed fonts are copied as the
// project's own, and an action monitor; for the tests of text boxes and of
// the actions that fill them.
class TextBoxRoot {
public:
    explicit TextBoxRoot(int32_t mode = KS::AppRoot::kModePlayer) : mRoot(mode, mFolder.Path())
    {
        KS::RegisterTypes();
        mRoot.Root().Set<KS::TextDatabaseManager>(mRoot.Make<KS::TextDatabaseManager>());
        mRoot.Root().Set<KS::ActionMonitor>(mRoot.Make<KS::ActionMonitor>());
        mScene = mRoot.MakeCurrentScene();
    }

    int32_t Pool() const { return mRoot.Pool(); }
    KS::AppRoot& Root() const { return mRoot.Root(); }
    KS::Scene& Scene() const { return *mScene; }
    KS::TextDatabaseManager& Texts() const { return *Root().Get<KS::TextDatabaseManager>(); }
    KS::TextDatabase& Database() const { return *Texts().GetCurrentTextDatabase(); }
    KS::ActionMonitor& Monitor() const { return *Root().Get<KS::ActionMonitor>(); }
    void FireEvents() const { Root().Get<KS::EventManager>()->FireQueuedEvents(); }
    // A designer debug log written inside the project folder.
    KS::DebugManager& GiveDebugManager() const
    {
        mRoot.GiveDebugManager();
        KS::DebugManager& debug = *Root().Get<KS::DebugManager>();
        debug.SetDebugFileName((mFolder / "debug").c_str());
        return debug;
    }
    const std::string& FolderPath() const { return mFolder.Path(); }

    template <typename T>
    KS::Handle<T> Make() const
    {
        return mRoot.Make<T>();
    }

    void Write(const std::string& name, const std::string& content) const
    {
        std::filesystem::create_directories(std::filesystem::path(mFolder / name).parent_path());
        std::ofstream(mFolder / name, std::ios::binary) << content;
    }

    // An installed font copied into the project as name and loaded; null when
    // the file is not installed.
    KS::Handle<KS::FontAsset> LoadFont(const std::string& file, const std::string& name) const
    {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            return KS::Handle<KS::FontAsset>();
        }
        Write(name, std::string(std::istreambuf_iterator<char>(in), {}));
        return Root().Get<KS::AssetDatabase>()->LoadAsset<KS::FontAsset>(name.c_str(), true);
    }
    // DejaVu Sans, from fonts-dejavu-core.
    KS::Handle<KS::FontAsset> LatinFont() const
    {
        return LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "Fonts/DejaVuSans.ttf");
    }
    // Droid Sans Fallback, from fonts-droid-fallback: Chinese glyphs.
    KS::Handle<KS::FontAsset> ChineseFont() const
    {
        return LoadFont("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", "Fonts/Chinese.ttf");
    }

    // A text box on a new object of the scene with the font, size and box.
    KS::Handle<KS::TextComponent> AddTextBox(const KS::Handle<KS::FontAsset>& font, int32_t size, KS::Vector2 box,
                                             KS::Handle<KS::GameObject>* object = nullptr)
    {
        KS::Handle<KS::GameObject> owner = Make<KS::GameObject>();
        KS::Handle<KS::TextComponent> text = owner->AddComponent<KS::TextComponent>();
        mScene->AddObject(owner);
        text->SetFont(font);
        text->SetFontSize(size);
        text->SetTextBoxSize(box);
        if (object != nullptr) {
            *object = owner;
        }
        return text;
    }

private:
    TempFolder mFolder;
    SceneTest::SceneTestRoot mRoot;
    KS::Handle<KS::Scene> mScene;
};
