#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "core/Archive.h"
#include "core/ArchiveTestSupport.h"
#include "core/ByteOrder.h"
#include "core/GenericStorage.h"
#include "core/TempFolder.h"
#include "data/VariableDatabase.h"
#include "core/StringObject.h"
#include "scene/GameObjectFileRecord.h"
#include "scene/SceneAsset.h"
#include "scene/SceneFile.h"
#include "scene/SceneTestSupport.h"

using namespace SceneTest;

namespace {

using KS::SceneAsset;

class SceneAssetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mFolder.Valid()); }

    // The file of a scene with objectCount objects, as the asset writes it.
    std::string EncodedScene(int32_t objectCount) const
    {
        Handle<Scene> scene = mRoot.Make<Scene>();
        for (int32_t i = 0; i < objectCount; ++i) {
            mRoot.AddObject(*scene);
        }
        return EncodeArchiveToString(scene->Serialize(false));
    }
    // An owning copy, as a load hands the file over.
    static KS::ByteBuffer CopyOf(const std::string& content)
    {
        KS::ByteBuffer bytes = KS::ByteBuffer::Allocate(content.size());
        std::memcpy(bytes.Data(), content.data(), content.size());
        return bytes;
    }
    Handle<SceneAsset> Built(const std::string& name) const
    {
        Handle<SceneAsset> asset = Database().LoadAsset<SceneAsset>(name.c_str(), true);
        asset->ConstructScene();
        return asset;
    }
    KS::AssetDatabase& Database() const { return *mRoot.Root().Get<KS::AssetDatabase>(); }

    AssetTest::LogCapture mLog;
    TempFolder mFolder;
    SceneTestRoot mRoot{KS::AppRoot::kModeEditor, mFolder.Path()};
};

TEST_F(SceneAssetTest, ASavedSceneLoadsBackWithItsObjectsAndVariables)
{
    ASSERT_TRUE(AssetTest::WriteFile(mFolder / "Level.sne", EncodedScene(3)));
    Handle<SceneAsset> asset = Built("Level.sne");
    ASSERT_TRUE(asset->Constructed());
    Handle<Scene> scene = asset->GetScene();
    EXPECT_EQ(scene->GetObjectCount(), 3);
    // Editor guides are never saved.
    Handle<GameObject> guide = mRoot.AddObject(*scene);
    guide->SetSaved(false);
    mRoot.AddObject(*scene);
    scene->GetSceneVariables()->Create("Doors/Open", 2.5);
    ASSERT_TRUE(Database().SaveAsset(asset));

    Database().ReleaseAsset(asset);
    EXPECT_FALSE(asset->Loaded());
    Database().LoadAssetData(asset, true);
    asset->ConstructScene();
    ASSERT_TRUE(asset->Constructed());
    Handle<Scene> reloaded = asset->GetScene();
    EXPECT_FALSE(reloaded.Equal(scene));
    EXPECT_EQ(reloaded->GetObjectCount(), 4);
    EXPECT_DOUBLE_EQ(reloaded->GetSceneVariables()->Get("Doors/Open"), 2.5);
    // Layers 0 to n - 1 after loading.
    int32_t layer = 0;
    for (const Handle<GameObject>& object : reloaded->GetObjects()) {
        EXPECT_EQ(object->GetLayer(), layer++);
    }
}

TEST_F(SceneAssetTest, TheFileEndsWithTheOriginAndTheVersion)
{
    mRoot.Root().Get<KS::Project>()->mOriginLocation = KS::Project::kOriginBottomLeft;
    std::string content = EncodedScene(1);
    Handle<KS::Archive> archive = mRoot.Make<KS::Archive>();
    ASSERT_TRUE(archive->DecodeBuffer(
        KS::ByteBuffer::CopyOf(reinterpret_cast<const uint8_t*>(content.data()), content.size())));
    struct Case {
        int32_t tag;
        uint32_t value;
    };
    for (const Case& test : {Case{'SCND', 0}, Case{'SVER', 1}}) {
        int32_t entry = archive->FindChildIDByType(test.tag, -1);
        ASSERT_GE(entry, 0);
        ASSERT_EQ(archive->GetLength(entry), 4u);
        EXPECT_EQ(KS::LoadLittleEndian32(static_cast<const uint8_t*>(archive->Get(entry))), test.value);
    }
    EXPECT_EQ(archive->GetCount('GOBJ'), 1);
    EXPECT_GE(archive->FindChildIDByType('VRDB', -1), 0);
}

