#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/HostCallbacks.h"
#include "assets/Asset.h"
#include "assets/AssetDatabase.h"
#include "assets/AssetImportSettings.h"
#include "project/Project.h"
#include "app/AppRoot.h"
#include "core/DebugManager.h"
#include "core/EventManager.h"
#include "core/GenericStorage.h"
#include "core/JobManager.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "support/TestRootBuilder.h"

// Small asset kinds, a storage that records what it was asked for and a root
// built by hand in a fresh pool, shared by the asset tests.
namespace AssetTest {

// Every log and error line, from any thread, while it lives.
class LogCapture {
public:
    LogCapture()
    {
        Clear();
        KS::HostCallbacks::SetLog(&Append, &Append);
    }
    ~LogCapture() { KS::HostCallbacks::SetLog(nullptr, nullptr); }

    static void Clear()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().clear();
    }
    // Lines containing the text.
    static int Count(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        int count = 0;
        for (const std::string& line : Lines()) {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

private:
    static void Append(const char* line)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().emplace_back(line);
    }
    static std::mutex& Mutex()
    {
        static std::mutex sMutex;
        return sMutex;
    }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> sLines;
        return sLines;
    }
};

// File storage that records every path it is handed; Hold keeps started
// reads from completing.
class RecordingStorage : public KS::GenericStorage {
public:
    bool Save(const char* path, const uint8_t* bytes, uint64_t length) override
    {
        Touch(path);
        return GenericStorage::Save(path, bytes, length);
    }
    bool Load(const char* path, KS::ByteBuffer& bytes) override
    {
        Touch(path);
        return GenericStorage::Load(path, bytes);
    }
    bool Exists(const char* path) override
    {
        Touch(path);
        return GenericStorage::Exists(path);
    }
    void StartLoad(const char* path) override
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStarted.emplace_back(path);
        }
        GenericStorage::StartLoad(path);
    }
    bool LoadComplete(const char* path, KS::ByteBuffer& bytes) override
    {
        return !mHold.load() && GenericStorage::LoadComplete(path, bytes);
    }
    bool LoadError(const char* path) override { return !mHold.load() && GenericStorage::LoadError(path); }

    void Hold(bool hold) { mHold.store(hold); }
    std::vector<std::string> Started()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mStarted;
    }
    std::vector<std::string> Touched()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mTouched;
    }

private:
    void Touch(const char* path)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mTouched.emplace_back(path != nullptr ? path : "");
    }

    std::mutex mMutex;
    std::vector<std::string> mStarted;
    std::vector<std::string> mTouched;
    std::atomic<bool> mHold{false};
};

