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
    explicit TextRoot(int32_t mode, bool withManager = true)
    {
        mPool = KS::ObjectTracker::GetInstance()->CreatePool();
        mRoot = Create<KS::AppRoot>(mPool);
        mRoot->SetMode(mode);
        mRoot->Set<KS::TimeManager>(Create<KS::TimeManager>(mPool));
        mRoot->Set<KS::EventManager>(Create<KS::EventManager>(mPool));
        KS::Handle<KS::GenericStorage> storage = Create<KS::GenericStorage>(mPool);
        mRoot->SetStorage(storage);
        mRoot->Set<KS::AssetDatabase>(Create<KS::AssetDatabase>(mPool));
        mRoot->Get<KS::AssetDatabase>()->SetStorage(storage);
        mRoot->Get<KS::AssetDatabase>()->mRootFolder = mFolder.Path() + "/";
        if (withManager) {
            mRoot->Set<KS::TextDatabaseManager>(Create<KS::TextDatabaseManager>(mPool));
        }
        mRecorder = Create<KeyChangeRecorder>(mPool);
        mRoot->Get<KS::EventManager>()->Subscribe(mRecorder);
    }
    ~TextRoot()
    {
        mRecorder.Clear();
        mRoot.Clear();
        KS::AppRoot::DeleteInstance(mPool);
    }
    TextRoot(const TextRoot&) = delete;
    TextRoot& operator=(const TextRoot&) = delete;

    int32_t Pool() const { return mPool; }
    KS::AppRoot& Root() const { return *mRoot; }
    KS::AssetDatabase& Assets() const { return *mRoot->Get<KS::AssetDatabase>(); }
    KS::TextDatabaseManager& Manager() const { return *mRoot->Get<KS::TextDatabaseManager>(); }
    const TempFolder& Folder() const { return mFolder; }
    std::string PathOf(const std::string& name) const { return mFolder / name; }

    void AdvanceFrames(int count) const
    {
        for (int i = 0; i < count; ++i) {
            mRoot->Get<KS::TimeManager>()->AdvanceFrameButNotTime();
        }
    }
    int32_t Frame() const { return mRoot->Get<KS::TimeManager>()->GetFrameNumber(); }

    // Delivers what was queued and returns the keys of the 'TKCE' events among it.
    std::vector<std::string> TakeKeyChanges() const
    {
        mRoot->Get<KS::EventManager>()->FireQueuedEvents();
        std::vector<std::string> keys;
        keys.swap(mRecorder->mKeys);
        return keys;
    }

    KS::DebugManager& KeepDebugLog() const
    {
        mRoot->Set<KS::DebugManager>(Create<KS::DebugManager>(mPool));
        mRoot->Get<KS::DebugManager>()->SetDebugFileName((mFolder / "debug").c_str());
        return *mRoot->Get<KS::DebugManager>();
    }

private:
    TempFolder mFolder;
    int32_t mPool = 0;
    KS::Handle<KS::AppRoot> mRoot;
    KS::Handle<KeyChangeRecorder> mRecorder;
};

} // namespace TextTest
