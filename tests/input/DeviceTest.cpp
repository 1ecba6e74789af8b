/*
 * Checks KS::Device against a TestRoot, first its geometry and then the services it forwards
 * through KS::HostCallbacks. The geometry tests walk tables: each row builds a fresh root from its
 * own settings, sets a window size and compares the answers with hand-computed corners, scales and
 * offsets. The service tests share a fixture that gives the root a debug manager and a log hook.
 * Their host callbacks are lambdas that capture nothing, so they report through variables at
 * namespace scope, which must be cleared before each test, and the callbacks themselves must be
 * removed after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/HostCallbacks.h"
#include "core/TempFolder.h"
#include "core/TestRoot.h"
#include "project/Project.h"
#include "core/DebugManager.h"
#include "core/Log.h"

namespace {

using KS::Device;
using KS::Vector2;

// Copies the argument once, so a getter passed in runs a single time. Being a macro, it makes a
// failure point at the calling line, and the do/while wrapper lets it stand as one statement. The
// 0.01 tolerance is what allows a table to say 341.33 for 341.333.
#define EXPECT_VECTOR_NEAR(actual, ex, ey)            \
    do {                                               \
        Vector2 value = (actual);                      \
        EXPECT_NEAR(value.x, (ex), 0.01f) << #actual;  \
        EXPECT_NEAR(value.y, (ey), 0.01f) << #actual;  \
    } while (0)

// Defaults to the 1024 by 768 stage that most expected values are computed from.
Device::ViewportSettings Viewport(int32_t origin, int32_t resize, int32_t width = 1024, int32_t height = 768)
{
    // Aggregate initialisation goes by position, so this order must match the field order of
    // ViewportSettings.
    return {origin, resize, width, height};
}

TEST(DeviceTest, InitGivesANewProjectsViewportAndAnEmptyWindow)
{
    // No settings are passed, so the size checked below is the one the root comes up with by
    // itself.
    TestRoot root(KS::AppRoot::kModeEditor);
    const Device::ViewportSettings& settings = root.Device().GetViewportSettings();
    EXPECT_EQ(settings.width, 1024);
    EXPECT_EQ(settings.height, 768);
    EXPECT_EQ(root.Device().GetWindowSize(), Vector2::ZERO);
    EXPECT_EQ(root.Device().GetWindowSizeFrame(), 0);
}

TEST(DeviceTest, CornersAndCentresFollowTheOriginAndMatchWindow)
{
    // One row: the two settings, then the expected corners and centre of the viewport and of the
    // window.
    struct Case {
        int32_t origin;
        int32_t resize;
        Vector2 viewportBottomLeft, viewportTopRight, viewportCenter;
        Vector2 windowBottomLeft, windowTopRight, windowCenter;
    };
    const Vector2 window{800, 600};
    // A centre origin puts half the size on each side of zero: 1024 by 768 gives corners at (-512,
    // -384) and (512, 384). Bottom-left starts at zero, so the centre is (512, 384). Only
    // kMatchWindow makes the viewport take the window's 800 by 600; the window's own corners
    // depend on the origin alone.
    const Case cases[] = {
        {KS::Project::kOriginCenter, KS::Project::kDontResize, {-512, -384}, {512, 384}, {0, 0}, {-400, -300}, {400, 300}, {0, 0}},
        {KS::Project::kOriginBottomLeft, KS::Project::kDontResize, {0, 0}, {1024, 768}, {512, 384}, {0, 0}, {800, 600}, {400, 300}},
        {KS::Project::kOriginBottomLeft, KS::Project::kMatchWindow, {0, 0}, {800, 600}, {400, 300}, {0, 0}, {800, 600}, {400, 300}},
        {KS::Project::kOriginCenter, KS::Project::kMatchWindow, {-400, -300}, {400, 300}, {0, 0}, {-400, -300}, {400, 300}, {0, 0}},
        {KS::Project::kOriginCenter, KS::Project::kPreserveAspect, {-512, -384}, {512, 384}, {0, 0}, {-400, -300}, {400, 300}, {0, 0}},
    };
    for (const Case& c : cases) {
        // All rows share the same expectations, so the trace is what tells which row failed.
        SCOPED_TRACE(testing::Message() << "origin " << c.origin << " resize " << c.resize);
        Device::ViewportSettings settings = Viewport(c.origin, c.resize);
        // The settings go in by address; declared before the root, they are destroyed after it.
        TestRoot root(KS::AppRoot::kModePlayer, &settings);
        root.Device().SetWindowSize(window);
        EXPECT_VECTOR_NEAR(root.Device().GetViewportBottomLeft(), c.viewportBottomLeft.x, c.viewportBottomLeft.y);
        EXPECT_VECTOR_NEAR(root.Device().GetViewportTopRight(), c.viewportTopRight.x, c.viewportTopRight.y);
        EXPECT_VECTOR_NEAR(root.Device().GetViewportCenter(), c.viewportCenter.x, c.viewportCenter.y);
        EXPECT_VECTOR_NEAR(root.Device().GetWindowBottomLeft(), c.windowBottomLeft.x, c.windowBottomLeft.y);
        EXPECT_VECTOR_NEAR(root.Device().GetWindowTopRight(), c.windowTopRight.x, c.windowTopRight.y);
        EXPECT_VECTOR_NEAR(root.Device().GetWindowCenter(), c.windowCenter.x, c.windowCenter.y);
    }
}

TEST(DeviceTest, ScaleAndOffsetForEveryResizeBehaviour)
{
    // The axis ratios are 2048/1024 = 2 and 1024/768 = 4/3. Stretching uses both, growing the
    // larger, preserving the aspect the smaller. With a bottom-left origin the offset is half the
    // space left over: (2048 - 1024 * 4/3) / 2 = 341.33, or (1024 - 768) / 2 = 128 unscaled.
    // Growing overshoots the height, 768 * 2 = 1536, yet its offset stays 0 rather than turning
    // negative. With a centre origin the offset is half the window.
    struct Case {
        // The editor rows expect a scale of 1 whatever the resize setting, so only the origin
        // still matters there.
        int32_t mode;
        int32_t origin;
        int32_t resize;
        // Only the width varies between rows; the height stays 768.
        int32_t stageWidth;
        Vector2 scale;
        Vector2 offset;
    };
    constexpr int32_t kPlayer = KS::AppRoot::kModePlayer;
    constexpr int32_t kEditor = KS::AppRoot::kModeEditor;
    constexpr int32_t kBottomLeft = KS::Project::kOriginBottomLeft;
    constexpr int32_t kCenter = KS::Project::kOriginCenter;
    // A 2048 by 1024 window around a 1024 by 768 stage.
    const Case cases[] = {
        {kPlayer, kBottomLeft, KS::Project::kDontResize, 1024, {1, 1}, {512, 128}},
        {kPlayer, kBottomLeft, KS::Project::kStretchToFill, 1024, {2, 4.0f / 3}, {0, 0}},
        {kPlayer, kBottomLeft, KS::Project::kGrowToFit, 1024, {2, 2}, {0, 0}},
        {kPlayer, kBottomLeft, KS::Project::kPreserveAspect, 1024, {4.0f / 3, 4.0f / 3}, {341.33f, 0}},
        // The stage is the window: no margin, whatever the project's stage size.
        {kPlayer, kBottomLeft, KS::Project::kMatchWindow, 1024, {1, 1}, {0, 0}},
        {kPlayer, kCenter, KS::Project::kDontResize, 1024, {1, 1}, {1024, 512}},
        {kPlayer, kCenter, KS::Project::kPreserveAspect, 1024, {4.0f / 3, 4.0f / 3}, {1024, 512}},
        {kPlayer, kCenter, KS::Project::kGrowToFit, 1024, {2, 2}, {1024, 512}},
        // A zero stage width is not divided by: the axis takes the window's size.
        {kPlayer, kBottomLeft, KS::Project::kStretchToFill, 0, {2048, 4.0f / 3}, {1024, 0}},
        {kEditor, kBottomLeft, KS::Project::kStretchToFill, 1024, {1, 1}, {0, 0}},
        {kEditor, kBottomLeft, KS::Project::kPreserveAspect, 1024, {1, 1}, {0, 0}},
        {kEditor, kBottomLeft, KS::Project::kGrowToFit, 1024, {1, 1}, {0, 0}},
        {kEditor, kCenter, KS::Project::kGrowToFit, 1024, {1, 1}, {1024, 512}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " origin " << c.origin << " resize " << c.resize
                                        << " width " << c.stageWidth);
        Device::ViewportSettings settings = Viewport(c.origin, c.resize, c.stageWidth, 768);
        TestRoot root(c.mode, &settings);
        root.Device().SetWindowSize({2048, 1024});
        // No row expects -1, so a call that leaves its outputs unwritten cannot pass.
        Vector2 scale{-1, -1};
        Vector2 offset{-1, -1};
        root.Device().GetViewportScaleAndOffset(scale, offset);
        EXPECT_VECTOR_NEAR(scale, c.scale.x, c.scale.y);
        EXPECT_VECTOR_NEAR(offset, c.offset.x, c.offset.y);
    }
}

TEST(DeviceTest, WindowSizeStampsTheFrameOnlyWhenItReallyChanges)
{
    TestRoot root(KS::AppRoot::kModeEditor);
    // Moves off frame 0, because the stamp starts at 0 and a missing update would otherwise go
    // unnoticed.
    for (int frame = 0; frame < 3; ++frame) {
        root.Time().NextFrame();
    }
    root.Device().SetWindowSize({640, 480});
    EXPECT_EQ(root.Device().GetWindowSizeFrame(), 3);

    root.Time().NextFrame();
    // Both axes differ by only 0.002, which counts as the same size: neither the stored size nor
    // the stamp may move, although the frame has advanced.
    root.Device().SetWindowSize({640.002f, 479.998f});
    EXPECT_EQ(root.Device().GetWindowSize(), (Vector2{640, 480}));
    EXPECT_EQ(root.Device().GetWindowSizeFrame(), 3);

    // A whole unit on one axis is enough to count as a change, and the stamp takes the current
    // frame, 4.
    root.Device().SetWindowSize({641, 480});
    EXPECT_EQ(root.Device().GetWindowSize(), (Vector2{641, 480}));
    EXPECT_EQ(root.Device().GetWindowSizeFrame(), 4);
}

// Host side of the service callbacks.
std::vector<std::string> sOpened;
std::vector<std::string> sLogLines;
std::vector<int32_t> sModesSet;
int sQuits = 0;
// Identifier and shown flag of each completion, in the order they arrive.
std::vector<std::pair<uint64_t, bool>> sAdAnswers;
std::string sAdText;

// Player root with a debug manager whose lines the tests can read back, separate from the host's
// log.
class DeviceServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These variables outlive the fixture object, so results of an earlier test would still be
        // here.
        sOpened.clear();
        sLogLines.clear();
        sModesSet.clear();
        sQuits = 0;
        sAdAnswers.clear();
        sAdText.clear();
        KS::HostCallbacks::SetLog([](const char* line) { sLogLines.emplace_back(line); }, nullptr);
        KS::Handle<KS::AppRoot> root = KS::AppRoot::GetInstance(mRoot.Pool());
        root->Set<KS::DebugManager>(KS::ObjectTracker::GetInstance()->CreateObject<KS::DebugManager>(mRoot.Pool()));
        // Points the debug file into the temporary folder, so nothing is written beside the test
        // binary.
        root->Get<KS::DebugManager>()->SetDebugFileName((mFolder / "debug").c_str());
    }
    KS::DebugManager& Debug() const { return *KS::AppRoot::GetInstance(mRoot.Pool())->Get<KS::DebugManager>(); }
    void TearDown() override
    {
        // The callbacks are not owned by the fixture and would stay set for the next test;
        // ServicesFallBackWithoutCallbacks depends on finding none.
        KS::HostCallbacks::SetLog(nullptr, nullptr);
        KS::HostCallbacks::Set(&KS::HostCallbacks::openURL, nullptr);
        KS::HostCallbacks::Set(&KS::HostCallbacks::quit, nullptr);
        KS::HostCallbacks::Set(&KS::HostCallbacks::setWindowMode, nullptr);
        KS::HostCallbacks::Set(&KS::HostCallbacks::getWindowMode, nullptr);
        KS::HostCallbacks::Set(&KS::HostCallbacks::showAd, nullptr);
    }

    // Declared before the root so that it is destroyed after it: the root's debug manager has its
    // file in this folder.
    TempFolder mFolder;
    TestRoot mRoot{KS::AppRoot::kModePlayer};
};

TEST_F(DeviceServicesTest, OnlyWebAddressesReachTheHost)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::openURL, [](const char* address) { sOpened.emplace_back(address); });
    // The scheme is matched without regard to case but must stand at the very start with both
    // slashes, so a leading space or a single slash is refused. Null is refused like the empty
    // string.
    struct Case {
        const char* address;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.org/a?b=c", true},
        {"HTTP://EXAMPLE.ORG", true},
        {"hTtPs://example.org", true},
        {"mailto:someone@example.org", false},
        {"/etc/passwd", false},
        {"file:///etc/passwd", false},
        {"http:/missing-slash", false},
        {" https://leading-space", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address != nullptr ? c.address : "(null)");
        sOpened.clear();
        sLogLines.clear();
        // The debug log is not cleared between rows, so counts are relative. The old count is also
        // the absolute index of the next line added.
        int32_t linesBefore = Debug().GetTotalLogCount();
        mRoot.Device().OpenURL(c.address);
        // The refusal is the designer's to see; the host's log stays quiet either way.
        EXPECT_TRUE(sLogLines.empty());
        if (c.opened) {
            ASSERT_EQ(sOpened.size(), 1u);
            // The address arrives unchanged, capitals included.
            EXPECT_EQ(sOpened[0], c.address);
            EXPECT_EQ(Debug().GetTotalLogCount(), linesBefore);
        } else {
            EXPECT_TRUE(sOpened.empty());
            // A std::string must not be built from a null pointer, so null is written as empty
            // text between the quotes.
            std::string expected = std::string("Error: ** Open URL refused: \"") +
                                   (c.address != nullptr ? c.address : "") + "\" is not an http or https address.";
            ASSERT_EQ(Debug().GetTotalLogCount(), linesBefore + 1);
            std::string line = Debug().GetLogTextAbsolute(linesBefore);
            // Searches within the line, so text around the message does not matter.
            EXPECT_NE(line.find(expected), std::string::npos) << line;
            EXPECT_EQ(Debug().GetLogTagAbsolute(linesBefore), KS::kDebugTagError);
        }
    }
}

TEST_F(DeviceServicesTest, ServicesFallBackWithoutCallbacks)
{
    mRoot.Device().OpenURL("https://example.org");  // nothing to call, nothing refused
    EXPECT_TRUE(sLogLines.empty());
    mRoot.Device().Quit();
    mRoot.Device().SetWindowMode(Device::kFullScreen);
    // The full-screen request above leaves no trace: without a host callback the mode reads as
    // windowed.
    EXPECT_EQ(mRoot.Device().GetWindowMode(), Device::kWindowed);

    // With no host to show the ad, the device itself answers false, and does so before ShowAd
    // returns, so a caller is not left waiting.
    mRoot.Device().ShowAd("text", 77, [](uint64_t id, bool shown) { sAdAnswers.emplace_back(id, shown); });
    ASSERT_EQ(sAdAnswers.size(), 1u);
    EXPECT_EQ(sAdAnswers[0], std::make_pair(uint64_t(77), false));
    mRoot.Device().ShowAd("text", 78, nullptr);  // no completion: nothing to answer
}

TEST_F(DeviceServicesTest, ServicesReachTheirCallbacks)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::quit, [] { ++sQuits; });
    KS::HostCallbacks::Set(&KS::HostCallbacks::setWindowMode, [](int32_t mode) { sModesSet.push_back(mode); });
    KS::HostCallbacks::Set(&KS::HostCallbacks::getWindowMode, [] { return int32_t(Device::kFullScreen); });
    // This host answers at once; the completion must be given the same identifier that came in.
    KS::HostCallbacks::Set(&KS::HostCallbacks::showAd, [](const char* text, uint64_t id, KS::HostCallbacks::AdCompletion completion) {
        sAdText = text;
        completion(id, true);
    });

    mRoot.Device().Quit();
    EXPECT_EQ(sQuits, 1);
    mRoot.Device().SetWindowMode(Device::kFullScreen);
    mRoot.Device().SetWindowMode(Device::kWindowed);
    // The modes reach the host as plain numbers in call order: full screen is 0, windowed is 1.
    EXPECT_EQ(sModesSet, (std::vector<int32_t>{0, 1}));
    // Windowed was set last, yet full screen is returned: the answer comes from the host callback
    // and not from a remembered request.
    EXPECT_EQ(mRoot.Device().GetWindowMode(), Device::kFullScreen);
    mRoot.Device().ShowAd("watch this", 9, [](uint64_t id, bool shown) { sAdAnswers.emplace_back(id, shown); });
    EXPECT_EQ(sAdText, "watch this");
    ASSERT_EQ(sAdAnswers.size(), 1u);
    EXPECT_EQ(sAdAnswers[0], std::make_pair(uint64_t(9), true));
}

} // namespace