TEST_F(SceneAssetTest, EmptyMissingAndDamagedFilesGiveNoScene)
{
    std::string whole = EncodedScene(2);
    ASSERT_TRUE(AssetTest::WriteFile(mFolder / "empty.sne", ""));
    // Cut inside the entry records: the archive cannot be read.
    ASSERT_TRUE(AssetTest::WriteFile(mFolder / "cut.sne", whole.substr(0, 40)));
    ASSERT_TRUE(AssetTest::WriteFile(mFolder / "noise.sne", std::string(64, '\x5A')));
    for (const char* name : {"empty.sne", "missing.sne", "cut.sne", "noise.sne"}) {
        Handle<SceneAsset> asset = Built(name);
        EXPECT_FALSE(asset->Loaded()) << name;
        EXPECT_TRUE(asset->IsLoadFailed()) << name;
        EXPECT_FALSE(asset->Constructed()) << name;
        EXPECT_FALSE(asset->GetArchive().Valid()) << name;
    }
    EXPECT_EQ(mLog.Count("is damaged and was not loaded"), 2);
    EXPECT_EQ(mLog.Count("Scene file empty.sne is empty and was not loaded"), 1);
}

TEST_F(SceneAssetTest, DecodingKeepsOnlyBytesItsArchiveAdopted)
{
    Handle<SceneAsset> asset = Database().GetOrCreateAsset<SceneAsset>("direct.sne");
    std::string content = EncodedScene(1);
    KS::ByteBuffer bytes = CopyOf(content);
    asset->DecodeRawData(bytes);
    EXPECT_EQ(bytes.Data(), nullptr);
    EXPECT_TRUE(asset->Loaded());

    // Bytes it did not take stay the caller's.
    uint8_t* array = new uint8_t[1];
    KS::ByteBuffer empty = KS::ByteBuffer::Adopt(array, 0);
    asset->DecodeRawData(empty);
    EXPECT_EQ(empty.Data(), array);
    KS::ByteBuffer none;
    asset->DecodeRawData(none);
    EXPECT_FALSE(asset->Loaded());

    // A decode drops a scene built before.
    KS::ByteBuffer again = CopyOf(content);
    asset->DecodeRawData(again);
    asset->ConstructScene();
    ASSERT_TRUE(asset->Constructed());
    KS::ByteBuffer third = CopyOf(content);
    asset->DecodeRawData(third);
    EXPECT_FALSE(asset->Constructed());
    EXPECT_TRUE(asset->Loaded());
}

// Building a scene from its file gives back the object records as they are
// read; what the scene reads after its objects stays, wherever the file puts
// it, so the scene is the one a kept archive of the same file gives.
TEST_F(SceneAssetTest, ASceneBuiltFromItsFileIsTheOneItsBytesHold)
{
    Handle<Scene> source = mRoot.Make<Scene>();
    Handle<KS::Archive> file = mRoot.Make<KS::Archive>();
    // Thousands of records, so whole runs of pages go, and inside one
    // object's records what is read later: an empty folder's pair and a
    // nested object record.
    uint64_t channelObject = 0;
    for (int32_t i = 0; i < 3000; ++i) {
        Handle<GameObject> object = mRoot.AddObject(*source);
        channelObject = i == 2000 ? object->GetIdentifier() : channelObject;
        const int32_t record = KS::GameObjectFileRecord::Write(*object, file, -1, false);
        ASSERT_GE(record, 0);
        if (i == 1500) {
            AddInt32Entry(*file, KS::SceneFile::kEmptyFolderTag, record, 4);
            KS::CopyStringToArchive(file, KS::SceneFile::kEmptyFolderTag, "Inner Folder", record);
            KS::GameObjectFileRecord::Write(*mRoot.Make<GameObject>(), file, record, false);
        }
    }
    KS::SceneFile::WriteColorChannel(file, 3, channelObject);
    KS::SceneFile::WriteEmptyFolder(file, 2, KS::StringObject::CreateFromCString("Outer Folder", source->GetPool()));
    source->GetSceneVariables()->Create("Doors/Open", 2.5);
    source->GetSceneVariables()->Serialize(file, -1, false);
    KS::SceneFile::WriteOriginAndVersion(file, 0);
    const std::string content = EncodeArchiveToString(file);
    ASSERT_TRUE(AssetTest::WriteFile(mFolder / "Many.sne", content));

    Handle<SceneAsset> asset = Built("Many.sne");
    ASSERT_TRUE(asset->Constructed());
    Handle<KS::Archive> kept = mRoot.Make<KS::Archive>();
    ASSERT_TRUE(kept->DecodeBuffer(CopyOf(content)));
    Handle<Scene> expected = mRoot.Make<Scene>();
    expected->Deserialize(kept);
    EXPECT_EQ(asset->GetScene()->GetObjectCount(), 3001);
    EXPECT_EQ(expected->GetObjectCount(), 3001);
    const std::string built = EncodeArchiveToString(asset->GetScene()->Serialize(false));
    EXPECT_NE(built.find("Inner Folder"), std::string::npos);
    EXPECT_NE(built.find("Outer Folder"), std::string::npos);
    EXPECT_TRUE(built == EncodeArchiveToString(expected->Serialize(false)));
}

