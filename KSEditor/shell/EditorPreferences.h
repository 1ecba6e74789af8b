#pragma once

#include <cstdint>
#include <string>

namespace KS {

class Archive;
class EditorUI;

// "kestrine.prefs" in the shell's preferences folder: one archive, one
// top-level entry per setting, found by its four-character type. Loading
// reads a regular file of bounded size only; saving replaces the file
// whole through a temporary file, so a failed write keeps the old one.
class EditorPreferences {
public:
    static constexpr const char* kFileName = "kestrine.prefs";
    // Far beyond what the settings take: a larger file is not ours.
    static constexpr uint64_t kMaxFileSize = 1 << 20;

    explicit EditorPreferences(EditorUI& editor) : mEditor(editor) {}

    // True when the file was read and decoded; otherwise nothing changes
    // but a new client identifier.
    bool Load();
    // The file held a token of an earlier version ('ACCK'): it must be
    // written again at once, without it.
    bool NeedsRewrite() const { return mNeedsRewrite; }
    // Nothing is written, and nothing reported, when the file cannot be.
    void Save();

    std::string GetPath() const;

private:
    void ReadSettings(const Archive& archive);
    void AddSettings(Archive& archive) const;
    void LoadAccount(const Archive& archive);
    void SaveAccount(Archive& archive) const;

    EditorUI& mEditor;
    bool mNeedsRewrite = false;
};

} // namespace KS
