#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh folder under /tmp for one test, removed with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/ks-test-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            mPath = pattern;
        }
    }
    ~TempFolder()
    {
        if (!mPath.empty()) {
            std::filesystem::remove_all(mPath);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};
