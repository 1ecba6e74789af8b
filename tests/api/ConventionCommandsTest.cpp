/*
 * Checks the plain C-style commands a host calls: id generators that write into the caller's
 * buffer, the stored client id, the setters that install host callbacks, and the mouse flag. The
 * generators run from a table of buffer sizes, with a filler byte showing what was written. The
 * callback tests install counting functions, provoke editor, debug and variable activity through
 * the root's own objects, then compare the counters before and after the slots are set to null.
 * State outside a test's own root, such as the client id and the counters, is reset explicitly so
 * that tests do not depend on their order.
 */
#include "api/CommandConventions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "api/UndoCommands.h"
#include "core/DebugManager.h"
#include "data/VariableDatabase.h"
#include "editor/Editor.h"
#include "input/InputManager.h"
#include "online/AnalyticsManager.h"
#include "project/Project.h"
#include "support/EditorTestRoot.h"

namespace {

// Empty text gives false, so a missing half of an id cannot pass as digits. The cast is needed
// because isdigit is undefined for negative char values.
bool AllDigits(const std::string& text)
{
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    return !text.empty();
}

// As snprintf writes: cut to the buffer, the full length returned.
TEST(ConventionCommandsTest, IdsAreWrittenAsSnprintfWritesThem)
{
    struct Case {
        const char* what;
        int (*generate)(char*, int);
        int size;
        bool nullBuffer;
        // Characters expected before the terminator, so size - 1 when the id is cut; -1 means the
        // buffer must stay untouched.
        int length;
    };
    const Case cases[] = {
        {"client id, 22 bytes", &GenerateClientID, 22, false, 21},
        {"client id, 5 bytes", &GenerateClientID, 5, false, 4},
        {"client id, 1 byte", &GenerateClientID, 1, false, 0},
        {"client id, no room", &GenerateClientID, 0, false, -1},
        {"client id, a negative size", &GenerateClientID, -3, false, -1},
        {"client id, no buffer", &GenerateClientID, 22, true, -1},
        {"session id, 11 bytes", &GenerateSID, 11, false, 10},
        {"session id, 4 bytes", &GenerateSID, 4, false, 3},
        {"session id, no room", &GenerateSID, 0, false, -1},
        {"session id, no buffer", &GenerateSID, 11, true, -1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        char buffer[32];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        const int written = test.generate(test.nullBuffer ? nullptr : buffer, test.size);
        // The full length comes back whatever the room: 5 bytes hold 4 characters, yet the result
        // is still 21.
        EXPECT_EQ(written, test.generate == &GenerateClientID ? 21 : 10);
        if (test.length < 0) {
            EXPECT_EQ(buffer[0], '#') << "wrote into a buffer it was given no room in";
            continue;
        }
        const std::string text(buffer);
        EXPECT_EQ(int(text.size()), test.length);
        // The terminator sits at index length, so the byte after it must still be filler; for 4
        // characters that is buffer[5].
        EXPECT_EQ(buffer[test.length + 1], '#');
        // Only the uncut client id reaches its dot at index 10, with ten digits on each side;
        // shorter cuts here are digits alone. Length 0 is skipped because AllDigits rejects empty
        // text.
        if (test.length == 21) {
            EXPECT_TRUE(AllDigits(text.substr(0, 10)) && text[10] == '.' && AllDigits(text.substr(11))) << text;
        } else if (test.length > 0) {
            EXPECT_TRUE(AllDigits(text)) << text;
        }
    }
}

TEST(ConventionCommandsTest, TheClientIdIsReplacedWholeAndGatesEvents)
{
    KS::AnalyticsManager::ResetProcessStateForTests();
    EditorTestRoot root;
    EXPECT_STREQ(GetClientID(), "");
    SetClientID("1234567890.0987654321");
    // Shorter than the id before it, so leftover characters of the old one would show in the
    // comparison.
    SetClientID("short");
    EXPECT_STREQ(GetClientID(), "short");
    SetClientID("0123456789012345678901234567");
    EXPECT_STREQ(GetClientID(), "012345678901234567890") << "kept to 21 characters";
    EXPECT_TRUE(KS::AnalyticsManager::IsReady());
    // Leaves no client id behind for tests that run later in the same process.
    KS::AnalyticsManager::ResetProcessStateForTests();
}

// At namespace scope because the callbacks are plain function pointers with no context argument to
// carry a counter.
int sSceneChanges = 0;
int sShown = 0;
int sPauses = 0;
std::vector<uint64_t> sUpdatedVariables;

void CountSceneChange()
{
    ++sSceneChanges;
}
void CountShow(const char*)
{
    ++sShown;
}
void CountPause()
{
    ++sPauses;
}
void NoteVariable(uint64_t id)
{
    sUpdatedVariables.push_back(id);
}

class CallbackSlotsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sSceneChanges = sShown = sPauses = 0;
        sUpdatedVariables.clear();
    }
    void TearDown() override
    {
        // Runs before mRoot is destroyed, so neither its teardown nor a later test calls into
        // these counters.
        SetSceneChangedCallback(nullptr);
        SetProgressBarCallbacks(nullptr, nullptr, nullptr);
        SetPlayerPauseCallback(nullptr);
        SetUpdateVariableCallback(nullptr);
    }
    // Everything that reaches one of the four slots.
    void Provoke() const
    {
        mRoot.Root().Get<KS::Editor>()->RefreshUI();
        mRoot.Root().Get<KS::DebugManager>()->ClearLog();
        mRoot.Root().Get<KS::Editor>()->ShowProgressBar("Export");
        mRoot.Root().Get<KS::DebugManager>()->Break();
        // Adding to the current value makes each call a real change: the counter starts at 1, so
        // the first call writes 2 and the second 3.
        mVariables->UpdateValue(mCounter, mVariables->Get(mCounter) + 1.0);
    }

