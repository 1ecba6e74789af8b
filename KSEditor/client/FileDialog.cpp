/*
 * Runs one file or folder request as a modal panel. Open fixes the boundary and the starting
 * folder, Draw shows the state each frame and turns clicks and keys into Confirm, Cancel,
 * EnterFolder or NewFolder, and these change the folder, the text or the error. The text field is
 * the single source of the choice: a click in the listing only fills it, and Confirm checks what
 * it holds. An accepted path goes through Finish, which closes the panel and queues the handler.
 */
#include "client/FileDialog.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <filesystem>

#include "platform/FileSystem_Base.h"
#include "platform/NaturalSort.h"
#include "platform/UserFolder.h"
#include "shell/EditorUI.h"

namespace KS {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPopupTitle = "File Dialog";
constexpr const char* kUntitledFolder = "untitled folder";
constexpr int kMaxUntitledFolders = 100;
constexpr float kButtonWidth = 110.0f;
const ImVec4 kErrorColour(0.85f, 0.2f, 0.2f, 1.0f);

std::string Quoted(const std::string& text)
{
    return "\u201c" + text + "\u201d";
}

std::string NameOf(const std::string& path)
{
    // A path ending in a slash, such as "/", has no filename part, so the path itself is returned
    // and messages are not left with an empty name.
    const fs::path name = fs::path(path).filename();
    return name.empty() ? path : name.string();
}

std::string ParentOf(const std::string& path)
{
    const std::string parent = fs::path(path).parent_path().string();
    return parent.empty() ? "/" : parent;
}

std::string Child(const std::string& folder, const std::string& name)
{
    // The root already ends in a slash; joining it like other folders would give "//name".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

bool IsFolder(const std::string& path)
{
    // The overload with an error code does not throw: a missing or unreadable path counts as no
    // folder.
    std::error_code error;
    return fs::is_directory(path, error);
}

bool IsFile(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

} // namespace

void FileDialog::Open(const Request& request, Done done, Cancelled cancelled)
{
    mRequest = request;
    mDone = std::move(done);
    mCancelled = std::move(cancelled);
    mText = request.name;
    mError.clear();
    mReplacing.clear();
    // The boundary is resolved before the start folder, which is tested against it. Both are
    // resolved paths, so links cannot make the comparison differ.
    mBoundary = request.within.empty() ? std::string() : FileSystem_Base::ResolvedPath(request.within);
    std::string start = FileSystem_Base::ResolvedPath(request.folder);
    if (start.empty() || !IsFolder(start) ||
        (!mBoundary.empty() && !FileSystem_Base::IsInsideFolder(start, mBoundary))) {
        // A start that is missing, no folder or outside the boundary falls back to the boundary,
        // or to the home folder when there is none.
        start = !mBoundary.empty() ? mBoundary : FileSystem_Base::ResolvedPath(UserFolder::Home());
    }
    mFolder = start.empty() ? "/" : start;
    List();
    mOpen = true;
    mFocusField = true;
}

bool FileDialog::Matches(const std::string& name) const
{
    const std::string suffix = "." + mRequest.extension;
    // The name must be longer than the suffix, so a bare ".txt" does not match "txt", and the case
    // must agree. With no extension requested nothing matches, and the listing shows folders
    // alone.
    return !mRequest.extension.empty() && name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void FileDialog::List()
{
    mEntries.clear();
    mTruncated = false;
    // The selection is an index into the old entries and would mark an unrelated row in the new
    // list.
    mSelected = -1;
    std::error_code error;
    // An error while reading ends the loop instead of throwing; the entries read so far are still
    // sorted and shown.
    for (fs::directory_iterator entry(mFolder, fs::directory_options::skip_permission_denied, error), end;
         !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.empty() || name[0] == '.') {
            continue;
        }
        std::error_code kind;
        const bool folder = entry->is_directory(kind);
        if (!folder && !(Matches(name) && entry->is_regular_file(kind))) {
            continue;
        }
        // A folder of a million files shows its first few thousand, in no worse than n log n.
        if (mEntries.size() == kMaxEntries) {
            mTruncated = true;
            break;
        }
        mEntries.push_back({name, folder});
    }
    std::sort(mEntries.begin(), mEntries.end(), [](const Entry& a, const Entry& b) {
        return NaturalSort::CompareLessThan(a.name.c_str(), b.name.c_str());
    });
}

std::string FileDialog::Target() const
{
    const std::string text = Trimmed(mText);
    if (text.empty()) {
        return {};
    }
    const std::string path = text[0] == '/' ? text : Child(mFolder, text);
    // Works on the text alone, without the disk: from "/p/a", "../b/" becomes "/p/b/" and then
    // "/p/b". The loop stops at one character so that "/" survives.
    std::string normal = fs::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') {
        normal.pop_back();
    }
    return normal;
}

std::string FileDialog::FolderTitle() const
{
    if (mBoundary.empty() || !FileSystem_Base::IsInsideFolder(mFolder, mBoundary)) {
        return mFolder;
    }
    // Inside a project the project's name leads, wherever it lies on this machine.
    return NameOf(mBoundary) + mFolder.substr(mBoundary.size());
}

void FileDialog::EnterFolder(const std::string& name)
{
    // Resolved before the boundary test, so a link inside the boundary that leads out of it is
    // refused by where it really points.
    const std::string next = FileSystem_Base::ResolvedPath(name == ".." ? ParentOf(mFolder) : Child(mFolder, name));
    if (next.empty() || !IsFolder(next)) {
        return;
    }
    if (!mBoundary.empty() && !FileSystem_Base::IsInsideFolder(next, mBoundary)) {
        mError = Quoted(name == ".." ? NameOf(ParentOf(mFolder)) : name) + " lies outside " +
                 Quoted(NameOf(mBoundary)) + ".";
        return;
    }
    mFolder = next;
    mError.clear();
    // A save keeps the name typed; elsewhere the field named the folder just entered.
    if (mRequest.mode != kSaveFile) {
        mText.clear();
    }
    List();
    mFocusField = true;
}

void FileDialog::NewFolder()
{
    std::string name = Trimmed(mText);
    if (name.empty()) {
        name = kUntitledFolder;
        // Tries "untitled folder", then "untitled folder 2", up to number 100. The last candidate
        // is not tested here; MakeFolder reports it if it is taken too.
        for (int number = 2; number <= kMaxUntitledFolders && fs::symlink_status(Child(mFolder, name)).type() !=
                                                                 fs::file_type::not_found;
             ++number) {
            name = std::string(kUntitledFolder) + " " + std::to_string(number);
        }
    }
    if (!MakeFolder(mFolder, name)) {
        return;
    }
    // The text named the new folder. A save keeps its text in EnterFolder, so without this the
    // folder's name would stay as the file's name.
    mText.clear();
    EnterFolder(name);
}

bool FileDialog::MakeFolder(const std::string& parent, const std::string& name)
{
    // These names would put the folder somewhere other than directly inside the parent.
    if (name == "." || name == ".." || name.find('/') != std::string::npos) {
        mError = "A folder's name cannot be " + Quoted(name) + " or hold \u201c/\u201d.";
        return false;
    }
    std::error_code error;
    // Looks at the entry itself without following it, so a link whose target is gone still counts
    // as taken.
    if (fs::symlink_status(Child(parent, name), error).type() != fs::file_type::not_found) {
        mError = Quoted(name) + " already exists.";
        return false;
    }
    if (!fs::create_directory(Child(parent, name), error)) {
        mError = Quoted(name) + " could not be made: " + error.message() + ".";
        return false;
    }
    return true;
}

void FileDialog::Confirm()
{
    // The question is already on screen, so a second confirmation means yes and the checks below
    // are not run again.
    if (!mReplacing.empty()) {
        Finish(mReplacing);
        return;
    }
    mError.clear();
    std::string target = Target();
    if (target.empty()) {
        if (mRequest.mode != kChooseFolder) {
            mError = mRequest.mode == kSaveFile ? "Type a name for the file." : "Choose a file.";
            return;
        }
        target = mFolder;
    }
    // Comes before the extension is added: if a folder "levels" exists, typing "levels" for a save
    // opens it and does not name a file "levels" plus extension.
    const std::string existing = FileSystem_Base::ResolvedPath(target);
    if (!existing.empty() && IsFolder(existing) && mRequest.mode != kChooseFolder) {
        // A folder typed in a file's place is opened, as a double click would.
        if (!mBoundary.empty() && !FileSystem_Base::IsInsideFolder(existing, mBoundary)) {
            mError = Quoted(NameOf(target)) + " lies outside " + Quoted(NameOf(mBoundary)) + ".";
            return;
        }
        mFolder = existing;
        mText.clear();
        List();
        mFocusField = true;
        return;
    }
    if (mRequest.mode == kSaveFile && !Matches(NameOf(target))) {
        target += "." + mRequest.extension;
    }
    // For a target that exists, this is used below as its resolved path; for a missing one, as the
    // resolved folder that would hold it, which is why the name is joined on again there.
    const std::string landing = FileSystem_Base::LandingPlace(target);
    const std::string shown = Quoted(NameOf(target));
    if (landing.empty()) {
        mError = mRequest.mode == kSaveFile ? "There is no folder to save " + shown + " in."
                                            : shown + " does not exist.";
        return;
    }
    // Tests the request's own text as well as the resolved boundary: if the boundary could not be
    // resolved, mBoundary is empty and every path is refused, not every path allowed.
    if (!mRequest.within.empty() && (mBoundary.empty() || !FileSystem_Base::IsInsideFolder(landing, mBoundary))) {
        mError = shown + " lies outside " + Quoted(NameOf(mRequest.within)) + ".";
        return;
    }
    const bool exists = !FileSystem_Base::ResolvedPath(target).empty();
    switch (mRequest.mode) {
    case kChooseFolder:
        if (!exists && mRequest.createsFolders) {
            // A new folder typed where one is chosen to be filled (a new project): made in the folder shown.
            if (MakeFolder(landing, NameOf(target))) {
                Finish(Child(landing, NameOf(target)));
            }
        } else if (exists && IsFolder(landing)) {
            Finish(landing);
        } else if (exists && IsFile(landing) && Matches(NameOf(landing))) {
            // The project file stands for its folder.
            Finish(ParentOf(landing));
        } else {
            mError = exists ? shown + " is not a folder." : shown + " does not exist.";
        }
        return;
    case kOpenFile:
        if (!exists) {
            mError = shown + " does not exist.";
        } else if (!IsFile(landing) || !Matches(NameOf(landing))) {
            mError = "Choose a \u201c." + mRequest.extension + "\u201d file.";
        } else {
            Finish(landing);
        }
        return;
    case kSaveFile:
        if (!exists) {
            Finish(Child(landing, NameOf(target)));
        } else if (!IsFile(landing)) {
            mError = shown + " cannot be replaced.";
        } else {
            // Nothing is answered yet. Draw now shows the question, and the next Confirm finishes
            // with this path while Cancel drops it.
            mReplacing = landing;
        }
        return;
    }
}

void FileDialog::Cancel()
{
    if (!mReplacing.empty()) {
        mReplacing.clear();
        mFocusField = true;
        return;
    }
    mOpen = false;
    // The handler is copied into the queued call, so a later Open that replaces mCancelled does
    // not change who is told.
    mEditor.Queue([cancelled = mCancelled] {
        if (cancelled) {
            cancelled();
        }
    });
}

void FileDialog::Finish(std::string path)
{
    // Only the flag changes here; Draw sees it at its end and closes the popup itself.
    mOpen = false;
    mReplacing.clear();
    // After the frame: a handler may load a project or a scene.
    mEditor.Queue([done = mDone, path = std::move(path)] {
        if (done) {
            done(path);
        }
    });
}

void FileDialog::DrawListing()
{
    const float footer = 3.0f * ImGui::GetFrameHeightWithSpacing();
    // ImGui wants EndChild even when BeginChild returns false. The negative height leaves three
    // rows free below for the message, the field and the buttons.
    if (!ImGui::BeginChild("##listing", ImVec2(0.0f, -footer), true)) {
        ImGui::EndChild();
        return;
    }
    const bool canGoUp = mFolder != "/" && (mBoundary.empty() || mFolder != mBoundary);
    // The name is only noted while rows are drawn. EnterFolder rebuilds mEntries, which would
    // invalidate the entry in use inside the loop.
    std::string enter;
    if (canGoUp && ImGui::Selectable("../", false, ImGuiSelectableFlags_AllowDoubleClick) &&
        ImGui::IsMouseDoubleClicked(0)) {
        enter = "..";
    }
    for (int index = 0; index < int(mEntries.size()); ++index) {
        const Entry& entry = mEntries[size_t(index)];
        ImGui::PushID(index);
        const std::string label = entry.folder ? entry.name + "/" : entry.name;
        if (ImGui::Selectable(label.c_str(), mSelected == index, ImGuiSelectableFlags_AllowDoubleClick)) {
            mSelected = index;
            mText = entry.name;
            mError.clear();
            if (ImGui::IsMouseDoubleClicked(0)) {
                enter = entry.name;
            }
        }
        ImGui::PopID();
    }
    if (mTruncated) {
        ImGui::TextDisabled("(only the first %zu are listed)", kMaxEntries);
    }
    ImGui::EndChild();
    if (enter.empty()) {
        return;
    }
    // The click has already put this name in the text field, so Confirm acts on the file that was
    // double-clicked.
    if (enter != ".." && IsFile(Child(mFolder, enter))) {
        Confirm();
    } else {
        EnterFolder(enter);
    }
}

void FileDialog::DrawButtons()
{
    const ImGuiStyle& style = ImGui::GetStyle();
    if (mRequest.createsFolders && mReplacing.empty()) {
        if (ImGui::Button("New Folder", ImVec2(kButtonWidth, 0.0f))) {
            NewFolder();
        }
        ImGui::SameLine();
    }
    const char* confirm = !mReplacing.empty()          ? "Replace"
                          : !mRequest.button.empty()   ? mRequest.button.c_str()
                          : mRequest.mode == kSaveFile ? "Save"
                                                       : "Open";
    // Places the pair against the right edge: with the content ending at 632 and a spacing of 8,
    // "Cancel" starts at 632 - 220 - 8 = 404.
    ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - 2.0f * kButtonWidth - style.ItemSpacing.x);
    if (ImGui::Button("Cancel", ImVec2(kButtonWidth, 0.0f))) {
        Cancel();
    }
    ImGui::SameLine();
    if (ImGui::Button(confirm, ImVec2(kButtonWidth, 0.0f))) {
        Confirm();
    }
}

