/*
 * Builds small zips that imitate a packaged application, runs them through copying, renaming and
 * extraction, and checks the results with other tools. The zipinfo program reports modes, versions
 * and methods, libzip hands out the raw compressed bytes, and the file system shows what was
 * extracted. The fixture makes a new template for each test and routes log lines into a shared
 * list, so tests can count the errors reported. Further tests feed in names that point outside the
 * target folder, broken zips and a damaged central directory, and expect a refusal that leaves
 * things as they were.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/HostCallbacks.h"
#include "core/Log.h"
#include "core/TempFolder.h"
#include "core/PlayerArchive.h"
#include "core/PosixFile.h"
#include "core/PosixPath.h"
#include "core/ZipCentralDirectory.h"

// Handed to the spawned programs, so they run with the environment of the test itself.
extern char** environ;

namespace {

// Has to live outside the fixture, because the log callback is a lambda without captures and can
// reach only static data.
std::vector<std::string> sErrorLines;

// Input for MakeZip; for a folder entry the data and the deflate flag are not used.
struct TemplateEntry {
    std::string name;  // a trailing "/" makes a folder entry
    std::string data;
    uint32_t mode;     // Unix mode with type bits
    bool deflate;
};

// Version made by of Info-ZIP 3.0 on Unix, which libzip never writes itself.
constexpr uint16_t kInfoZipUnix = 0x031E;

// Near-identical numbered lines, so deflate has something to shrink: the line "ab" with count 2
// gives "ab0" and "ab1", each with a line end.
std::string Compressible(const char* line, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += line + std::to_string(i) + "\n";
    }
    return text;
}

const std::vector<TemplateEntry>& PlayerTemplate()
{
    // Besides ordinary files and folders the list holds a setuid file, a setgid file and a
    // symbolic link whose data is its target. The string with 0x7f is split in two because a
    // following E would be read as part of the hex number.
    static const std::vector<TemplateEntry> entries = {
        {"Player.app/", "", 040755, false},
        {"Player.app/Contents/Info.plist", Compressible("<key>CFBundleName</key>", 200), 0100644, true},
        {"Player.app/Contents/MacOS/Player", Compressible("\x7f" "ELF player code ", 400), 0100755, true},
        {"Player.app/Contents/Resources/", "", 040755, false},
        {"Player.app/Contents/MacOS/helper", "setuid", 0104755, true},
        {"Player.app/Contents/MacOS/tool", "setgid", 0102755, false},
        {"Player.app/Contents/Frameworks/Current", "A", 0120777, false},
        {"readme.txt", Compressible("Read me, line ", 50), 0100644, false},
    };
    return entries;
}

// A file that cannot be opened reads as an empty string, so callers that compare with empty
// content do not notice a missing one.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWhole(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary and closes at the end of the statement, so the bytes are in the
    // file before the caller goes on.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Builds the zip with libzip, then sets every record's version made by the
// way another writer would have.
void MakeZip(const std::string& path, const std::vector<TemplateEntry>& entries)
{
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const TemplateEntry& entry : entries) {
        zip_int64_t index;
        if (!entry.name.empty() && entry.name.back() == '/') {
            index = zip_dir_add(archive, entry.name.c_str(), 0);
        } else {
            // The last argument 0 leaves the data with the caller; libzip reads it during
            // zip_close, so the entries have to live until then.
            zip_source_t* data = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
            ASSERT_NE(data, nullptr);
            index = zip_file_add(archive, entry.name.c_str(), data, 0);
            // Checked already here because the index is cast to unsigned on the next line, where
            // -1 would become a huge number.
            ASSERT_GE(index, 0) << entry.name << ": " << zip_strerror(archive);
            ASSERT_EQ(zip_set_file_compression(archive, zip_uint64_t(index), entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                               9),
                      0);
        }
        ASSERT_GE(index, 0) << entry.name;
        // Zip keeps the Unix mode in the upper 16 bits of the external attributes: 0100755 is
        // 0x81ED and is stored as 0x81ED0000.
        ASSERT_EQ(zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, entry.mode << 16), 0);
    }
    // libzip writes the file only when it closes the archive, so the records can be changed only
    // after this line.
    ASSERT_EQ(zip_close(archive), 0);

    int file = KS::PosixFile::OpenForUpdate(path.c_str());
    ASSERT_GE(file, 0);
    std::vector<KS::ZipCentralDirectory::Record> records;
    ASSERT_TRUE(KS::ZipCentralDirectory::Read(file, records));
    for (KS::ZipCentralDirectory::Record& record : records) {
        record.versionMadeBy = kInfoZipUnix;
        ASSERT_TRUE(KS::ZipCentralDirectory::WriteAttributes(file, record));
    }
    ASSERT_TRUE(KS::PosixFile::Close(file));
}

// Runs a program with an argument vector (no shell) and returns its standard output.
std::string RunProgram(const std::vector<std::string>& arguments, int* exitStatus)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        // Leaves exitStatus unset, so a caller should start it with a value that means failure.
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in the order they are added: the write end has to be copied to
    // standard output before the original is closed.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        // The spawn call wants pointers to non-const characters; the strings belong to the caller
        // and outlive it.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    // The argument vector must end with a null pointer.
    argv.push_back(nullptr);
    pid_t child = 0;
    int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // As long as the parent holds a write end open, the read below would never see the end of the
    // output.
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    ssize_t length;
    // The pipe is drained before waiting, as a child with more output than the pipe holds would
    // block and never exit. If the spawn failed there is nothing to read.
    while (spawned == 0 && (length = read(pipeEnds[0], buffer, sizeof(buffer))) > 0) {
        output.append(buffer, size_t(length));
    }
    close(pipeEnds[0]);
    int status = -1;
    // A program that was not started or was ended by a signal reports -1, which no normal exit
    // status equals.
    if (spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        *exitStatus = WEXITSTATUS(status);
    } else {
        *exitStatus = -1;
    }
    return output;
}

struct Listed {
    std::string mode;     // as "ls -l" shows it
    std::string version;  // of the writing software
    std::string method;
};

// zipinfo's short listing: mode, version, system, size, type, method, date, time, name.
std::map<std::string, Listed> ListWithZipinfo(const std::string& zipPath)
{
    // Starts as failure, since RunProgram does not set it when no pipe can be made.
    int exitStatus = -1;
    std::string output = RunProgram({"zipinfo", zipPath}, &exitStatus);
    EXPECT_EQ(exitStatus, 0) << output;
    std::map<std::string, Listed> listed;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> parts;
        for (std::string field; fields >> field;) {
            parts.push_back(field);
        }
        // The heading "Zip file size: 900 bytes, number of entries: 8" also has nine fields, so
        // the ten characters of a mode like "-rw-r--r--" are what tells entries apart. Names with
        // spaces give more fields and are left out.
        if (parts.size() == 9 && parts[0].size() == 10) {
            listed[parts[8]] = {parts[0], parts[1], parts[5]};
        }
    }
    return listed;
}

// The stored bytes of every entry, compressed as they are, by name.
std::map<std::string, std::string> CompressedBytes(const std::string& zipPath)
{
    std::map<std::string, std::string> bytes;
    int code = 0;
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_RDONLY, &code);
    EXPECT_NE(archive, nullptr);
    if (archive == nullptr) {
        return bytes;
    }
    for (zip_int64_t index = 0; index < zip_get_num_entries(archive, 0); ++index) {
        // This flag makes libzip return the bytes as stored, without inflating them.
        zip_file_t* entry = zip_fopen_index(archive, zip_uint64_t(index), ZIP_FL_COMPRESSED);
        EXPECT_NE(entry, nullptr);
        std::string data;
        char buffer[4096];
        zip_int64_t length;
        // An entry that could not be opened has already failed the expectation; the null check
        // only keeps the loop off it.
        while (entry != nullptr && (length = zip_fread(entry, buffer, sizeof(buffer))) > 0) {
            data.append(buffer, size_t(length));
        }
        if (entry != nullptr) {
            zip_fclose(entry);
        }
        bytes[zip_get_name(archive, zip_uint64_t(index), 0)] = data;
    }
    // Closes the archive without writing; nothing was changed.
    zip_discard(archive);
    return bytes;
}

class PlayerArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mTemp.Path().empty());
        mFolder = mTemp.Path();
        mTemplate = mFolder + "/Player.zip";
        mCopy = mFolder + "/Game.zip";
        // Built before the list of log lines is cleared, so each test starts with no lines from
        // the setup.
        MakeZip(mTemplate, PlayerTemplate());
        sErrorLines.clear();
        KS::HostCallbacks::SetLog(nullptr, [](const char* line) { sErrorLines.emplace_back(line); });
    }
    // Takes the callback away again, so tests outside this fixture do not add to the list.
    void TearDown() override { KS::HostCallbacks::SetLog(nullptr, nullptr); }

    // Owns the folder in which the paths below lie, and outlives the body of each test.
    TempFolder mTemp;
    std::string mFolder;
    std::string mTemplate;
    std::string mCopy;
};

TEST_F(PlayerArchiveTest, TranscribeRestoresModesAndAddsThePackage)
{
    std::string package = mFolder + "/game.kpk";
    WriteWhole(package, Compressible("package ", 100));
    ASSERT_TRUE(KS::PlayerArchive::Transcribe(mTemplate.c_str(), mCopy.c_str(), "Player.app/", "Game.app/",
                                              package.c_str(), "Game.app/Contents/Resources/game.kpk"));

    struct Expected {
        const char* name;
        const char* mode;
    };
    // setuid, setgid and link modes come back as plain files.
    const Expected expected[] = {
        {"Game.app/", "drwxr-xr-x"},
        {"Game.app/Contents/Info.plist", "-rw-r--r--"},
        {"Game.app/Contents/MacOS/Player", "-rwxr-xr-x"},
        {"Game.app/Contents/Resources/", "drwxr-xr-x"},
        {"Game.app/Contents/MacOS/helper", "-rwxr-xr-x"},
        {"Game.app/Contents/MacOS/tool", "-rwxr-xr-x"},
        {"Game.app/Contents/Frameworks/Current", "-rwxrwxrwx"},
        {"readme.txt", "-rw-r--r--"},
    };
    std::map<std::string, Listed> listed = ListWithZipinfo(mCopy);
    // One more than expected for the added package; an entry that was dropped or doubled under
    // another name would change the count.
    ASSERT_EQ(listed.size(), std::size(expected) + 1);
    for (const Expected& entry : expected) {
        // Asked before the lookups below, because the map's index operator would quietly create a
        // missing entry.
        ASSERT_EQ(listed.count(entry.name), 1u) << entry.name;
        EXPECT_EQ(listed[entry.name].mode, entry.mode) << entry.name;
        // The low byte of the version set in MakeZip is 0x1E, or 30, which zipinfo prints as 3.0;
        // the copy must take it over from the source.
        EXPECT_EQ(listed[entry.name].version, "3.0") << entry.name;
    }
    const Listed& added = listed["Game.app/Contents/Resources/game.kpk"];
    EXPECT_NE(added.version, "3.0");  // the writer's own
    // Only the beginning is compared, since zipinfo adds a letter for the deflate level. A missing
    // package would show here too, as its method would be empty.
    EXPECT_EQ(added.method.rfind("def", 0), 0u) << added.method;
}

TEST_F(PlayerArchiveTest, CopyAloneNeverCarriesUnsafeModes)
{
    KS::PlayerArchive archive;
    // Runs the copying step without MatchAttributes, so the mode bits must already be reduced in
    // what this step writes.
    ASSERT_TRUE(archive.CopyEntries(mTemplate.c_str(), mCopy.c_str(), "Player.app/", "Game.app/", nullptr, nullptr));
    std::map<std::string, Listed> listed = ListWithZipinfo(mCopy);
    EXPECT_EQ(listed["Game.app/Contents/MacOS/Player"].mode, "-rwxr-xr-x");
    EXPECT_EQ(listed["Game.app/Contents/MacOS/helper"].mode, "-rwxr-xr-x");
    EXPECT_EQ(listed["Game.app/Contents/MacOS/tool"].mode, "-rwxr-xr-x");
    EXPECT_EQ(listed["Game.app/Contents/Frameworks/Current"].mode, "-rwxrwxrwx");
}

TEST_F(PlayerArchiveTest, PrefixesRenameOnlyMatchingNames)
{
    struct Case {
        const char* oldPrefix;
        const char* newPrefix;
        const char* from;
        const char* to;
    };
    // A prefix is plain text, not a path component: "Player" also matches the start of
    // "Player.app", and an empty one matches every name. A name that does not match is copied
    // unchanged.
    const Case cases[] = {
        {"Player.app/", "Game.app/", "Player.app/Contents/Info.plist", "Game.app/Contents/Info.plist"},
        {"Player.app/", "Game.app/", "readme.txt", "readme.txt"},
        {"", "Out/", "readme.txt", "Out/readme.txt"},
        {"", "Out/", "Player.app/", "Out/Player.app/"},
        {"Player", "My Game", "Player.app/Contents/MacOS/Player", "My Game.app/Contents/MacOS/Player"},
    };
    for (const Case& c : cases) {
        // The same target is used in every round, so each run has to replace the copy left by the
        // one before.
        ASSERT_TRUE(KS::PlayerArchive::Transcribe(mTemplate.c_str(), mCopy.c_str(), c.oldPrefix, c.newPrefix,
                                                  nullptr, nullptr));
        std::map<std::string, std::string> names = CompressedBytes(mCopy);
        // Equal counts show that renaming neither dropped an entry nor merged two.
        EXPECT_EQ(names.size(), PlayerTemplate().size()) << c.oldPrefix;
        EXPECT_EQ(names.count(c.to), 1u) << c.oldPrefix << " -> " << c.newPrefix << ": " << c.to;
    }
}

TEST_F(PlayerArchiveTest, CopiedEntriesKeepTheirCompressedBytes)
{
    ASSERT_TRUE(KS::PlayerArchive::Transcribe(mTemplate.c_str(), mCopy.c_str(), "Player.app/", "Game.app/", nullptr,
                                              nullptr));
    std::map<std::string, std::string> source = CompressedBytes(mTemplate);
    std::map<std::string, std::string> copy = CompressedBytes(mCopy);
    ASSERT_EQ(copy.size(), source.size());
    for (const auto& [name, bytes] : source) {
        // The 11 characters cut off are "Player.app/"; names without the prefix, such as
        // readme.txt, are looked up as they are.
        std::string renamed = name.rfind("Player.app/", 0) == 0 ? "Game.app/" + name.substr(11) : name;
        ASSERT_EQ(copy.count(renamed), 1u) << renamed;
        // Identical compressed bytes mean the data was passed through and not packed anew.
        EXPECT_EQ(copy[renamed], bytes) << renamed;
    }
    std::map<std::string, Listed> before = ListWithZipinfo(mTemplate);
    std::map<std::string, Listed> after = ListWithZipinfo(mCopy);
    // The method must survive as well: a stored entry may not come out deflated.
    EXPECT_EQ(after["readme.txt"].method, "stor");
    EXPECT_EQ(after["Game.app/Contents/Info.plist"].method, before["Player.app/Contents/Info.plist"].method);
}

TEST_F(PlayerArchiveTest, ExtractWritesEveryEntryBelowTheFolder)
{
    std::string out = mFolder + "/out";
    ASSERT_TRUE(KS::PlayerArchive::Extract(mTemplate.c_str(), out.c_str()));
    for (const TemplateEntry& entry : PlayerTemplate()) {
        std::string path = out + "/" + entry.name;
        if (entry.name.back() == '/') {
            EXPECT_TRUE(std::filesystem::is_directory(path)) << path;
        } else {
            // Looks at the path itself without following links, so the template's link entry must
            // come out as a plain file holding its target text "A".
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) << path;
            EXPECT_EQ(ReadWhole(path), entry.data) << path;
        }
    }
    // A successful run reports nothing to the log.
    EXPECT_TRUE(sErrorLines.empty());
}

TEST_F(PlayerArchiveTest, ExtractRefusesNamesThatLeaveTheFolder)
{
    struct Case {
        std::string name;
        bool extracts;
    };
    const Case cases[] = {
        {"../escaped.txt", false},
        {"a/../../escaped.txt", false},
        {"a/b/..", false},
        {"..\\escaped.txt", false},
        {"a\\..\\..\\escaped.txt", false},
        {"\\escaped.txt", false},
        {"C:\\escaped.txt", false},
        {mFolder + "/escaped.txt", false},
        {"notes..txt", true},
        {"..hidden/x.txt", true},
    };
    // Two levels deep, so that a name climbing one level up would land in out, still inside the
    // temporary folder where the checks below can see it.
    std::string out = mFolder + "/out/inner";
    for (const Case& c : cases) {
        sErrorLines.clear();
        std::string zipPath = mFolder + "/hostile.zip";
        // A harmless entry comes first, so a refusal has to come from looking at the second name.
        MakeZip(zipPath, {{"ok.txt", "fine", 0100644, false}, {c.name, "escaped", 0100644, false}});
        EXPECT_EQ(KS::PlayerArchive::Extract(zipPath.c_str(), out.c_str()), c.extracts) << c.name;
        EXPECT_FALSE(std::filesystem::exists(mFolder + "/escaped.txt")) << c.name;
        EXPECT_FALSE(std::filesystem::exists(mFolder + "/out/escaped.txt")) << c.name;
        // Each refusal logs exactly one line, and an accepted name none, even when it has two dots
        // inside a segment.
        EXPECT_EQ(sErrorLines.size(), c.extracts ? 0u : 1u) << c.name;
    }
}

TEST_F(PlayerArchiveTest, TranscribeRefusesNamesThatWouldLeaveTheFolder)
{
    struct Case {
        const char* name;
        const char* oldPrefix;
        const char* newPrefix;
        bool copies;
    };
    // The rules apply to the name the copy holds, after renaming.
    const Case cases[] = {
        {"Player.app/../evil", "Player.app/", "Renamed/", false},
        {"../evil", "Player.app/", "Game.app/", false},
        {"Player.app/evil", "Player.app/", "../", false},
        {"Player.app/evil", "Player.app/", "/tmp/", false},
        {"Player.app/evil", "Player.app/", "C:", false},
        {"Player.app/a\\..\\..\\evil", "Player.app/", "Game.app/", false},
        {"../evil", "../", "Safe/", true},
        {"Player.app/notes..txt", "Player.app/", "Game.app/", true},
    };
    // Examples of the names judged: "Player.app/evil" with the new prefix "../" becomes "../evil"
    // and is refused, while "../evil" with "../" replaced by "Safe/" becomes "Safe/evil" and is
    // copied.
    std::string zipPath = mFolder + "/hostile.zip";
    for (const Case& c : cases) {
        sErrorLines.clear();
        MakeZip(zipPath, {{"ok.txt", "fine", 0100644, false}, {c.name, "escaped", 0100644, false}});
        EXPECT_EQ(KS::PlayerArchive::Transcribe(zipPath.c_str(), mCopy.c_str(), c.oldPrefix, c.newPrefix, nullptr,
                                                nullptr),
                  c.copies)
            << c.name << " with " << c.newPrefix;
        EXPECT_EQ(sErrorLines.size(), c.copies ? 0u : 1u) << c.name;
    }
}

TEST_F(PlayerArchiveTest, BadZipsFailAndChangeNothing)
{
    // The last sample has the signature of the end record but only 18 bytes, where the record
    // needs 22.
    const std::string contents[] = {"", "short", std::string(5000, 'x'), "PK\x05\x06 but truncated"};
    std::string out = mFolder + "/out";
    for (const std::string& bytes : contents) {
        std::string path = mFolder + "/bad.zip";
        WriteWhole(path, bytes);
        KS::PlayerArchive archive;
        EXPECT_FALSE(KS::PlayerArchive::Extract(path.c_str(), out.c_str())) << bytes.size();
        // Called on an object that has copied nothing, with a file that has no readable directory.
        EXPECT_FALSE(archive.MatchAttributes(path.c_str())) << bytes.size();
        EXPECT_FALSE(archive.CopyEntries(path.c_str(), mCopy.c_str(), "", "", nullptr, nullptr)) << bytes.size();
        // The source must still hold the same bytes after all three calls, including the one that
        // edits files in place.
        EXPECT_EQ(ReadWhole(path), bytes);
    }
    std::string missing = mFolder + "/missing.zip";
    EXPECT_FALSE(KS::PlayerArchive::Extract(missing.c_str(), out.c_str()));
    EXPECT_FALSE(KS::PlayerArchive::Transcribe(missing.c_str(), mCopy.c_str(), "", "", nullptr, nullptr));
    // A null prefix is refused, unlike an empty one, which earlier tests use with success.
    EXPECT_FALSE(KS::PlayerArchive::Transcribe(mTemplate.c_str(), mCopy.c_str(), nullptr, "", nullptr, nullptr));
    // The template is good here; the missing file to be added is what makes the call fail.
    EXPECT_FALSE(KS::PlayerArchive::Transcribe(mTemplate.c_str(), mCopy.c_str(), "", "", missing.c_str(), "extra"));
    // Checked after all the failed extractions: not even the target folder may be created for a
    // zip that cannot be opened.
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(PlayerArchiveTest, DamagedDirectoryIsLeftAsItWas)
{
    KS::PlayerArchive archive;
    // The copy is made by the same object that is asked to match attributes below.
    ASSERT_TRUE(archive.CopyEntries(mTemplate.c_str(), mCopy.c_str(), "Player.app/", "Game.app/", nullptr, nullptr));
    int file = KS::PosixFile::OpenForUpdate(mCopy.c_str());
    ASSERT_GE(file, 0);
    std::vector<KS::ZipCentralDirectory::Record> records;
    ASSERT_TRUE(KS::ZipCentralDirectory::Read(file, records));
    KS::PosixFile::Close(file);
    // The third record is the one to be damaged, so at least three must exist.
    ASSERT_GE(records.size(), 3u);

    std::string bytes = ReadWhole(mCopy);
    // The first two records stay intact on purpose: code that wrote each record as it went would
    // have changed them before reaching the broken one, and the comparison at the end would show
    // it.
    bytes[size_t(records[2].offset)] = 'X';  // break the third record's signature
    WriteWhole(mCopy, bytes);
    EXPECT_FALSE(archive.MatchAttributes(mCopy.c_str()));
    EXPECT_EQ(ReadWhole(mCopy), bytes);
}

TEST_F(PlayerArchiveTest, EmptyTemplateGivesAnEmptyZip)
{
    std::string empty = mFolder + "/Empty.zip";
    // The smallest valid zip is just the 22-byte end record: the signature and 18 zero bytes,
    // meaning no entries. The length 4 is spelled out for the signature; the zeros come from a
    // counted string.
    WriteWhole(empty, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    ASSERT_TRUE(KS::PlayerArchive::Transcribe(empty.c_str(), mCopy.c_str(), "Player.app/", "Game.app/", nullptr,
                                              nullptr));
    // With no entries to copy, the result must be the same 22 bytes.
    EXPECT_EQ(ReadWhole(mCopy), ReadWhole(empty));
    EXPECT_TRUE(KS::PlayerArchive::Extract(mCopy.c_str(), (mFolder + "/out").c_str()));
}

TEST_F(PlayerArchiveTest, CreateFoldersMakesEveryLevel)
{
    // The backslash plays two parts: a folder is made for the path cut off at it, a/b, while in
    // the full path the system takes "b\c" as one folder name.
    std::string deep = mFolder + "/a/b\\c/d";
    KS::PlayerArchive::CreateFolders(deep.c_str());
    KS::PlayerArchive::CreateFolders(deep.c_str());  // existing folders are no error
    EXPECT_TRUE(std::filesystem::is_directory(mFolder + "/a"));
    EXPECT_TRUE(std::filesystem::is_directory(mFolder + "/a/b"));  // "\\" separates too
    EXPECT_TRUE(std::filesystem::is_directory(mFolder + "/a/b\\c/d"));
    // The single-level call does report an existing folder, so CreateFolders has to pass over that
    // result to be repeatable.
    EXPECT_EQ(KS::PosixPath::MakeFolder(deep.c_str()), -1);
}

} // namespace
