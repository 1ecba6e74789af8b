/*
 * Checks that named text values survive being saved to a file and loaded by another UserDefaults
 * object, and that odd input cannot distort them. Each test uses its own temporary folder. Reading
 * back through a second object matters, because the first would answer from memory.
 */
#include "client/UserDefaults.h"
#include "core/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace KS {
namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    TempFolder mTemp;
    std::filesystem::path mFolder{mTemp.Path()};
    std::string mPath{(mFolder / UserDefaults::kFileName).string()};
};

TEST_F(UserDefaultsTest, KeepsValuesBetweenRuns)
{
    UserDefaults first(mPath);
    first.Set("project bookmark", "/home/me/My Game");
    first.Set("KestrineWindow", "10 20 1280 720");
    ASSERT_TRUE(first.Save());
    UserDefaults second(mPath);
    second.Load();
    EXPECT_EQ(second.Get("project bookmark"), "/home/me/My Game");
    EXPECT_EQ(second.Get("KestrineWindow"), "10 20 1280 720");
    EXPECT_EQ(second.Get("missing"), "");
}

TEST_F(UserDefaultsTest, ALineBreakInAValueCannotAddAnEntry)
{
    UserDefaults first(mPath);
    first.Set("project bookmark", "/tmp/a\nKestrineWindow=0 0 1 1");
    ASSERT_TRUE(first.Save());
    UserDefaults second(mPath);
    second.Load();
    EXPECT_EQ(second.Get("KestrineWindow"), "");
    // The break is removed, not replaced by a space, and the rest stays part of the value. The
    // value also keeps its own equals sign.
    EXPECT_EQ(second.Get("project bookmark"), "/tmp/aKestrineWindow=0 0 1 1");
}

TEST_F(UserDefaultsTest, WhatIsNotARegularFileOfSaneSizeReadsAsEmpty)
{
    // Opening a pipe for reading normally waits for a writer, and here none ever comes, so Load
    // must turn it away without waiting.
    ASSERT_EQ(::mkfifo(mPath.c_str(), 0600), 0);
    UserDefaults fifo(mPath);
    fifo.Load();  // must not block
    EXPECT_EQ(fifo.Get("project bookmark"), "");
    std::filesystem::remove(mPath);
    {
        std::ofstream big(mPath);
        // The first line is a well-formed entry of 20 bytes, which puts the file 20 bytes over the
        // limit. An empty answer therefore means the whole file was refused, not just its tail.
        big << "project bookmark=/x\n" << std::string(UserDefaults::kMaxFileSize, 'y');
    }
    UserDefaults large(mPath);
    large.Load();
    EXPECT_EQ(large.Get("project bookmark"), "");
}

} // namespace
} // namespace KS
