/*
 * Makes a pool with an app root in it, and can give that root an asset database.
 */
#include "support/TestRootBuilder.h"

#include "assets/AssetDatabase.h"
#include "core/StorageInterface.h"

TestRootBuilder::TestRootBuilder(int32_t mode)
{
    mPool = KS::ObjectTracker::GetInstance()->CreatePool();
    mRoot = Make<KS::AppRoot>();
    mRoot->SetMode(mode);
}

TestRootBuilder::~TestRootBuilder()
{
    mRoot.Clear();
    KS::AppRoot::DeleteInstance(mPool);
}

KS::Handle<KS::AssetDatabase> TestRootBuilder::AddAssetDatabase(const std::string& rootFolder) const
{
    KS::Handle<KS::AssetDatabase> database = Make<KS::AssetDatabase>();
    // The database takes the storage the root has at this moment, so AddStorage or ShareStorage
    // comes first.
    database->SetStorage(mRoot->GetStorage());
    database->mRootFolder = rootFolder;
    mRoot->Set<KS::AssetDatabase>(database);
    return database;
}
