#include <gtest/gtest.h>

#include <vector>

#include "render/PerfStats.h"
#include "shell/EditorShellFixture.h"
#include "shell/PlayerStage.h"

namespace KS {
namespace {

class EditorUITest : public EditorShellFixture {};

// The panes of one identifier in list order, the list emptied first.
TEST_F(EditorUITest, PopupPanesAreFoundByTheirIdentifierInListOrder)
{
    StartEditor(true);
    mDriver.Frames(2);
    auto* first = new PlayerStage("Player 2", 'STG1', 1);
    auto* other = new PlayerStage("Player 3", 'STG2', 2);
    auto* second = new PlayerStage("Player 2 again", 'STG1', 1);
    for (Pane* pane : {static_cast<Pane*>(first), static_cast<Pane*>(other), static_cast<Pane*>(second)}) {
        mEditor.NewPopupPane(pane);
    }
    std::vector<Pane*> found = {other};
    mEditor.FindPopupPaneByIdentifier('STG1', found);
    EXPECT_EQ(found, (std::vector<Pane*>{first, second}));
    mEditor.FindPopupPaneByIdentifier('ACTN', found);
    EXPECT_TRUE(found.empty());
}

TEST_F(EditorUITest, PerformanceStatisticsComeFromTheHookAlone)
{
    PerfStats stats;
    EXPECT_FALSE(mEditor.QueryPerfStats(&stats));
    mEditor.Hooks().queryPerformanceStats = [](PerfStats* out) { out->cpuFrameTime = 4.5; };
    EXPECT_FALSE(mEditor.QueryPerfStats(nullptr));
    ASSERT_TRUE(mEditor.QueryPerfStats(&stats));
    EXPECT_EQ(stats.cpuFrameTime, 4.5);
}

} // namespace
} // namespace KS
