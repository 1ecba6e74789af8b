#include "PlayedProjectFixture.h"

#include <fstream>

#include "MinimalProjectFile.h"
#include "api/HostInterface.h"
#include "app/AppRoot.h"

void PlayedProjectFixture::SetUp()
{
    ASSERT_TRUE(mFolder.Valid());
    const std::string project = mFolder / "Game.ksp";
    ASSERT_TRUE(WriteMinimalProjectFile(project));
    KS::Handle<KS::Archive> scene(
        KS::ObjectTracker::GetInstance()->CreateObject<KS::Archive>(KS::ObjectTracker::GetInstance()->CreatePool()));
    const uint8_t version[4] = {1, 0, 0, 0};
    scene->Add('SVER', -1, version, sizeof version, true);
    KS::ByteBuffer bytes;
    ASSERT_TRUE(scene->EncodeBuffer(bytes));
    mScene = mFolder / "Room.sne";
    std::ofstream(mScene, std::ios::binary).write(reinterpret_cast<const char*>(bytes.Data()), long(bytes.Size()));
    ASSERT_TRUE(LoadProject(project.c_str()));
    // Time moves only while a scene is current.
    ASSERT_TRUE(LoadScene(mScene.c_str()));
    SetFixedDelta(kFixedDelta);
}

void PlayedProjectFixture::TearDown()
{
    Stop();
    // The instance's pool keeps its root until deleted; a later test must not see it go.
    KS::AppRoot::DeleteInstance(KS::GetPlayerPool(0));
    // Last: any host call after it would make a new editor root.
    DisposeEngine();
}

void PlayedProjectFixture::Play() const
{
    StartPlayerInstance(0, mScene.c_str());
    ASSERT_EQ(KS::GetAppRoot()->GetMode(), KS::AppRoot::kModePlayer);
    SetFixedDelta(kFixedDelta);
}

void PlayedProjectFixture::Stop()
{
    DisposePlayerInstance(0);
}
