// The editor's preferences file, "kestrine.prefs", read as the editor's
// start reads it: whatever is in it, a load keeps what is sound and never
// reads past an entry.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/EditorUI.h"
#include "shell/EditorPreferences.h"

namespace {

// One folder for the whole run, its file replaced by every input.
const std::string& Folder()
{
    static const std::string folder = [] {
        static char pattern[] = "/tmp/ks-fuzz-prefs-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            abort();
        }
        std::atexit([] { std::filesystem::remove_all(pattern); });
        return std::string(pattern) + "/";
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::ofstream(Folder() + KS::EditorPreferences::kFileName, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    KS::EditorUI editor;
    editor.SetPreferencesDirectory(Folder());
    editor.Initialize();
    editor.LoadPreferences();
    return 0;
}
