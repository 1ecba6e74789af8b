/*
 * Checks that one field of the host's callback block can be changed without losing the others, and
 * that callbacks can be swapped while another thread logs. The log callbacks only bump atomic
 * counters, so a test can count lines without caring which one received them. TearDown sets the
 * log, error and quit callbacks back to null, so a later test doesn't inherit them.
 */
#include "core/HostCallbacks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/Log.h"

namespace {

std::atomic<int> sFirstLines{0};
std::atomic<int> sSecondLines{0};

void First(const char*) { ++sFirstLines; }
void Second(const char*) { ++sSecondLines; }
void Quit() {}

class HostCallbacksTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        KS::HostCallbacks::SetLog(nullptr, nullptr);
        KS::HostCallbacks::Set(&KS::HostCallbacks::quit, nullptr);
    }
};

TEST_F(HostCallbacksTest, SettingOneFieldKeepsTheOthers)
{
    KS::HostCallbacks::SetLog(&First, &Second);
    KS::HostCallbacks::Set(&KS::HostCallbacks::quit, &Quit);
    std::shared_ptr<const KS::HostCallbacks> block = KS::HostCallbacks::Current();
    EXPECT_EQ(block->log, &First);
    EXPECT_EQ(block->error, &Second);
    EXPECT_EQ(block->quit, &Quit);
    EXPECT_EQ(block->openURL, nullptr);
}

// A worker logging while the host swaps the log callback reaches one of the
// two callbacks every time, never a torn or freed block.
TEST_F(HostCallbacksTest, LoggingWhileTheCallbackChangesDeliversEveryLine)
{
    sFirstLines = 0;
    sSecondLines = 0;
    // A callback is installed before the worker starts, so a line logged ahead of the first swap
    // is counted too.
    KS::HostCallbacks::SetLog(&First, &First);
    constexpr int kLines = 2000;
    std::thread worker([] {
        for (int i = 0; i < kLines; ++i) {
            KS::LogMessage("line %d", __FILE__, __LINE__, i);
        }
    });
    for (int i = 0; i < 200; ++i) {
        KS::HostCallbacks::SetLog(i % 2 == 0 ? &Second : &First, &First);
    }
    worker.join();
    EXPECT_EQ(sFirstLines + sSecondLines, kLines);
}

} // namespace
