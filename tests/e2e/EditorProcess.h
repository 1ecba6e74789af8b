#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KSBuildPaths.h"

// kestrine-editor on the test's own X display, with a settings folder of the test's own.
class EditorProcess {
public:
    EditorProcess(const std::string& display, const std::filesystem::path& home, const std::vector<std::string>& arguments)
        : mLog(home / ("run-" + std::to_string(sRuns++) + ".log"))
    {
        mPid = fork();
        if (mPid == 0) {
            const int log = open(mLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            setenv("DISPLAY", display.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
            setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            std::vector<char*> argv{const_cast<char*>(KS_EDITOR_PROGRAM)};
            for (const std::string& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            execv(KS_EDITOR_PROGRAM, argv.data());
            _exit(127);
        }
    }
    ~EditorProcess() { Stop(); }

    pid_t Pid() const { return mPid; }
    // Whether it ended by itself; its exit status is then Stop's answer.
    bool HasExited()
    {
        int status = 0;
        if (mPid > 0 && waitpid(mPid, &status, WNOHANG) == mPid) {
            mPid = -1;
            mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return mPid <= 0;
    }
    // SIGTERM, as a desktop's logout sends; the exit status, -1 when it had to be killed.
    int Stop()
    {
        if (mPid <= 0) {
            return mStatus;
        }
        kill(mPid, SIGTERM);
        // Shutting down under the sanitizers on a loaded machine takes more than 10 s at times.
        for (int tries = 0; tries < 600; ++tries) {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return mStatus;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
        mPid = -1;
        return mStatus = -1;
    }
    std::string Log() const
    {
        std::ifstream file(mLog);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // Seconds of processor time the program has used so far.
    double CpuSeconds() const
    {
        std::ifstream stat("/proc/" + std::to_string(mPid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        unsigned long long user = 0, system = 0;
        for (int index = 3; index <= 15 && fields >> field; ++index) {
            if (index == 14) {
                user = std::stoull(field);
            } else if (index == 15) {
                system = std::stoull(field);
            }
        }
        return double(user + system) / double(sysconf(_SC_CLK_TCK));
    }

private:
    static inline int sRuns = 0;
    std::filesystem::path mLog;
    pid_t mPid = -1;
    int mStatus = -1;
};
