#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

namespace KS {

// Watches a project folder and all its folders with inotify, read without
// blocking on the main thread. Events gather in a batch that closes a
// latency after its first event: then the listing is rebuilt once when
// anything changed, and each file changed in the batch is reloaded once.
class FileWatcher_Linux {
public:
    struct Hooks {
        std::function<void()> relist;                          // list the project folder again
        std::function<void(const std::string& path)> reload;  // an absolute file path
    };

    static constexpr double kDefaultLatencySeconds = 3.0;
    static constexpr int kMaxDepth = 64;

    explicit FileWatcher_Linux(Hooks hooks, double latencySeconds = kDefaultLatencySeconds);
    ~FileWatcher_Linux();
    FileWatcher_Linux(const FileWatcher_Linux&) = delete;
    FileWatcher_Linux& operator=(const FileWatcher_Linux&) = delete;

    // Stops any earlier watch and watches folder from now on; false when
    // inotify cannot start (one log line).
    bool SubscribeFileSystemChanges(const std::string& folder);
    // Once per loop iteration: reads what arrived and closes a batch that is
    // due. True when one closed: the hooks ran, and the panes have a change
    // to show even while the loop rests.
    bool Update();

    int WatchCount() const { return int(mFolders.size()); }

private:
    // What a batch saw of one file.
    struct Change {
        bool appeared = false;  // created or moved in during the batch
        bool vanished = false;  // deleted or moved out after that
    };

    void Stop();
    void WatchTree(const std::string& folder, int depth);
    void ReadEvents();
    void Note(int watch, uint32_t mask, const char* name);
    void CloseBatch();

    Hooks mHooks;
    std::chrono::duration<double> mLatency;
    std::string mRoot;
    std::string mResolvedRoot;  // where the project folder leads: every folder watched lies inside
    int mInotify = -1;
    std::unordered_map<int, std::string> mFolders;  // watch descriptor -> folder path ending in "/"
    bool mLimitReported = false;
    bool mBatchOpen = false;
    std::chrono::steady_clock::time_point mBatchStart;
    bool mRelist = false;
    bool mRewatch = false;  // folders moved or events lost: watch the tree afresh
    std::map<std::string, Change> mChanged;
};

} // namespace KS
