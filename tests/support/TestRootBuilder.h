#pragma once

#include <cstdint>
#include <string>

#include "app/AppRoot.h"
#include "core/GenericStorage.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"

namespace KS {
class AssetDatabase;
class StorageInterface;
} // namespace KS

// A root in a pool of its own for a test or a benchmark, given the managers
// it asks for, one call each, in the order asked: a manager's Init may look at
// one added before it. The root and everything in its pool go with the builder.
// Adding changes the root, not the builder, so a const builder adds too.
class TestRootBuilder {
public:
    explicit TestRootBuilder(int32_t mode = KS::AppRoot::kModeNone);
    ~TestRootBuilder();
    TestRootBuilder(const TestRootBuilder&) = delete;
    TestRootBuilder& operator=(const TestRootBuilder&) = delete;

    int32_t Pool() const { return mPool; }
    KS::AppRoot& Root() const { return *mRoot; }

    // A new T in the pool, given to no one.
    template <typename T>
    KS::Handle<T> Make() const
    {
        return KS::Handle<T>(KS::ObjectTracker::GetInstance()->CreateObject<T>(mPool));
    }

    // A new T made the root's manager of class Slot; T may be a stand-in derived from it.
    template <typename Slot, typename T = Slot>
    KS::Handle<T> Add() const
    {
        KS::Handle<T> manager = Make<T>();
        mRoot->Set<Slot>(manager);
        return manager;
    }

    // A manager made elsewhere, shared with another root.
    template <typename Slot>
    void Share(const KS::Handle<Slot>& manager) const
    {
        mRoot->Set<Slot>(manager);
    }

    // A new T made the root's asset storage.
    template <typename T = KS::GenericStorage>
    KS::Handle<T> AddStorage() const
    {
        KS::Handle<T> storage = Make<T>();
        mRoot->SetStorage(storage);
        return storage;
    }
    void ShareStorage(const KS::Handle<KS::StorageInterface>& storage) const { mRoot->SetStorage(storage); }

    // An asset database over the root's storage, resolving relative paths
    // against rootFolder (taken as given: "" or a folder ending in '/').
    KS::Handle<KS::AssetDatabase> AddAssetDatabase(const std::string& rootFolder) const;

private:
    int32_t mPool = -1;
    KS::Handle<KS::AppRoot> mRoot;
};