void FileDialog::Draw()
{
    if (!mOpen) {
        return;
    }
    // ImGui popups must be opened within a frame, so Open only sets the flag and the popup follows
    // here.
    if (!ImGui::IsPopupOpen(kPopupTitle)) {
        ImGui::OpenPopup(kPopupTitle);
    }
    const ImGuiIO& io = ImGui::GetIO();
    // Centred anew each frame, so it follows a resized window: at 1280 by 720 the corner is at
    // 320, 140.
    ImGui::SetNextWindowPos(ImVec2((io.DisplaySize.x - kWidth) * 0.5f, (io.DisplaySize.y - kHeight) * 0.5f),
                            ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight), ImGuiCond_Always);
    if (!ImGui::BeginPopupModal(kPopupTitle, nullptr,
                                ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoSavedSettings)) {
        return;
    }
    if (!mRequest.message.empty()) {
        ImGui::TextUnformatted(mRequest.message.c_str());
    }
    ImGui::TextDisabled("%s", FolderTitle().c_str());
    DrawListing();
    if (!mReplacing.empty()) {
        ImGui::Text("%s already exists. Do you want to replace it?", Quoted(NameOf(mReplacing)).c_str());
    } else if (!mError.empty()) {
        ImGui::TextColored(kErrorColour, "%s", mError.c_str());
    } else {
        // Holds the row when there is no message, so the field and buttons do not jump.
        ImGui::NewLine();
    }
    ImGui::SetNextItemWidth(-1.0f);
    if (mFocusField) {
        // Applies to the next widget, so it must stay directly before the text field.
        ImGui::SetKeyboardFocusHere();
        mFocusField = false;
    }
    const char* hint = mRequest.mode == kSaveFile ? "Name" : "Path";
    const bool entered = ImGui::InputTextWithHint("##path", hint, &mText, ImGuiInputTextFlags_EnterReturnsTrue);
    // Asks about the last item drawn, so it must be read before DrawButtons adds others.
    const bool typing = ImGui::IsItemActive();
    DrawButtons();
    const bool focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    // The listing or a button may have finished the request earlier in this frame; without the
    // mOpen test the handler would be queued twice. The separate key test serves Enter when the
    // field is not being edited.
    if (mOpen && (entered || (focused && !typing && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false)))) {
        Confirm();
    } else if (mOpen && focused && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        Cancel();
    }
    // Must come before EndPopup, since it closes the popup being drawn.
    if (!mOpen) {
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

} // namespace KS
