#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// A GNOME keyring of the test's own: a private session bus (dbus-run-session)
// and a fresh keyring unlocked with a throwaway password, its home, XDG and
// runtime folders under the test's scratch folder, so that nothing reaches the
// user's own bus or keyring. The test program runs itself again inside it for
// the one test:
//
//     if (!KeyringSession::Inside()) {
//         EXPECT_EQ(KeyringSession::RunInside("Suite.Test", scratch), 0);
//         return;
//     }
//     ASSERT_TRUE(KeyringSession::Unlock());
class KeyringSession {
public:
    static bool Inside() { return std::getenv(kInside) != nullptr; }

    // This program again, on the test named (Suite.Test) alone, in a new session
    // under home; its exit status, -1 when it could not run.
    static int RunInside(const std::string& test, const std::filesystem::path& home)
    {
        const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
        const std::string filter = "--gtest_filter=" + test;
        for (const char* folder : {"config", "data", "cache", "run"}) {
            std::filesystem::create_directories(home / folder);
        }
        std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
        const pid_t child = fork();
        if (child == 0) {
            setenv(kInside, "1", 1);
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
            setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
            setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
            // The user's bus is never reached, even before the new one is set.
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
            // A shard's share of the one test filtered in could be nothing.
            unsetenv("GTEST_TOTAL_SHARDS");
            unsetenv("GTEST_SHARD_INDEX");
            if (chdir(home.c_str()) != 0) {
                _exit(127);
            }
            std::vector<char*> argv{const_cast<char*>("dbus-run-session"), const_cast<char*>("--"),
                                    const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()), nullptr};
            execvp(argv[0], argv.data());
            _exit(127);
        }
        return Wait(child);
    }

    // Inside: starts the keyring's secret service on this session's bus, unlocked, and returns once it
    // answers (the daemon leaves its starting process only then); it ends with the bus.
    static bool Unlock()
    {
        int input[2];
        if (!Inside() || pipe(input) != 0) {
            return false;
        }
        const pid_t child = fork();
        if (child == 0) {
            dup2(input[0], STDIN_FILENO);
            close(input[0]);
            close(input[1]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            std::vector<char*> argv{const_cast<char*>("gnome-keyring-daemon"), const_cast<char*>("--unlock"),
                                    const_cast<char*>("--components=secrets"), nullptr};
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(input[0]);
        const char password[] = "kestrine-test";
        const bool written = write(input[1], password, sizeof password - 1) == ssize_t(sizeof password - 1);
        close(input[1]);
        return Wait(child) == 0 && written;
    }

private:
    static constexpr const char* kInside = "KS_KEYRING_SESSION";

    static int Wait(pid_t child)
    {
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child) {
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};
