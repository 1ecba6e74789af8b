#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace KS {

// Recursive listings of a folder the user's files decide, for the file
// layer beside PosixFile and PosixPath. A link is followed only when what it
// leads to lies inside the listed folder, and each folder is entered once, so
// neither a link out nor a link loop carries the walk elsewhere or round for
// ever. Does not log.
class PosixFolder {
public:
    static constexpr int kMaxDepth = 64;

    // Appends folder + the relative path of every regular file below folder
    // (which ends in '/'), sorted by path, so every machine lists alike. Stops
    // at maxFiles files. False when the folder cannot be read.
    static bool ListFiles(const std::string& folder, size_t maxFiles, std::vector<std::string>& paths);
};

} // namespace KS