// A file storage that cuts the file it has just loaded to nothing, in
// place, as another program writing it without a rename would while the
// scene's objects are made.
class CuttingStorage : public KS::GenericStorage {
public:
    bool Load(const char* path, KS::ByteBuffer& outBytes) override
    {
        const bool loaded = KS::GenericStorage::Load(path, outBytes);
        EXPECT_EQ(::truncate(path, 0), 0);
        return loaded;
    }
};

// Enough objects that the file spans many pages.
constexpr int32_t kCutSceneObjects = 2000;

TEST_F(SceneAssetTest, AFileCutShortAfterItsReadStillBuildsTheSceneItHeld)
{
    ASSERT_TRUE(AssetTest::WriteFile(mFolder / "Cut.sne", EncodedScene(kCutSceneObjects)));
    Database().SetStorage(mRoot.Make<CuttingStorage>());
    Handle<SceneAsset> asset = Built("Cut.sne");
    ASSERT_TRUE(asset->Constructed());
    EXPECT_EQ(asset->GetScene()->GetObjectCount(), kCutSceneObjects);
    EXPECT_EQ(std::filesystem::file_size(mFolder / "Cut.sne"), 0u);
}

// Another thread cuts the file and writes it again, in place, over and over
// while it is loaded: each load builds the whole scene or fails saying why,
// and none stops the process.
TEST_F(SceneAssetTest, AFileRewrittenInPlaceDuringItsLoadsGivesWholeScenesOrFailedLoads)
{
    const std::string content = EncodedScene(kCutSceneObjects);
    const std::filesystem::path path = mFolder / "Rewritten.sne";
    ASSERT_TRUE(AssetTest::WriteFile(path, content));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done.load()) {
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            file.write(content.data(), std::streamsize(content.size() / 2));
            file.flush();
            file.write(content.data() + content.size() / 2, std::streamsize(content.size() - content.size() / 2));
            file.close();
            // Whole for a moment, so some loads read it whole.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    int32_t whole = 0, failed = 0;
    Handle<SceneAsset> asset = Database().GetOrCreateAsset<SceneAsset>("Rewritten.sne");
    for (int32_t load = 0; load < 40; ++load) {
        Database().ReleaseAsset(asset);
        Database().LoadAssetData(asset, true);
        asset->ConstructScene();
        if (asset->Constructed()) {
            EXPECT_EQ(asset->GetScene()->GetObjectCount(), kCutSceneObjects);
            ++whole;
        } else {
            EXPECT_TRUE(asset->IsLoadFailed());
            ++failed;
        }
    }
    done = true;
    writer.join();
    EXPECT_EQ(whole + failed, 40);
    // The reason, and for a read cut short the database's line that the load failed.
    EXPECT_GE(mLog.Count("Rewritten.sne"), failed);
    EXPECT_LE(mLog.Count("Rewritten.sne"), 2 * failed);
}

TEST_F(SceneAssetTest, OnlyABuiltSceneHasBytesToWrite)
{
    Handle<SceneAsset> asset = Database().GetOrCreateAsset<SceneAsset>("unbuilt.sne");
    KS::ByteBuffer bytes = asset->GetRawData(false);
    EXPECT_EQ(bytes.Data(), nullptr);
    EXPECT_EQ(bytes.Size(), 0u);
    EXPECT_FALSE(Database().SaveAsset(asset));
}

} // namespace
