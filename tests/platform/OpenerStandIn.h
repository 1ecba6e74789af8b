#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/TempFolder.h"

// Puts folder first on PATH while it lives.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& folder, bool keepRest = false)
    {
        const char* old = std::getenv("PATH");
        mHad = old != nullptr;
        mOld = mHad ? old : "";
        std::string path = keepRest && mHad ? folder + ":" + mOld : folder;
        setenv("PATH", path.c_str(), 1);
    }
    ~ScopedPath()
    {
        if (mHad) {
            setenv("PATH", mOld.c_str(), 1);
        } else {
            unsetenv("PATH");
        }
    }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    bool mHad = false;
    std::string mOld;
};

// A stand-in xdg-open first on PATH: a script that writes its argument count
// and arguments, one a line, into a file of its folder.
class OpenerStandIn {
public:
    OpenerStandIn()
    {
        if (!mFolder.Valid()) {
            return;
        }
        std::string script = mFolder / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "printf '%s\\n' \"$#\" \"$@\" > \"" << Record() << ".part\"\n"
                                 "mv \"" << Record() << ".part\" \"" << Record() << "\"\n";
        mValid = chmod(script.c_str(), 0755) == 0;
        mPath = std::make_unique<ScopedPath>(mFolder.Path(), true);
    }

    bool Valid() const { return mValid; }
    // A file that only a command run from the address would make.
    std::string Marker(int number) const { return mFolder / ("ran" + std::to_string(number)); }

    // The lines the opener wrote, once it has; the record is taken away for the next run.
    std::vector<std::string> WaitForArguments() const
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(Record()) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::vector<std::string> lines;
        std::ifstream file(Record());
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        std::filesystem::remove(Record());
        return lines;
    }

    // True while a run's record waits to be taken.
    bool HasArguments() const { return std::filesystem::exists(Record()); }

private:
    std::string Record() const { return mFolder / "arguments"; }

    TempFolder mFolder;
    bool mValid = false;
    std::unique_ptr<ScopedPath> mPath;
};
