#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "actions/LogicActionScene.h"
#include "assets/AssetTestSupport.h"
#include "components/InteractionScene.h"
#include "core/Archive.h"
#include "core/DebugManager.h"
#include "core/DebugTag.h"
#include "core/TempFolder.h"
#include "scene/GameObject.h"
#include "scene/ObjectTreeArchive.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

// A player root played as a host plays it (each Frame is the host's RunFrame
// with a fixed delta of 0.25 s), whose project folder is a temporary folder
// the test writes snippet and scene files into, with a designer debug log.
class PlayedActionScene {
public:
    PlayedActionScene() : mGame(KS::AppRoot::kModePlayer, 1280, 720, mFolder.Path() + "/")
    {
        mGame.Add<KS::DebugManager>()->SetDebugFileName((mFolder / "debug").c_str());
        mGame.ReleaseFirstScene();
    }

    int32_t Pool() const { return mGame.Pool(); }
    InteractionScene& Game() { return mGame; }
    // The scene playing now (changes with a scene switch).
    KS::Handle<KS::Scene> Current() const { return KS::SceneManager::GetCurrentSceneOfPool(Pool()); }
    KS::ActionMonitor& Monitor() const { return *KS::ActionMonitor::ForPool(Pool()); }
    template <typename T>
    KS::Handle<T> Make() const
    {
        return mGame.Make<T>();
    }

    // A named object in the current scene at a local position, under parent when given.
    KS::Handle<KS::GameObject> Add(const char* name, const KS::Vector2& position = {},
                                   const KS::Handle<KS::GameObject>& parent = KS::Handle<KS::GameObject>()) const
    {
        KS::Handle<KS::GameObject> object = Make<KS::GameObject>();
        object->GetName()->Set(name);
        Current()->AddObject(object);
        if (parent.Valid()) {
            object->SetParent(parent, -1);
            object->SetLocalRotation(0.0f);
            object->SetLocalScale({1, 1});
        }
        object->SetLocalPosition(position);
        return object;
    }

    KS::Handle<KS::ActionSequence> NewSequence() const { return Make<KS::ActionSequence>(); }
    template <typename T>
    static KS::Handle<T> Append(const KS::Handle<KS::ActionSequence>& sequence)
    {
        return LogicActionScene::Append<T>(sequence);
    }
    // Starts the sequence for the owner as a click would, between frames.
    void Start(const KS::Handle<KS::ActionSequence>& sequence,
               const KS::Handle<KS::GameObject>& owner = KS::Handle<KS::GameObject>()) const
    {
        Monitor().RunAction(sequence, "", owner, KS::kDebugTagClick);
    }
    void Frame() const { mGame.Frame(); }
    void Frames(int count) const { mGame.Frames(count); }

    // The objects' trees written as a file of the project (a snippet or a scene's objects).
    bool WriteObjects(const std::string& path, const std::vector<KS::Handle<KS::GameObject>>& roots) const
    {
        KS::Handle<KS::Archive> archive = KS::ArchiveGameObjects(roots, Pool());
        return archive.Valid() && WriteArchive(path, *archive);
    }
    // A scene file holding the named objects, each a root.
    bool WriteScene(const std::string& path, const std::vector<std::string>& names) const
    {
        KS::Handle<KS::Scene> scene = Make<KS::Scene>();
        for (const std::string& name : names) {
            KS::Handle<KS::GameObject> object = Make<KS::GameObject>();
            object->GetName()->Set(name.c_str());
            scene->AddObject(object);
        }
        KS::Handle<KS::Archive> archive = scene->Serialize(false);
        scene->Shutdown();
        return archive.Valid() && WriteArchive(path, *archive);
    }
    bool WriteBytes(const std::string& path, const std::string& bytes) const
    {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(mFolder / path).parent_path(), ignored);
        return AssetTest::WriteFile(mFolder / path, bytes);
    }

    // The designer log lines since the last call, past their frame prefix.
    std::vector<std::string> TakeLog()
    {
        return LogicActionScene::TakeDesignerLines(*KS::RootServices(Pool()).Get<KS::DebugManager>(), mLinesSeen);
    }
    // The lines of the designer's own messages ("** ...") since the last call.
    std::vector<std::string> TakeMessages()
    {
        std::vector<std::string> messages;
        for (const std::string& line : TakeLog()) {
            if (line.find("** ") != std::string::npos) {
                messages.push_back(line);
            }
        }
        return messages;
    }

private:
    bool WriteArchive(const std::string& path, const KS::Archive& archive) const
    {
        const KS::ByteBuffer bytes = archive.Encode();
        return !bytes.Empty() &&
               WriteBytes(path, std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()));
    }

    TempFolder mFolder;
    InteractionScene mGame;
    int32_t mLinesSeen = 0;
};
