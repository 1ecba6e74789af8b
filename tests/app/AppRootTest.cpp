/*
 * Checks how application roots are built, found and destroyed, for three set-ups: the editor's
 * root, a standalone player root and a play-mode root started from the editor. Each root belongs
 * to a pool, and the player roots share four slots that map to pools. Roots are reached through
 * static functions and outlive a single test, so the fixture deletes the player roots after each
 * one while the editor's root may stay. A table states which services each set-up owns, lacks or
 * borrows from the editor, and the other tests cover lookup order, copied settings, transport
 * choice, teardown and lookups from a second thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <typeinfo>

#include "core/TempFolder.h"
#include "assets/AssetDatabase.h"
#include "project/Project.h"
#include "app/AppRoot.h"
#include "project/SaveGameManager.h"
#include "core/DebugManager.h"
#include "input/Device.h"
#include "core/GenericStorage.h"
#include "input/InputManager.h"
#include "core/JobManager.h"
#include "core/PackageStorage.h"
#include "core/TimeManager.h"
#include "core/StringObject.h"
#include "network/ActionRPCManager.h"
#include "network/LoopbackBus.h"
#include "network/LoopbackTransport.h"
#include "network/NetworkSync.h"
#include "network/SessionManager.h"
#include "network/SocketTransport.h"
#include "online/NetworkManager.h"

namespace {

constexpr int32_t kSlotCount = 4;

// Every test leaves no play-mode or standalone root behind and the editor's transport mode at 0.
class AppRootTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Deleting a pool that has no root does nothing, so all four slots can be cleared without
        // asking which were used. This also catches roots left by a test that a failed ASSERT
        // ended early.
        for (int32_t slot = 0; slot < kSlotCount; ++slot) {
            KS::AppRoot::DeleteInstance(KS::GetPlayerPool(slot));
        }
        KS::Handle<KS::AppRoot> editor = KS::GetEditorRoot(false);
        if (editor.Valid()) {
            // A mode of 1 left behind would give the next test's play-mode root in slot 0 a socket
            // transport.
            editor->SetPlayerTransportMode(0);
        }
    }
};

// Which slots a set-up fills: own object, a null handle, or (for play mode) the editor's object.
enum class Slot { Own, Null, Editor };

// One service with its expected state in each of the three set-ups. The getter returns a handle to
// the base Object, so that services of different types fit one function pointer.
struct SlotCase {
    const char* name;
    KS::Handle<KS::Object> (*field)(const KS::AppRoot&);
    Slot editorRoot;
    Slot standalone;
    Slot playMode;
};

// Expands to the first two fields of a SlotCase, the name as text and a lambda without captures
// that converts to the function pointer. KS_SLOT(Project) gives "Project" and a lookup through
// ServiceSlot<KS::Project>.
#define KS_SLOT(type) #type, [](const KS::AppRoot& root) { return root.GetService(KS::ServiceSlot<KS::type>()); }

// The columns run editor, standalone, play mode. JobManager, for example, reads Own, Own, Editor:
// a play session borrows the editor's, while a standalone player makes one. Storage is written out
// by hand because it is read through GetStorage() and not through a service slot. A service
// without a row here is not checked by ExpectSlots.
const SlotCase kSlots[] = {
    {KS_SLOT(SceneManager), Slot::Own, Slot::Own, Slot::Own},
    {KS_SLOT(Project), Slot::Own, Slot::Own, Slot::Own},
    {KS_SLOT(SelectionManager), Slot::Own, Slot::Null, Slot::Own},
    {KS_SLOT(AssetDatabase), Slot::Own, Slot::Own, Slot::Own},
    {KS_SLOT(RenderContext), Slot::Own, Slot::Own, Slot::Own},
    {KS_SLOT(TimeManager), Slot::Own, Slot::Own, Slot::Own},
    {KS_SLOT(Editor), Slot::Own, Slot::Null, Slot::Null},
    {KS_SLOT(InputManager), Slot::Own, Slot::Own, Slot::Own},
    {KS_SLOT(ActionMonitor), Slot::Own, Slot::Own, Slot::Own},
    {KS_SLOT(TextDatabaseManager), Slot::Own, Slot::Own, Slot::Own},
    {KS_SLOT(JobManager), Slot::Own, Slot::Own, Slot::Editor},
    {"AssetStorage", [](const KS::AppRoot& root) { return KS::Handle<KS::Object>(root.GetStorage()); }, Slot::Own, Slot::Own, Slot::Editor},
    {KS_SLOT(AccountManager), Slot::Own, Slot::Null, Slot::Null},
    {KS_SLOT(ExternalDeploymentManager), Slot::Own, Slot::Null, Slot::Null},
    {KS_SLOT(AnalyticsManager), Slot::Own, Slot::Null, Slot::Null},
    {KS_SLOT(ScreenEffects), Slot::Own, Slot::Own, Slot::Own},
    {KS_SLOT(SoundManager), Slot::Null, Slot::Own, Slot::Own},
    {KS_SLOT(CameraManager), Slot::Own, Slot::Own, Slot::Own},
    {KS_SLOT(Device), Slot::Own, Slot::Own, Slot::Own},
    {KS_SLOT(EventManager), Slot::Own, Slot::Own, Slot::Own},
    {KS_SLOT(UndoManager), Slot::Own, Slot::Null, Slot::Null},
    {KS_SLOT(NetworkManager), Slot::Own, Slot::Own, Slot::Editor},
    {KS_SLOT(SessionManager), Slot::Null, Slot::Own, Slot::Own},
    {KS_SLOT(NetworkSync), Slot::Own, Slot::Own, Slot::Own},
    {KS_SLOT(ActionRPCManager), Slot::Null, Slot::Own, Slot::Own},
    {KS_SLOT(DebugManager), Slot::Own, Slot::Null, Slot::Own},
    {KS_SLOT(AchievementManager), Slot::Own, Slot::Own, Slot::Own},
    {KS_SLOT(Platform), Slot::Own, Slot::Own, Slot::Own},
    {KS_SLOT(SaveGameManager), Slot::Own, Slot::Own, Slot::Own},  // a play session forgets its slots
    {KS_SLOT(PackageBuilder), Slot::Own, Slot::Null, Slot::Null},
    {KS_SLOT(FocusManager), Slot::Null, Slot::Own, Slot::Own},
    {KS_SLOT(PhysicsManager), Slot::Null, Slot::Own, Slot::Own},
    {KS_SLOT(Transport), Slot::Null, Slot::Null, Slot::Own},
};

#undef KS_SLOT

// Compares one root with one column of the table, chosen by a pointer to member. The checks are
// not fatal, so a single run reports every row that differs, by name.
void ExpectSlots(const KS::AppRoot& root, const KS::AppRoot& editor, Slot SlotCase::*column)
{
    for (const SlotCase& slot : kSlots) {
        KS::Handle<KS::Object> handle = slot.field(root);
        switch (slot.*column) {
        case Slot::Own:
            EXPECT_TRUE(handle.Valid()) << slot.name;
            if (handle.Valid()) {
                // The pool tells an object made for this root from one borrowed from another. The
                // guard keeps a null handle from being dereferenced after the check above has
                // failed.
                EXPECT_EQ(handle.Get()->GetPool(), root.GetPool()) << slot.name;
            }
            break;
        case Slot::Null:
            EXPECT_FALSE(handle.Valid()) << slot.name;
            break;
        case Slot::Editor:
            // Validity is asked as well as equality, so a service missing from both roots cannot
            // pass as shared.
            EXPECT_TRUE(handle.Valid() && handle.Equal(slot.field(editor))) << slot.name;
            break;
        }
    }
}

TEST_F(AppRootTest, CurrentRootFollowsThePoolStackAndPlayInstanceZero)
{
    // With no pool pushed and no play instance zero, the current root is the editor's.
    KS::Handle<KS::AppRoot> editor = KS::GetAppRoot();
    ASSERT_TRUE(editor.Valid());
    EXPECT_EQ(editor->GetPool(), 0);
    EXPECT_EQ(editor->GetMode(), KS::AppRoot::kModeEditor);

    KS::Handle<KS::AppRoot> player = KS::GetEditorPlayerRoot(true, 0);
    ASSERT_TRUE(player.Valid());
    EXPECT_EQ(player->GetPool(), KS::GetPlayerPool(0));
    EXPECT_TRUE(KS::GetAppRoot().Equal(player));

    KS::Handle<KS::AppRoot> second = KS::GetEditorPlayerRoot(true, 2);
    // The top of the stack wins over play instance zero. With pool 2 pushed the current root is
    // the second one, with pool 0 on top of it the editor's, and after both pops it is instance
    // zero again.
    KS::PushCurrentPool(KS::GetPlayerPool(2));
    EXPECT_TRUE(KS::GetAppRoot().Equal(second));
    KS::PushCurrentPool(0);
    EXPECT_TRUE(KS::GetAppRoot().Equal(editor));
    KS::PopCurrentPool();
    KS::PopCurrentPool();
    EXPECT_TRUE(KS::GetAppRoot().Equal(player));

    // The pool number is read before the handle is cleared, and the handle is cleared so that the
    // test does not keep the root alive past its deletion.
    int32_t pool = player->GetPool();
    player.Clear();
    KS::AppRoot::DeleteInstance(pool);
    EXPECT_FALSE(KS::AppRoot::IsInstanceValid(pool));
    // The pool number follows from the slot alone and stays the same after its root has gone.
    EXPECT_EQ(KS::GetPlayerPool(0), pool);
    // The root in slot 2 still exists here, yet the lookup goes to the editor: only instance zero
    // stands in when no pool is pushed.
    EXPECT_TRUE(KS::GetAppRoot().Equal(editor));

    // A pushed pool without a root gives no current root at all.
    KS::PushCurrentPool(pool);
    EXPECT_FALSE(KS::GetAppRoot().Valid());
    KS::PopCurrentPool();

    KS::AppRoot::DeleteInstance(12345);  // no entry: nothing happens
    EXPECT_FALSE(KS::AppRoot::IsInstanceValid(12345));
    // Valid slots are 0 to 3, so 4 and -1 are the nearest numbers outside and give no pool.
    EXPECT_EQ(KS::GetPlayerPool(4), -1);
    EXPECT_EQ(KS::GetPlayerPool(-1), -1);
}

TEST_F(AppRootTest, EachSetUpFillsItsManagerSlots)
{
    KS::Handle<KS::AppRoot> editor = KS::GetEditorRoot(true);
    ASSERT_TRUE(editor.Valid());
    // The editor's root is passed twice because the signature needs it. Its own column has no
    // Slot::Editor entry, so the second one is not consulted.
    ExpectSlots(*editor, *editor, &SlotCase::editorRoot);
    const KS::StorageInterface& editorStorage = *editor->GetStorage().Get();
    // Applied to a reference to a polymorphic object, typeid gives the dynamic type, so this shows
    // which storage class the set-up chose.
    EXPECT_EQ(typeid(editorStorage), typeid(KS::GenericStorage));
    EXPECT_TRUE(editor->GetSaveGameStorage().Equal(editor->GetStorage()));

    KS::Handle<KS::AppRoot> standalone = KS::GetPlayerRoot(true, 1);
    ASSERT_TRUE(standalone.Valid());
    EXPECT_EQ(standalone->GetMode(), KS::AppRoot::kModePlayer);
    ExpectSlots(*standalone, *editor, &SlotCase::standalone);
    const KS::StorageInterface& standaloneStorage = *standalone->GetStorage().Get();
    EXPECT_EQ(typeid(standaloneStorage), typeid(KS::PackageStorage));
    // A standalone player reads assets from a package storage and therefore needs a second,
    // generic storage for saved games. The other two set-ups use the editor's storage for both.
    ASSERT_TRUE(standalone->GetSaveGameStorage().Valid());
    const KS::StorageInterface& saveGameStorage = *standalone->GetSaveGameStorage().Get();
    EXPECT_EQ(typeid(saveGameStorage), typeid(KS::GenericStorage));
    EXPECT_EQ(standalone->GetSaveGameStorage()->GetPool(), standalone->GetPool());
    EXPECT_TRUE(standalone->Get<KS::NetworkSync>()->GetSessionManager().Equal(standalone->Get<KS::SessionManager>()));
    EXPECT_TRUE(standalone->Get<KS::ActionRPCManager>()->GetSessionManager().Equal(standalone->Get<KS::SessionManager>()));
    // A standalone session starts without a transport, in line with the Null entry for Transport
    // in the table.
    EXPECT_EQ(standalone->Get<KS::SessionManager>()->GetTransport(), nullptr);

    // Slot 2 is used because the standalone root holds slot 1 until TearDown.
    KS::Handle<KS::AppRoot> play = KS::GetEditorPlayerRoot(true, 2);
    ASSERT_TRUE(play.Valid());
    EXPECT_EQ(play->GetMode(), KS::AppRoot::kModePlayer);
    ExpectSlots(*play, *editor, &SlotCase::playMode);
    EXPECT_TRUE(play->GetSaveGameStorage().Equal(editor->GetStorage()));
    EXPECT_TRUE(play->Get<KS::NetworkSync>()->GetSessionManager().Equal(play->Get<KS::SessionManager>()));
    EXPECT_TRUE(play->Get<KS::ActionRPCManager>()->GetSessionManager().Equal(play->Get<KS::SessionManager>()));
    // The session must be wired to this root's own transport, not merely find some transport in
    // place.
    EXPECT_EQ(play->Get<KS::SessionManager>()->GetTransport(), play->Get<KS::Transport>().Get());
    // Every database reads through its root's asset storage; the game's falls back to the editor's.
    EXPECT_TRUE(editor->Get<KS::AssetDatabase>()->GetStorage().Equal(editor->GetStorage()));
    EXPECT_TRUE(standalone->Get<KS::AssetDatabase>()->GetStorage().Equal(standalone->GetStorage()));
    EXPECT_TRUE(play->Get<KS::AssetDatabase>()->GetStorage().Equal(editor->GetStorage()));
    EXPECT_TRUE(play->Get<KS::AssetDatabase>()->GetFallbackDatabase().Equal(editor->Get<KS::AssetDatabase>()));
    EXPECT_FALSE(standalone->Get<KS::AssetDatabase>()->GetFallbackDatabase().Valid());

    // A slot holds one root: the play-mode root is not built over the standalone one.
    EXPECT_TRUE(KS::GetEditorPlayerRoot(true, 1).Equal(standalone));
}

TEST_F(AppRootTest, PlayModeRootWorksOnCopiesOfTheEditorProject)
{
    KS::Handle<KS::AppRoot> editor = KS::GetEditorRoot(true);
    KS::Handle<KS::Project> source = editor->Get<KS::Project>();
    source->mStageWidth = 640;
    source->mResizeBehavior = KS::Project::kMatchWindow;
    source->mTitle->Set("Moth Lantern");
    KS::Project::ClockRecord slow;
    slow.id = 0xC10C;
    slow.timeScale = 0.5f;
    source->mClocks.push_back(slow);

    editor->Get<KS::Device>()->SetWindowSize({800.0f, 600.0f});
    KS::InputManager::VirtualButton jump;
    jump.keys = 1;
    uint64_t jumpID = editor->Get<KS::InputManager>()->RegisterVirtualButton(jump);
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    editor->Get<KS::DebugManager>()->SetDebugFileName((folder / "Designer").c_str());
    editor->Get<KS::AssetDatabase>()->mRootFolder = "/games/moth/";
    editor->Get<KS::SaveGameManager>()->SetSaveGamePath("/saves/moth");

    // The play-mode root is built by this call and takes its copies then, so everything it should
    // inherit has to be set on the editor above.
    KS::Handle<KS::AppRoot> play = KS::GetEditorPlayerRoot(true, 0);
    ASSERT_TRUE(play.Valid());
    EXPECT_EQ(play->Get<KS::Device>()->GetWindowSize(), (KS::Vector2{800.0f, 600.0f}));
    // The copied button keeps the id it had in the editor, and as the only one registered it
    // stands at index 0.
    EXPECT_EQ(play->Get<KS::InputManager>()->GetVirtualButtonIndexByID(jumpID), 0);
    ASSERT_TRUE(play->Get<KS::DebugManager>()->GetLogPath().Valid());
    // The log path is the debug file name with ".log" added.
    EXPECT_STREQ(play->Get<KS::DebugManager>()->GetLogPath()->CString(), (folder / "Designer.log").c_str());
    // The game's device lays out the copied project's stage.
    EXPECT_EQ(play->Get<KS::Device>()->GetViewportSettings().width, 640);
    EXPECT_EQ(play->Get<KS::Device>()->GetViewportSettings().resizeBehaviour, KS::Project::kMatchWindow);
    EXPECT_EQ(play->Get<KS::AssetDatabase>()->mRootFolder, "/games/moth/");
    // The session's own save-game manager keeps the editor's folder and storage.
    EXPECT_EQ(play->Get<KS::SaveGameManager>()->GetSaveGamePath(), "/saves/moth/");
    KS::Handle<KS::Project> copy = play->Get<KS::Project>();
    EXPECT_FALSE(copy.Equal(source));
    EXPECT_EQ(copy->mStageWidth, 640);
    EXPECT_EQ(copy->mResizeBehavior, KS::Project::kMatchWindow);
    EXPECT_STREQ(copy->mTitle->CString(), "Moth Lantern");
    // The game's clocks run on the game's own time manager.
    ASSERT_TRUE(play->Get<KS::TimeManager>()->HasClock(0xC10C));
    EXPECT_EQ(play->Get<KS::TimeManager>()->GetClock(0xC10C).scale, 0.5f);
    // The clock is listed in the editor's project, but creating the play session must not start it
    // on the editor's time manager.
    EXPECT_FALSE(editor->Get<KS::TimeManager>()->HasClock(0xC10C));

    copy->mStageWidth = 320;
    // Writing 320 to the copy leaves the source at 640, so a running game cannot alter the project
    // being edited.
    EXPECT_EQ(source->mStageWidth, 640);
    // The editor's root can outlive this test and TearDown resets only its transport mode, so the
    // project, button, debug file and folders are put back here.
    source->Reset();
    editor->Get<KS::InputManager>()->RemoveVirtualButton(jumpID);
    editor->Get<KS::DebugManager>()->SetDebugFileName(nullptr);
    editor->Get<KS::AssetDatabase>()->mRootFolder.clear();
    editor->Get<KS::SaveGameManager>()->SetSaveGamePath(nullptr);
}

TEST_F(AppRootTest, OnlyInstanceZeroUsesSocketsAndOnlyWhenAsked)
{
    KS::Handle<KS::AppRoot> editor = KS::GetEditorRoot(true);
    struct Case {
        int32_t transportMode;
        int32_t slot;
        bool socket;
    };
    // A socket needs both mode 1 and slot 0. The case {0, 0} has only the slot and {1, 1} only the
    // mode, so both expect the loopback transport.
    const Case cases[] = {{0, 0, false}, {1, 0, true}, {1, 1, false}, {1, 3, false}, {0, 2, false}};
    for (const Case& test : cases) {
        // The mode has to be set before the root is requested, because the transport is created
        // during set-up.
        editor->SetPlayerTransportMode(test.transportMode);
        KS::Handle<KS::AppRoot> play = KS::GetEditorPlayerRoot(true, test.slot);
        ASSERT_TRUE(play.Valid());
        ASSERT_TRUE(play->Get<KS::Transport>().Valid());
        KS::Transport* transport = play->Get<KS::Transport>().Get();
        if (test.socket) {
            // The exact type is asserted first, so the static_cast on the next line is reached
            // only when it is valid.
            ASSERT_EQ(typeid(*transport), typeid(KS::SocketTransport));
            EXPECT_TRUE(static_cast<KS::SocketTransport*>(transport)->IsInitialized());
        } else {
            ASSERT_EQ(typeid(*transport), typeid(KS::LoopbackTransport));
            EXPECT_TRUE(static_cast<KS::LoopbackTransport*>(transport)->IsRegistered());
            EXPECT_TRUE(KS::GetSharedLoopbackBus()->IsRegistered(static_cast<KS::LoopbackTransport*>(transport)));
        }
        // Already initialised by the set-up.
        EXPECT_FALSE(transport->Initialize()) << test.slot;
        play.Clear();
        // The root must go before the next case. The first two cases both use slot 0, and the
        // second would otherwise get the first one's root with its loopback transport.
        KS::AppRoot::DeleteInstance(KS::GetPlayerPool(test.slot));
    }
}

TEST_F(AppRootTest, EndingAPlayModeRootLeavesTheBusAndTheSharedManagers)
{
    KS::Handle<KS::AppRoot> editor = KS::GetEditorRoot(true);
    KS::Handle<KS::AppRoot> play = KS::GetEditorPlayerRoot(true, 3);
    ASSERT_TRUE(play.Valid());
    // A raw pointer does not keep the transport alive. Once the root is deleted it serves only as
    // the value to ask the bus about. Slot 3 gets a loopback transport in either mode, so the cast
    // holds.
    auto* transport = static_cast<KS::LoopbackTransport*>(play->Get<KS::Transport>().Get());
    KS::Handle<KS::SessionManager> session = play->Get<KS::SessionManager>();
    KS::Handle<KS::JobManager> jobs = play->Get<KS::JobManager>();
    // Only the id is kept, since a handle would hold the database alive and the later check that
    // it is gone would fail.
    uint64_t ownDatabase = play->Get<KS::AssetDatabase>().GetUniqueID();
    play.Clear();
    KS::AppRoot::DeleteInstance(KS::GetPlayerPool(3));

    EXPECT_FALSE(KS::GetSharedLoopbackBus()->IsRegistered(transport));
    ASSERT_TRUE(session.Valid());  // still held here
    // The session outlives its root through the handle held here, so its pointer to the destroyed
    // transport has to be cleared during teardown.
    EXPECT_EQ(session->GetTransport(), nullptr);
    EXPECT_FALSE(KS::ObjectTracker::GetInstance()->IsValid(ownDatabase));
    EXPECT_TRUE(jobs.Valid());
    // The handle held here would stay valid by itself. Comparing it with the editor's slot shows
    // that the editor still has its job manager.
    EXPECT_TRUE(jobs.Equal(editor->Get<KS::JobManager>()));
    EXPECT_TRUE(editor->Get<KS::NetworkManager>().Valid());
    EXPECT_TRUE(editor->Get<KS::SaveGameManager>().Valid());
}

TEST_F(AppRootTest, WorkersLookUpRootsWhileTheMainThreadReplacesThem)
{
    KS::GetEditorRoot(true);
    int32_t pool = KS::GetPlayerPool(1);
    std::atomic<bool> stop{false};
    // A lookup must never hand out a root that is being destroyed.
    std::thread worker([&] {
        while (!stop.load()) {
            // The handle holds the root during the check, even if the main thread deletes the
            // instance meanwhile. Finding no root is also a right answer, as happens between
            // rounds.
            KS::Handle<KS::AppRoot> root = KS::AppRoot::GetInstance(pool);
            if (root.Valid()) {
                EXPECT_EQ(root->GetPool(), pool);
            }
        }
    });
    for (int round = 0; round < 20; ++round) {
        // The returned handle is a temporary that ends with this statement, so the main thread
        // holds no reference when it deletes the instance.
        KS::GetEditorPlayerRoot(true, 1);
        KS::AppRoot::DeleteInstance(pool);
    }
    stop.store(true);
    // The worker uses stop and pool by reference, so it has to finish before they go out of scope.
    worker.join();
    EXPECT_FALSE(KS::AppRoot::IsInstanceValid(pool));
}

} // namespace
