/*
 * Checks what the editor's preferences file keeps across a save and a load, and what happens when
 * the file is damaged, is no regular file, cannot be written or sits behind a link. Tests describe
 * a file as a list of typed entries, which WriteFile packs into an archive, so that a single entry
 * can be dropped or spoiled. A second EditorUI pointed at the same temporary folder stands for the
 * next start of the editor. The client identifier is shared by the whole process and outlives an
 * editor, so it is cleared before a load that is judged by it.
 */
#include "shell/EditorPreferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "api/CommandConventions.h"
#include "core/Archive.h"
#include "core/ByteBuffer.h"
#include "core/TempFolder.h"
#include "platform/StderrCapture.h"
#include "shell/EditorUI.h"

namespace KS {
namespace {

// Ten digits, a dot and ten digits, 21 characters in all, which is the shape IsFreshClientID tests
// for.
constexpr const char* kGoodClient = "0000000042.0000000007";

// One entry of a preferences file as a test writes it.
struct Entry {
    // A four-character literal such as 'VARS', held as an integer.
    int32_t type;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> Byte(uint8_t value)
{
    return {value};
}

std::vector<uint8_t> Text(const char* text)
{
    // The extra byte takes the terminating zero along: Text("12345") is six bytes long.
    return std::vector<uint8_t>(text, text + std::strlen(text) + 1);
}

std::vector<uint8_t> Int(int32_t value)
{
    std::vector<uint8_t> bytes(4);
    // Copies the value in the machine's own byte order.
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// Every non-modal pane's entry, open, plus the rest of a current file.
std::vector<Entry> FullFile()
{
    std::vector<Entry> entries;
    for (int32_t pane : {'STAG', 'INSP', 'PROJ', 'SNAP', 'TOOL', 'OBJS', 'LAYR', 'VARS', 'PSET', 'TXDB', 'LIST',
                         'DBUG', 'CHAN', 'APAL', 'NETW'}) {
        entries.push_back({pane, Byte(1)});
    }
    // These values differ from the defaults the first-start test sees (theme 2, full screen on,
    // frame rate hidden), so a load that did nothing would be noticed. The 7 also shows that a
    // byte other than 1 counts as true.
    entries.push_back({'COLR', Int(5)});
    entries.push_back({'LPRJ', Text("/projects/Lantern")});
    entries.push_back({'ACID', Text(kGoodClient)});
    entries.push_back({'PLFS', Byte(0)});
    entries.push_back({'SFPS', Byte(7)});
    return entries;
}

std::vector<Entry> Without(std::vector<Entry> entries, int32_t type)
{
    // The list was passed by value, so the caller's entries stay as they were.
    std::erase_if(entries, [type](const Entry& entry) { return entry.type == type; });
    return entries;
}

std::vector<Entry> Replaced(std::vector<Entry> entries, int32_t type, std::vector<uint8_t> bytes)
{
    for (Entry& entry : entries) {
        if (entry.type == type) {
            // FullFile holds each type once, so the bytes are moved once. A list with the same
            // type twice would give its second entry a moved-from vector.
            entry.bytes = std::move(bytes);
        }
    }
    return entries;
}

class EditorPreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mEditor.SetPreferencesDirectory(mFolder.string() + "/");
        mEditor.Initialize();
        // An identifier left by an earlier test in this process would otherwise pass for one this
        // editor made.
        SetClientID("");
    }

    std::string PathOfFile() const { return (mFolder / EditorPreferences::kFileName).string(); }

    void WriteFile(const std::vector<Entry>& entries)
    {
        Archive archive;
        for (const Entry& entry : entries) {
            archive.Add(entry.type, -1, entry.bytes.data(), entry.bytes.size(), true);
        }
        ByteBuffer bytes;
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(archive.EncodeBuffer(bytes));
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when the next one reads it.
        std::ofstream(PathOfFile(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.Data()),
                                                            std::streamsize(bytes.Size()));
    }