// Holds its file's text; decoding without bytes is its failed state (not loaded).
class TextFileAsset : public KS::Asset {
public:
    void DecodeRawData(KS::ByteBuffer& bytes) override
    {
        SetLoadFailed(false);
        ++mDecodeCount;
        mDecodedWith = mSetting;
        std::lock_guard<std::mutex> lock(mContentMutex);
        if (bytes.Empty()) {
            SetLoadFailed(true);
            mContent.clear();
            mLoaded.store(false);
            return;
        }
        mContent.assign(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
        mLoaded.store(true);
    }
    void Discard() override
    {
        std::lock_guard<std::mutex> lock(mContentMutex);
        mContent.clear();
        mLoaded.store(false);
    }
    bool Loaded() const override { return mLoaded.load(); }
    KS::ByteBuffer GetRawData(bool forExport) override
    {
        mLastForExport = forExport;
        std::lock_guard<std::mutex> lock(mContentMutex);
        KS::ByteBuffer bytes = KS::ByteBuffer::Allocate(mContent.size());
        std::memcpy(bytes.Data(), mContent.data(), mContent.size());
        return bytes;
    }

    std::string Content() const
    {
        std::lock_guard<std::mutex> lock(mContentMutex);
        return mContent;
    }
    void SetContent(const std::string& content)
    {
        std::lock_guard<std::mutex> lock(mContentMutex);
        mContent = content;
        mLoaded.store(true);
    }

    std::atomic<int> mDecodeCount{0};
    std::string mSetting;      // written by TagSettings::Apply under the decode mutex
    std::string mDecodedWith;  // mSetting as it was when the last decode ran
    bool mLastForExport = false;

private:
    mutable std::mutex mContentMutex;
    std::string mContent;
    std::atomic<bool> mLoaded{false};
};

// Keeps the file's bytes and frees them itself.
class KeepingAsset : public KS::Asset {
public:
    void DecodeRawData(KS::ByteBuffer& bytes) override
    {
        Discard();
        mLength = int32_t(bytes.Size());
        mBytes = bytes.Release();
        SetLoadFailed(mBytes == nullptr);
    }
    void Discard() override
    {
        delete[] mBytes;
        mBytes = nullptr;
        mLength = 0;
    }
    bool Loaded() const override { return mBytes != nullptr; }
    std::string Content() const { return std::string(reinterpret_cast<const char*>(mBytes), size_t(mLength)); }

private:
    uint8_t* mBytes = nullptr;
    int32_t mLength = 0;
};

class DerivedTextAsset : public TextFileAsset {};

// Stands in for a scene: a play-mode root must not borrow it.
class PoolBoundAsset : public TextFileAsset {
public:
    bool SharableAcrossPools() const override { return false; }
};

class TagSettings : public KS::AssetImportSettings {
public:
    void Apply(const KS::Handle<KS::Asset>& asset) override
    {
        KS::HandleCast<TextFileAsset>(asset)->mSetting = mTag;
    }
    const KS::StructDescription* Describe() const override { return nullptr; }
    std::string mTag;
};

class CountingReceiver : public KS::EventManager::EventReceiver {
public:
    uint64_t GetEventIdentifier() const override { return mIdentifier; }
    void ReceiveEvent(const KS::Handle<KS::Event>& event) override
    {
        (void)event;
        ++mCount;
    }
    uint64_t mIdentifier = 0;
    int mCount = 0;
};

// Without workers: every job step runs inside Update, in a fixed order.
class InlineJobManager : public KS::JobManager {
protected:
    bool StartWorker(size_t index) override
    {
        (void)index;
        return false;
    }
};

inline bool WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    return bool(file);
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

template <typename T>
KS::Handle<T> Create(int32_t pool)
{
    return KS::Handle<T>(KS::ObjectTracker::GetInstance()->CreateObject<T>(pool));
}

// A root in a fresh pool with a job manager, an event manager, a project and
// a database over a recording storage. jobs may be shared with another root.
class TestRoot {
public:
    TestRoot(const std::string& rootFolder, bool workers, KS::Handle<KS::JobManager> jobs = {},
             KS::Handle<RecordingStorage> storage = {})
    {
        if (jobs.Valid()) {
            mBuilder.Share(jobs);
        } else if (workers) {
            mBuilder.Add<KS::JobManager>();
        } else {
            mBuilder.Add<KS::JobManager, InlineJobManager>();
        }
        mBuilder.Add<KS::EventManager>();
        mBuilder.Add<KS::Project>();
        if (storage.Valid()) {
            mBuilder.ShareStorage(storage);
            mStorage = storage;
        } else {
            mStorage = mBuilder.AddStorage<RecordingStorage>();
        }
        mBuilder.AddAssetDatabase(rootFolder);
    }

    KS::AssetDatabase* Database() const { return mBuilder.Root().Get<KS::AssetDatabase>().Get(); }
    KS::Handle<KS::AssetDatabase> DatabaseHandle() const { return mBuilder.Root().Get<KS::AssetDatabase>(); }
    RecordingStorage* Storage() const { return mStorage.Get(); }
    KS::JobManager* Jobs() const { return mBuilder.Root().Get<KS::JobManager>().Get(); }
    KS::Project* GetProject() const { return mBuilder.Root().Get<KS::Project>().Get(); }
    int32_t Pool() const { return mBuilder.Pool(); }

    // One frame: main-thread jobs, then queued events.
    void Frame() const
    {
        mBuilder.Root().Get<KS::JobManager>()->Update();
        mBuilder.Root().Get<KS::EventManager>()->FireQueuedEvents();
    }
    // Frames until nothing loads and one more frame has delivered the last
    // notifications. Polls; never waits on the clock.
    void FinishLoading() const
    {
        do {
            Frame();
            std::this_thread::yield();
        } while (Database()->LoadingInProgress());
        Frame();
    }

    // Gives the root a designer debug log writing "<name>.log" and "<name>.idx".
    KS::DebugManager* KeepDebugLog(const std::string& name) const
    {
        KS::DebugManager* debug = mBuilder.Add<KS::DebugManager>().Get();
        debug->SetDebugFileName(name.c_str());
        return debug;
    }

    KS::Handle<CountingReceiver> Listen(const KS::HandleBase& asset) const
    {
        KS::Handle<CountingReceiver> receiver = mBuilder.Make<CountingReceiver>();
        receiver->mIdentifier = asset.GetUniqueID();
        mBuilder.Root().Get<KS::EventManager>()->Subscribe(receiver);
        return receiver;
    }

private:
    TestRootBuilder mBuilder;
    KS::Handle<RecordingStorage> mStorage;  // released before the root goes
};

} // namespace AssetTest
