#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "actions/Action.h"
#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "assets/AssetDatabase.h"
#include "assets/AudioSetAsset.h"
#include "assets/SoundAsset.h"
#include "audio/SoundManager.h"
#include "audio/SoundTestSupport.h"
#include "components/SoundComponent.h"
#include "core/DebugManager.h"
#include "core/Platform.h"
#include "core/TempFolder.h"
#include "project/SaveGameManager.h"
#include "scene/SceneTestSupport.h"
#include "sound/MixerTap.h"

// A running game that can be heard: a player root whose mixer plays through
// SDL's dummy driver with a tap on it, a current scene whose frames run
// through Scene::RunFrame with a fixed delta of 0.25 s, and a project folder
// to write sound files into.
class SoundRoom {
public:
    static constexpr float kDelta = SceneTest::kFixedDelta;
    // Every level a test compares comes through the float mixer exactly but for rounding.
    static constexpr float kTolerance = 1e-4f;

    SoundRoom() : mRoot(KS::AppRoot::kModePlayer, mFolder.Path())
    {
        mMonitor = mRoot.Make<KS::ActionMonitor>();
        Root().Set<KS::ActionMonitor>(mMonitor);
        Root().Set<KS::Platform>(mRoot.Make<KS::Platform>());
        mRoot.GiveDebugManager();
        Root().Get<KS::DebugManager>()->SetDebugFileName((mFolder / "debug").c_str());
        mSound = mRoot.Make<KS::SoundManager>();
        Root().Set<KS::SoundManager>(mSound);
        mScene = mRoot.MakeCurrentScene();
    }
    ~SoundRoom() { mScene.Clear(); }
    SoundRoom(const SoundRoom&) = delete;
    SoundRoom& operator=(const SoundRoom&) = delete;

    int32_t Pool() const { return mRoot.Pool(); }
    KS::AppRoot& Root() const { return mRoot.Root(); }
    KS::Scene& GetScene() const { return *mScene; }
    KS::SoundManager& Sound() const { return *mSound; }
    KS::ActionMonitor& Monitor() const { return *mMonitor; }
    KS::TimeManager& Time() const { return *Root().Get<KS::TimeManager>(); }
    KS::VariableDatabase& Globals() const { return *Root().Get<KS::Project>()->mVariables; }
    const TempFolder& Folder() const { return mFolder; }
    bool Hearing() const { return MixerTap::Current() != nullptr; }
    MixerTap& Ear() const { return *MixerTap::Current(); }

    template <typename T>
    KS::Handle<T> Make() const
    {
        return mRoot.Make<T>();
    }

    // A project file of frames constant stereo frames at 48 kHz, loaded.
    KS::Handle<KS::SoundAsset> WriteSound(const std::string& name, uint32_t frames, float left, float right) const
    {
        const std::vector<uint8_t> bytes = SoundTest::ConstantWav(frames, left, right);
        std::ofstream(mFolder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return Root().Get<KS::AssetDatabase>()->LoadAsset<KS::SoundAsset>(name.c_str(), true);
    }

    // An audio set of the named sounds, played in list order; volume and speed in those ranges.
    KS::Handle<KS::AudioSetAsset> MakeAudioSet(const std::vector<std::string>& sounds, float minVolume,
                                               float maxVolume) const
    {
        KS::Handle<KS::AudioSetAsset> set = Make<KS::AudioSetAsset>();
        for (size_t i = 0; i < sounds.size(); ++i) {
            set->SetSoundPath(int32_t(i), sounds[i].c_str());
        }
        set->SetVolumeRange(minVolume, maxVolume);
        set->SetOrderMode(KS::AudioSetAsset::kPlaySequentially);
        return set;
    }

    KS::Handle<KS::GameObject> AddObject(const char* name) const
    {
        KS::Handle<KS::GameObject> object = mRoot.AddObject(*mScene);
        object->GetName()->Set(name);
        return object;
    }
    // A looping sound of the type on the object.
    static KS::Handle<KS::SoundComponent> AddLoopingSound(const KS::Handle<KS::GameObject>& object,
                                                          const KS::Handle<KS::SoundAsset>& sound, int32_t type)
    {
        KS::Handle<KS::SoundComponent> component = object->AddComponent<KS::SoundComponent>();
        component->SetSound(sound);
        component->SetSampleType(type);
        return component;
    }

    // A global variable holding value, and a reference bound to it.
    KS::ValueReference Global(const char* name, double value) const
    {
        const uint64_t id = Globals().Create(name, value);
        Globals().UpdateValue(id, value);
        KS::ValueReference reference;
        reference.LinkToVariable(id, KS::Handle<KS::GameObjectReference>());
        return reference;
    }

    KS::Handle<KS::ActionSequence> NewSequence() const { return Make<KS::ActionSequence>(); }
    template <typename T>
    static KS::Handle<T> Append(const KS::Handle<KS::ActionSequence>& sequence)
    {
        KS::Handle<KS::Action> action = sequence->AddAction(T::kTypeIdentifier);
        EXPECT_TRUE(action.Valid());
        return KS::HandleCast<T>(action);
    }
    void Start(const KS::Handle<KS::ActionSequence>& sequence) const
    {
        mMonitor->RunAction(sequence, "", KS::Handle<KS::GameObject>(), KS::kDebugTagClick);
    }

    void RunFrame() const { mScene->RunFrame(); }
    void RunFrames(int count) const
    {
        for (int i = 0; i < count; ++i) {
            RunFrame();
        }
    }
    // The left side of what plays steadily now.
    float Level() const { return Ear().Level().left; }

    // Every line of the designer debug log so far.
    std::vector<std::string> DebugLog() const
    {
        KS::DebugManager& debug = *Root().Get<KS::DebugManager>();
        std::vector<std::string> lines;
        for (int32_t n = 0; n < debug.GetTotalLogCount(); ++n) {
            lines.emplace_back(debug.GetLogTextAbsolute(n));
        }
        return lines;
    }

private:
    MixerTap::Installed mTap;
    TempFolder mFolder;
    SceneTest::SceneTestRoot mRoot;
    KS::Handle<KS::ActionMonitor> mMonitor;
    KS::Handle<KS::SoundManager> mSound;
    KS::Handle<KS::Scene> mScene;
};
