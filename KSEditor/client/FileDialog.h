#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace KS {

class EditorUI;

// The editor's open and save panel, drawn inside the window: a message, the
// folder's listing in natural order, a path field (Enter confirms, Escape
// cancels) and its buttons. What it answers reaches the handlers after the
// frame, through the editor's queue. Every path typed or chosen is checked:
// links resolved, kept inside the folder the request names, the extension
// it asks for. Main thread only; one request at a time.
class FileDialog {
public:
    enum Mode { kChooseFolder, kOpenFile, kSaveFile };
    static constexpr size_t kMaxEntries = 4000;  // a listing stops there
    static constexpr float kWidth = 640.0f;
    static constexpr float kHeight = 440.0f;

    struct Request {
        Mode mode = kOpenFile;
        std::string message;
        std::string button;      // empty: "Open", or "Save" for a save
        std::string extension;   // without the dot; listed files, and the only kind chosen
        bool createsFolders = false;
        std::string folder;      // where the listing starts
        std::string name;        // the path field's preset
        std::string within;      // not empty: nothing outside this folder is listed or chosen
    };
    struct Entry {
        std::string name;
        bool folder = false;
    };
    // The absolute path, links in its folder resolved.
    using Done = std::function<void(const std::string& path)>;
    using Cancelled = std::function<void()>;

    explicit FileDialog(EditorUI& editor) : mEditor(editor) {}

    // Replaces an open request without answering it.
    void Open(const Request& request, Done done, Cancelled cancelled = nullptr);
    bool IsOpen() const { return mOpen; }
    // Once a frame, inside the UI's frame.
    void Draw();

    // What the controls do.
    void SetText(const std::string& text) { mText = text; }
    // Enter, or the confirming button: a folder typed is entered, a bad
    // path keeps the dialog open with the reason, a save onto a file asks
    // first, and a folder chosen where folders are made is made when missing.
    void Confirm();
    // Escape, or "Cancel": the replace question goes back to the listing, else the dialog closes.
    void Cancel();
    // Into a listed folder, ".." up; nothing for a name not listed.
    void EnterFolder(const std::string& name);
    // Makes the folder the path field names (else "untitled folder") and enters it.
    void NewFolder();

    const Request& GetRequest() const { return mRequest; }
    const std::string& GetFolder() const { return mFolder; }
    const std::vector<Entry>& GetEntries() const { return mEntries; }
    const std::string& GetText() const { return mText; }
    // Why the last confirmation was refused; empty when it was not.
    const std::string& GetError() const { return mError; }
    bool IsAskingToReplace() const { return !mReplacing.empty(); }

private:
    void List();
    // Makes the folder name in parent; false with the reason in mError when it cannot be.
    bool MakeFolder(const std::string& parent, const std::string& name);
    // Whether a file name has the requested extension.
    bool Matches(const std::string& name) const;
    // A copy: the path may be the replace question's, which this clears.
    void Finish(std::string path);
    // Where the text points, from the listed folder; empty for an empty text.
    std::string Target() const;
    std::string FolderTitle() const;
    void DrawListing();
    void DrawButtons();

    EditorUI& mEditor;
    Request mRequest;
    Done mDone;
    Cancelled mCancelled;
    std::string mFolder;  // resolved
    std::string mBoundary;  // the folder the listing may not leave, resolved at open; empty for none
    std::vector<Entry> mEntries;
    bool mTruncated = false;
    std::string mText;
    std::string mError;
    std::string mReplacing;  // the file a save would replace, while that is asked
    bool mOpen = false;
    bool mFocusField = false;
    int mSelected = -1;
};

} // namespace KS
