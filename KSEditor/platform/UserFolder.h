#pragma once

#include <filesystem>
#include <string>

namespace KS {

// The user's base folders as the XDG rules name them, for the host programs.
class UserFolder {
public:
    // $variable/Kestrine, or ~/fallback/Kestrine when the variable is unset
    // or relative (a relative value counts as unset); empty when neither it
    // nor HOME names a folder. Nothing is made.
    static std::filesystem::path Kestrine(const char* variable, const char* fallback);
    // HOME, or "/" without one: where the file dialogs start by default.
    static std::string Home();
    // The user's temporary folder: TMPDIR when it is absolute, else "/tmp".
    static std::string Temporary();
};

} // namespace KS