    // Declaration order matters: mVariables is initialised from mRoot, and mCounter from
    // mVariables.
    EditorTestRoot mRoot;
    KS::Handle<KS::VariableDatabase> mVariables = mRoot.Root().Get<KS::Project>()->mVariables;
    uint64_t mCounter = mVariables->Create("Counter", 1.0);
};

TEST_F(CallbackSlotsTest, EachSetterFillsItsOwnSlotAndNullStopsTheCalls)
{
    ASSERT_TRUE(mVariables.Valid());
    SetSceneChangedCallback(&CountSceneChange);
    SetProgressBarCallbacks(&CountShow, nullptr, nullptr);
    SetPlayerPauseCallback(&CountPause);
    SetUpdateVariableCallback(&NoteVariable);
    // Setting another slot leaves these in place.
    SetObjectListChangedCallback(nullptr);
    // Were any of these to share a slot with a callback installed above, the null would clear it
    // and its count below would stay at 0.
    SetSelectedToolChangedCallback(nullptr);
    SetIsTextInputActiveCallback(nullptr);
    SetRegisterUndoCallback(nullptr);
    Provoke();
    EXPECT_EQ(sSceneChanges, 2) << "the editor's refresh and the debug log's clear";
    EXPECT_EQ(sShown, 1);
    EXPECT_EQ(sPauses, 1);
    EXPECT_EQ(sUpdatedVariables.size(), 1u);

    SetSceneChangedCallback(nullptr);
    SetProgressBarCallbacks(nullptr, nullptr, nullptr);
    SetPlayerPauseCallback(nullptr);
    SetUpdateVariableCallback(nullptr);
    // The same activity again: unchanged totals show that null both removes the old callback and
    // is not itself called.
    Provoke();
    EXPECT_EQ(sSceneChanges, 2);
    EXPECT_EQ(sShown, 1);
    EXPECT_EQ(sPauses, 1);
    EXPECT_EQ(sUpdatedVariables.size(), 1u);
}

TEST(ConventionCommandsTest, TheMouseInStageFlagIsTheCurrentRoots)
{
    EditorTestRoot root;
    EXPECT_FALSE(GetMouseInStage());
    root.Root().Get<KS::InputManager>()->SetMouseInStage(true);
    EXPECT_TRUE(GetMouseInStage());
}

} // namespace