    // Follows links, and gives an empty string rather than an error when the file cannot be
    // opened.
    std::string ReadFile() const
    {
        std::ifstream file(PathOfFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::set<std::string> OpenPanes() const
    {
        std::set<std::string> open;
        for (int index = 0; index < kStaticPaneCount; ++index) {
            if (mEditor.GetStaticPane(index)->IsOpen()) {
                open.insert(mEditor.GetStaticPane(index)->GetTitle());
            }
        }
        return open;
    }

    static bool IsFreshClientID(const char* id)
    {
        unsigned first = 0, second = 0;
        char tail = 0;
        // Each number takes at most ten digits, and the %c catches anything after them: two
        // conversions mean the text ended there, three that something followed. For "12345" the
        // length check fails first, so id[10] is not read.
        return std::strlen(id) == 21 && id[10] == '.' && std::sscanf(id, "%10u.%10u%c", &first, &second, &tail) == 2;
    }

    TempFolder mTemp;
    // Reads mTemp, so it has to be declared after it. Destruction runs the other way round, and
    // the editor is gone before the folder object.
    std::filesystem::path mFolder{mTemp.Path()};
    EditorUI mEditor;
};

// Thirteen titles, against fifteen open panes in FullFile, so an editor that fell back to its
// defaults can be told from one that loaded the whole file.
const std::set<std::string> kConstructionDefaults = {
    "Stage", "Inspector", "Project", "Snapshots", "Tools", "Objects", "Layers", "Variables",
    "Text Database Editor", "Lists", "Debug Log", "Channels", "Network"};

TEST_F(EditorPreferencesTest, AFirstStartKeepsTheDefaultsAndWritesThemAtOnce)
{
    mEditor.InitializePreferences();
    EXPECT_EQ(OpenPanes(), kConstructionDefaults);
    EXPECT_TRUE(mEditor.GetPlayInFullScreen());
    EXPECT_FALSE(mEditor.GetShowFPS());
    EXPECT_EQ(mEditor.GetColourTheme(), 2);
    EXPECT_TRUE(IsFreshClientID(GetClientID())) << GetClientID();
    // No frame is drawn in this test, so the request for the default layout is still waiting.
    EXPECT_TRUE(mEditor.Layout().IsResetRequested());
    // The file now exists with the defaults and the new identifier.
    const std::string written = ReadFile();
    EXPECT_NE(written.find(GetClientID()), std::string::npos);
    // A fresh editor has to accept the file, which shows that it is a readable archive and not
    // merely text containing the identifier.
    EditorUI second;
    second.SetPreferencesDirectory(mFolder.string() + "/");
    second.Initialize();
    EXPECT_TRUE(second.LoadPreferences());
}

TEST_F(EditorPreferencesTest, FilesOfEveryShapeLoadWhatIsSound)
{
    struct Case {
        const char* name;
        std::vector<Entry> file;
        bool loads;
        bool variablesOpen;
        int theme;
        bool freshClient;
    };
    // Each case after the first spoils one entry, and loading still succeeds: the damage costs
    // only that entry. With COLR cut to two of its four bytes, for example, the theme stays at the
    // default 2 while the path and the other panes come from the file.
    const std::vector<Case> cases = {
        {"whole", FullFile(), true, true, 5, false},
        {"a missing pane opens it closed", Without(FullFile(), 'VARS'), true, false, 5, false},
        {"no ACID makes a new one", Without(FullFile(), 'ACID'), true, true, 5, true},
        {"an empty pane entry counts as missing", Replaced(FullFile(), 'VARS', {}), true, false, 5, false},
        {"a short COLR keeps the default", Replaced(FullFile(), 'COLR', {1, 2}), true, true, 2, false},
        {"a short ACID makes a new one", Replaced(FullFile(), 'ACID', Text("12345")), true, true, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorUI editor;
        editor.SetPreferencesDirectory(mFolder.string() + "/");
        editor.Initialize();
        // Without this the good identifier of the case before would still be set, and a case
        // expecting a new one could not tell.
        SetClientID("");
        WriteFile(c.file);
        EXPECT_EQ(editor.LoadPreferences(), c.loads);
        EXPECT_EQ(editor.GetStaticPane(kVariablesPane)->IsOpen(), c.variablesOpen);
        // From here the checks cover entries that no case touches, so they hold for the whole
        // table.
        EXPECT_TRUE(editor.GetStaticPane(kInspectorPane)->IsOpen());
        EXPECT_EQ(editor.GetColourTheme(), c.theme);
        EXPECT_EQ(editor.GetLastProjectPath(), "/projects/Lantern");
        EXPECT_FALSE(editor.GetPlayInFullScreen());
        EXPECT_TRUE(editor.GetShowFPS());
        if (c.freshClient) {
            EXPECT_TRUE(IsFreshClientID(GetClientID())) << GetClientID();
        } else {
            EXPECT_STREQ(GetClientID(), kGoodClient);
        }
    }
}

TEST_F(EditorPreferencesTest, WhatIsNoPreferencesFileIsAFirstStart)
{
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"garbage", [](const std::string& path) { std::ofstream(path) << "not an archive at all, really"; }},
        {"empty", [](const std::string& path) { std::ofstream{path}; }},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears whatever kind of thing stands at the path, a folder included, and does not mind
        // finding nothing.
        std::filesystem::remove_all(PathOfFile());
        c.make(PathOfFile());
        // One editor serves all the cases, so the pane is put back to its default state before
        // each load.
        mEditor.GetStaticPane(kVariablesPane)->SetOpen(true);
        SetClientID("");
        // Opening a FIFO for reading normally waits for a writer, and here none ever comes.
        // Getting past this call is therefore part of what the FIFO case tests.
        EXPECT_FALSE(mEditor.LoadPreferences());
        EXPECT_EQ(OpenPanes(), kConstructionDefaults);
        // A load that fails still leaves the process with a usable identifier.
        EXPECT_TRUE(IsFreshClientID(GetClientID()));
    }
}

TEST_F(EditorPreferencesTest, ModalPanesAreNeitherSavedNorReopened)
{
    mEditor.GetStaticPane(kAboutPane)->SetOpen(true);
    // Closed against its default, so the second editor can only know this from the file.
    mEditor.GetStaticPane(kVariablesPane)->SetOpen(false);
    mEditor.SavePreferences();
    Archive archive;
    const std::string bytes = ReadFile();
    ASSERT_TRUE(archive.DecodeBuffer(ByteBuffer::CopyOf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
    for (int32_t modal : {'LGIN', 'PROG', 'MODL', 'ABOT'}) {
        // A result of -1 means the archive has no entry of that type. The look-up of 'VARS' below
        // shows that a pane which is closed is still written.
        EXPECT_EQ(archive.GetID(modal, 0), -1);
    }
    EXPECT_GE(archive.GetID('VARS', 0), 0);
    EditorUI second;
    second.SetPreferencesDirectory(mFolder.string() + "/");
    second.Initialize();
    ASSERT_TRUE(second.LoadPreferences());
    EXPECT_FALSE(second.GetStaticPane(kAboutPane)->IsOpen());
    EXPECT_FALSE(second.GetStaticPane(kVariablesPane)->IsOpen());
    EXPECT_TRUE(second.GetStaticPane(kInspectorPane)->IsOpen());
}

TEST_F(EditorPreferencesTest, AFailingWriteLeavesTheOldFileWhole)
{
    WriteFile(FullFile());
    const std::string before = ReadFile();
    // Makes the content to be saved differ from the old file, so a write that went through would
    // show in the comparison.
    mEditor.GetStaticPane(kVariablesPane)->SetOpen(false);
    // A one-byte file-size limit fails the write of the new file part way.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit tiny = saved;
    // Only the soft limit is lowered. The hard limit stays, which is what lets the process raise
    // the soft one again afterwards.
    tiny.rlim_cur = 1;
    // Has to come before the limit: by default this signal ends the process, while with it ignored
    // the write returns an error that the code can handle.
    signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    mEditor.SavePreferences();
    // Restored before anything else is written, since the limit holds for every file of the
    // process.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(ReadFile(), before);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder)) {
        left.push_back(entry.path().filename().string());
    }
    // The preferences file stands alone, so the failed attempt left no partial file beside it.
    EXPECT_EQ(left, std::vector<std::string>{EditorPreferences::kFileName});
}

// What cannot be read is kept beside as "<name>.bad", said in one line, before the defaults are written.
TEST_F(EditorPreferencesTest, AnUnreadableFileIsKeptAsideBeforeTheDefaultsReplaceIt)
{
    const std::string bad = PathOfFile() + ".bad";
    const std::string garbage = "not an archive at all, really";
    std::ofstream(PathOfFile()) << garbage;
    {
        StderrCapture capture;
        EXPECT_FALSE(mEditor.LoadPreferences());
        const std::string said = capture.Text();
        // The archive says why it refused the bytes; the file's fate is one line more.
        const size_t line = said.find(PathOfFile() + " could not be read: kept as " + bad);
        EXPECT_NE(line, std::string::npos) << said;
        // The name of the kept copy begins with the file's own path, so the search moves on by the
        // length of both names before it looks for another mention.
        EXPECT_EQ(said.find(PathOfFile(), line + 1 + PathOfFile().size() + bad.size()), std::string::npos) << said;
    }
    std::ifstream kept(bad, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), garbage);
    // The unreadable file has been moved away, so this save writes a new one and has to leave the
    // copy alone.
    mEditor.SavePreferences();
    EditorUI second;
    second.SetPreferencesDirectory(mFolder.string() + "/");
    second.Initialize();
    EXPECT_TRUE(second.LoadPreferences()) << "the defaults were written in its place";
    EXPECT_TRUE(std::filesystem::exists(bad));

    // A FIFO, and then a link leading nowhere, take the older copy's place.
    std::filesystem::remove(PathOfFile());
    // mkfifo fails if anything exists at the path, hence the removal of the saved file just
    // before.
    ASSERT_EQ(::mkfifo(PathOfFile().c_str(), 0600), 0);
    EXPECT_FALSE(mEditor.LoadPreferences());
    // symlink_status looks at the entry itself. That matters for the link below, which leads
    // nowhere and would count as missing if it were followed.
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(bad)));
    // This would throw if the FIFO were still at the path, so it relies on the load above having
    // moved it aside.
    std::filesystem::create_symlink(mFolder / "nowhere", PathOfFile());
    EXPECT_FALSE(mEditor.LoadPreferences());
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(bad)));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(PathOfFile())));
}

// A preferences file kept elsewhere behind a link stays behind it: the file it leads to is replaced.
TEST_F(EditorPreferencesTest, ALinkedFileIsWrittenThroughTheLink)
{
    TempFolder dotfiles;
    const std::filesystem::path real = std::filesystem::path(dotfiles.Path()) / "kestrine-preferences";
    WriteFile(FullFile());
    // A rename works only within one file system, so both temporary folders have to be on the same
    // one.
    std::filesystem::rename(PathOfFile(), real);
    std::filesystem::create_symlink(real, PathOfFile());
    ASSERT_TRUE(mEditor.LoadPreferences());
    const std::string before = ReadFile();
    mEditor.GetStaticPane(kVariablesPane)->SetOpen(false);
    mEditor.SavePreferences();
    // Renaming a new file over the path would have turned the link into a plain file; it has to
    // remain a link.
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(PathOfFile())));
    EXPECT_NE(ReadFile(), before) << "read through the link, the new file";
    EditorUI second;
    second.SetPreferencesDirectory(mFolder.string() + "/");
    second.Initialize();
    ASSERT_TRUE(second.LoadPreferences());
    EXPECT_FALSE(second.GetStaticPane(kVariablesPane)->IsOpen());
}

} // namespace
} // namespace KS
