/*
 * Points the process's standard error at an unlinked temporary file and puts the old descriptor
 * back on destruction. If no temporary file can be made, stderr stays as it was and reading gives
 * empty text, so callers check Valid() first.
 */
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

// Sends fd 2 to a temporary file while alive; Lines() reads what was written.
class StderrCapture {
public:
    StderrCapture()
    {
        std::fflush(stderr);
        char pattern[] = "/tmp/ks-stderr-XXXXXX";
        mFile = mkstemp(pattern);
        if (mFile >= 0) {
            unlink(pattern);
            // The old target must be duplicated first, since dup2 closes it on fd 2.
            mSaved = dup(STDERR_FILENO);
            dup2(mFile, STDERR_FILENO);
        }
    }
    ~StderrCapture()
    {
        if (mFile >= 0) {
            std::fflush(stderr);
            dup2(mSaved, STDERR_FILENO);
            close(mSaved);
            close(mFile);
        }
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    bool Valid() const { return mFile >= 0; }
    std::string Text() const
    {
        std::string text;
        char block[4096];
        for (off_t offset = 0;;) {
            // pread leaves the file offset alone; fd 2 shares that offset, so a plain read could
            // move where the next write lands.
            const ssize_t read = pread(mFile, block, sizeof(block), offset);
            if (read <= 0) {
                return text;
            }
            text.append(block, size_t(read));
            offset += read;
        }
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        const std::string text = Text();
        size_t start = 0;
        // Text after the last newline is left out: "a\nb" gives only "a".
        for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

private:
    int mFile = -1;
    int mSaved = -1;
};
