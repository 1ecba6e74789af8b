#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ByteBuffer.h"
#include "core/Object.h"
#include "core/ObjectMutex.h"

namespace KS {

// A file-backed resource, registered in its root's asset database under its
// project-relative path. Subclasses say how bytes become content.
//
// The content is built on a worker thread for background loads while the main
// thread may ask Loaded; each kind keeps that pair safe. The database runs
// every decode and discard it makes under the asset's decode mutex, so a
// blocking load never overlaps a background decode of the same asset.
class Asset : public Object {
public:
    void Init() override;
    void Shutdown() override;

    // Builds the content from the file's bytes: an owning buffer, empty after
    // a failed read (an empty file still comes as a zero-length array). The
    // asset takes out of the buffer what it keeps; the rest the buffer frees.
    virtual void DecodeRawData(ByteBuffer& bytes) = 0;
    // Frees the content; the asset stays registered and can be loaded again.
    virtual void Discard() = 0;
    virtual bool Loaded() const = 0;
    // False for kinds a play-mode root must not borrow from the editor's database.
    virtual bool SharableAcrossPools() const { return true; }
    // The bytes to write to the asset's file: borrowed when they are the
    // asset's own, owned when made for the caller. Base: no bytes.
    virtual ByteBuffer GetRawData(bool forExport);

    // Stores the path with every '\\' turned into '/'.
    void SetPath(const char* path);
    // Valid until the next SetPath; threads other than the one renaming use GetPathCopy.
    const char* GetPath() const { return mPath.c_str(); }
    std::string GetPathCopy() const;

    bool IsLoadPending() const { return mLoadPending.load(std::memory_order_acquire); }
    // Returns the previous value, so a caller can tell whether it changed the flag.
    bool SetLoadPending(bool pending) { return mLoadPending.exchange(pending, std::memory_order_acq_rel); }
    bool IsLoadFailed() const { return mLoadFailed.load(std::memory_order_acquire); }
    bool SetLoadFailed(bool failed) { return mLoadFailed.exchange(failed, std::memory_order_acq_rel); }

    ObjectMutex& GetDecodeMutex() { return mDecodeMutex; }

private:
    std::string mPath;                     // '/' separators; guarded by mPathMutex
    mutable ObjectMutex mPathMutex;
    std::atomic<bool> mLoadPending{false};  // queued for, or under, a background load
    std::atomic<bool> mLoadFailed{false};   // set by a kind asked to decode without bytes
    ObjectMutex mDecodeMutex;
};

} // namespace KS
