#pragma once

#include <string>
#include <vector>

#include "assets/AssetDatabase.h"
#include "app/AppRoot.h"
#include "core/DebugManager.h"
#include "core/EventManager.h"
#include "core/GenericStorage.h"
#include "core/ObjectTracker.h"
#include "core/TempFolder.h"
#include "core/TimeManager.h"
#include "data/TextDatabaseManager.h"
#include "data/TextKeyChangedEvent.h"
#include "support/TestRootBuilder.h"

// What the text databases need of a root: a mode, a frame counter, an event
// manager and an asset database over a fresh project folder, in a pool of its own.
namespace TextTest {

template <typename T>
KS::Handle<T> Create(int32_t pool)
{
    return KS::Handle<T>(KS::ObjectTracker::GetInstance()->CreateObject<T>(pool));
}

// Every 'TKCE' event delivered: its key, or "<all>" for a null key.
class KeyChangeRecorder : public KS::EventManager::EventReceiver {
public:
    uint64_t GetEventIdentifier() const override { return 'TKCE'; }
    void ReceiveEvent(const KS::Handle<KS::Event>& event) override
    {
        const KS::Handle<KS::StringObject>& key = KS::HandleCast<KS::TextKeyChangedEvent>(event)->GetKey();
        mKeys.push_back(key.Valid() ? key->CString() : "<all>");
    }
    std::vector<std::string> mKeys;
};

class TextRoot {
public:
    explicit TextRoot(int32_t mode, bool withManager = true) : mBuilder(mode)
    {
        mBuilder.Add<KS::TimeManager>();
        mBuilder.Add<KS::EventManager>();
        mBuilder.AddStorage();
        mBuilder.AddAssetDatabase(mFolder.Path() + "/");
        if (withManager) {
            mBuilder.Add<KS::TextDatabaseManager>();
        }
        mRecorder = mBuilder.Make<KeyChangeRecorder>();
        Root().Get<KS::EventManager>()->Subscribe(mRecorder);
    }

    int32_t Pool() const { return mBuilder.Pool(); }
    KS::AppRoot& Root() const { return mBuilder.Root(); }
    KS::AssetDatabase& Assets() const { return *Root().Get<KS::AssetDatabase>(); }
    KS::TextDatabaseManager& Manager() const { return *Root().Get<KS::TextDatabaseManager>(); }
    const TempFolder& Folder() const { return mFolder; }
    std::string PathOf(const std::string& name) const { return mFolder / name; }

    void AdvanceFrames(int count) const
    {
        for (int i = 0; i < count; ++i) {
            Root().Get<KS::TimeManager>()->AdvanceFrameButNotTime();
        }
    }
    int32_t Frame() const { return Root().Get<KS::TimeManager>()->GetFrameNumber(); }

    // Delivers what was queued and returns the keys of the 'TKCE' events among it.
    std::vector<std::string> TakeKeyChanges() const
    {
        Root().Get<KS::EventManager>()->FireQueuedEvents();
        std::vector<std::string> keys;
        keys.swap(mRecorder->mKeys);
        return keys;
    }

    KS::DebugManager& KeepDebugLog() const
    {
        KS::Handle<KS::DebugManager> debug = mBuilder.Add<KS::DebugManager>();
        debug->SetDebugFileName((mFolder / "debug").c_str());
        return *debug;
    }

private:
    TempFolder mFolder;
    TestRootBuilder mBuilder;
    KS::Handle<KeyChangeRecorder> mRecorder;  // released before the root goes
};

} // namespace TextTest
