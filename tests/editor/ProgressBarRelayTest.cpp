#include "editor/ProgressBarRelay.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/ProgressRecorder.h"

namespace {

using Call = ProgressRecorder::Call;

std::vector<ProgressRecorder::Kind> Kinds(const std::vector<Call>& calls)
{
    std::vector<ProgressRecorder::Kind> kinds;
    for (const Call& call : calls) {
        kinds.push_back(call.kind);
    }
    return kinds;
}

// Statuses from a worker reach the host at the flush, the latest alone and
// before the hide; none arrives while the bar is closed.
TEST(ProgressBarRelayTest, TheHostSeesTheLatestStatusAndNoneOnceHidden)
{
    ProgressRecorder host;
    KS::ProgressBarRelay relay;
    relay.SetStatus("before any show", 0.1f);
    relay.Flush();
    EXPECT_TRUE(host.Calls().empty()) << "a closed bar takes no status";

    relay.Show("Work");
    std::thread worker([&relay] {
        relay.SetStatus("a", 0.25f);
        relay.SetStatus("b", 0.5f);
        relay.Hide();
        relay.SetStatus("after the hide", 0.75f);
    });
    worker.join();
    relay.Flush();
    relay.Flush();
    const std::vector<Call> calls = host.Calls();
    ASSERT_EQ(Kinds(calls), (std::vector<ProgressRecorder::Kind>{ProgressRecorder::kShow, ProgressRecorder::kStatus,
                                                                  ProgressRecorder::kHide}));
    EXPECT_EQ(calls[1].text, "b");
    EXPECT_FLOAT_EQ(calls[1].fraction, 0.5f);
    for (const Call& call : calls) {
        EXPECT_TRUE(call.onMainThread);
    }

    // Shown again before the hide went out: the bar stays open and takes statuses.
    host.Clear();
    relay.Show("First");
    relay.Hide();
    relay.Show("Second");
    relay.SetStatus("c", 0.5f);
    relay.Flush();
    EXPECT_EQ(Kinds(host.Calls()), (std::vector<ProgressRecorder::Kind>{ProgressRecorder::kShow,
                                                                         ProgressRecorder::kShow,
                                                                         ProgressRecorder::kStatus}));
}

} // namespace
