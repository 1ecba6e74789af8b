/*
 * Writes packages through a storage object, reads them back through others, and compares every
 * byte with what was saved. The system's tar program serves as a second reader and, in one test,
 * as the writer, which ties the format to real tar archives. Several tests then alter single
 * header fields or cut the image and expect the members before the damage to stay available. Most
 * tests follow one path: set an output package, save, commit, then add the result as a source,
 * from a file or from a memory buffer. The last tests cover the start and complete calls for
 * loading, and several threads reading one source.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ByteFiles.h"
#include "SystemTar.h"
#include "TempFolder.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "core/PackageStorage.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Member = std::pair<std::string, Bytes>;

// Copies the characters only, without a terminating zero, so sizes match the text's length.
Bytes TextBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

class PackageStorageTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test writes to a folder that
    // was not made.
    void SetUp() override { ASSERT_TRUE(mFolder.Valid()); }

    static KS::Handle<KS::PackageStorage> MakeStorage()
    {
        return KS::Handle<KS::PackageStorage>(KS::ObjectTracker::GetInstance()->CreateObject<KS::PackageStorage>(0));
    }

    static bool Save(KS::PackageStorage* storage, const Member& member)
    {
        return storage->Save(member.first.c_str(), member.second.data(), member.second.size());
    }

    // Writes the members in order into a committed package.
    std::string WritePackage(const std::string& name, const std::vector<Member>& members)
    {
        // The path is returned even when a save failed: the expectations here record the failure
        // but do not stop the calling test.
        const std::string path = mFolder / name;
        KS::Handle<KS::PackageStorage> writer = MakeStorage();
        EXPECT_TRUE(writer->SetOutputPackage(path.c_str()));
        for (const Member& member : members) {
            EXPECT_TRUE(Save(writer.Get(), member)) << member.first;
        }
        // Committing closes the output, which the next line confirms; only then can the finished
        // package be read by another storage.
        writer->CommitToDisk();
        EXPECT_FALSE(writer->OutputPackageOpened());
        return path;
    }

    // Loads through the storage; false with an empty result when it fails.
    static bool Load(KS::PackageStorage* storage, const std::string& path, Bytes* out)
    {
        KS::ByteBuffer bytes;
        // Cleared first, so a failed load cannot leave the bytes of an earlier one in a buffer the
        // caller reuses.
        out->clear();
        if (!storage->Load(path.c_str(), bytes)) {
            // A failed load must leave the buffer untouched, not half filled.
            EXPECT_EQ(bytes.Data(), nullptr);
            return false;
        }
        // The bytes must belong to the buffer itself and not point into the package.
        EXPECT_TRUE(bytes.Owned());
        out->assign(bytes.Data(), bytes.Data() + bytes.Size());
        return true;
    }

    // Checks that the given members are there with the right content, but not that others are
    // missing; tests that care about absence ask Exists themselves.
    static void ExpectServes(KS::PackageStorage* storage, const std::vector<Member>& members)
    {
        for (const auto& [name, bytes] : members) {
            EXPECT_TRUE(storage->Exists(name.c_str())) << name;
            Bytes loaded;
            EXPECT_TRUE(Load(storage, name, &loaded)) << name;
            EXPECT_EQ(loaded, bytes) << name;
        }
    }

    // As a fixture member the folder outlives the storages, which are local to the test bodies.
    TempFolder mFolder;
    // Sizes around the 512-byte block, an empty file, bytes that are not text, a UTF-8 name.
    const std::vector<Member> mMembers{
        {"images/a.png", Bytes{0x89, 'P', 'N', 'G', 0x00, 0x1A}},
        {"sounds/caf\xC3\xA9.ogg", Bytes(512, 0x5A)},
        {"text/empty.txt", Bytes{}},
        {"scenes/Main Scene.sne", Bytes(1025, 0x00)},
        {"project.ksp", TextBytes("KSAR project")},
    };
};

TEST_F(PackageStorageTest, PackageFromFileAndFromMemoryServeTheSavedFiles)
{
    const std::string path = WritePackage("game.kpk", mMembers);
    // Declared before the storages, so the buffer behind the in-memory source stays alive for as
    // long as they do.
    const Bytes image = ReadFile(path);
    KS::Handle<KS::PackageStorage> fromFile = MakeStorage();
    KS::Handle<KS::PackageStorage> fromMemory = MakeStorage();
    ASSERT_TRUE(fromFile->AddSourcePackage(path.c_str()));
    ASSERT_TRUE(fromMemory->AddSourcePackageFromBuffer(image.data(), image.size()));
    // Both kinds of source get the same checks, so reading from a file and from memory cannot
    // drift apart.
    for (KS::PackageStorage* storage : {fromFile.Get(), fromMemory.Get()}) {
        EXPECT_TRUE(storage->PackageLoaded());
        ExpectServes(storage, mMembers);
        // One buffer serves all absent names; Load empties it each time.
        Bytes loaded;
        // Exact, case-sensitive names with no sanitising.
        for (const char* absent : {"Images/a.png", "images/a.png/", "file://images/a.png", "images", "missing"}) {
            EXPECT_FALSE(storage->Exists(absent)) << absent;
            EXPECT_FALSE(Load(storage, absent, &loaded)) << absent;
        }
    }
}

TEST_F(PackageStorageTest, SystemTarListsRegularFilesWithMode0664InSaveOrder)
{
    std::vector<Member> members(mMembers.begin(), mMembers.end());
    // Removes the second member, the one with the UTF-8 name; the copy is needed because the
    // shared list is const.
    members.erase(members.begin() + 1);  // tar escapes non-ASCII names in its listing
    const std::string path = WritePackage("game.kpk", members);
    ChildResult listing = ListWithSystemTar(path);
    ASSERT_EQ(listing.exitStatus, 0) << listing.output;
    std::vector<std::string> lines = Lines(listing.output);
    // Checked before the loop, which indexes the lines by member number; it also shows that
    // nothing but the members is listed.
    ASSERT_EQ(lines.size(), members.size()) << listing.output;
    for (size_t i = 0; i < members.size(); ++i) {
        // "-rw-rw-r-- 0/0 SIZE DATE TIME NAME", where the name may hold spaces.
        std::istringstream fields(lines[i]);
        // Owner, date and time are read only to step over them; they are not compared.
        std::string mode, owner, size, date, time, name;
        // Skipping the blanks before the name lets getline take the rest of the line whole, so
        // "scenes/Main Scene.sne" keeps its inner space.
        fields >> mode >> owner >> size >> date >> time >> std::ws;
        std::getline(fields, name);
        EXPECT_EQ(mode, "-rw-rw-r--") << lines[i];
        EXPECT_EQ(size, std::to_string(members[i].second.size())) << lines[i];
        EXPECT_EQ(name, members[i].first) << lines[i];
    }
}

TEST_F(PackageStorageTest, PackagesWithExtendedHeadersFromOtherTarsAreServed)
{
    // Long names make GNU and pax tars put extra header blocks before a member's own header.
    const std::string longName = std::string(60, 'd') + "/" + std::string(70, 'n') + ".txt";
    // The long name has 135 characters, more than the 100 bytes of a tar header's name field. It
    // sits between two short ones, so a reader that miscounts the extra blocks or the padding of
    // its 600 bytes also loses z.txt.
    const std::vector<Member> members{
        {"a.txt", TextBytes("first")}, {longName, Bytes(600, 0x4C)}, {"z.txt", TextBytes("last")}};
    // The 60-letter folder must exist on disk before the member inside it can be written.
    ASSERT_TRUE(std::filesystem::create_directories(mFolder / ("src/" + std::string(60, 'd'))));
    for (const Member& member : members) {
        WriteFile(mFolder / ("src/" + member.first), member.second);
    }
    for (const char* format : {"--format=gnu", "--format=pax"}) {
        const std::string package = mFolder / "other.tar";
        // The -C option makes tar store names relative to src, so they match the member names and
        // not the temporary path.
        ChildResult made = RunSystemTar({format, "-C", mFolder / "src", "-cf", package, "a.txt", longName, "z.txt"});
        ASSERT_EQ(made.exitStatus, 0) << format;
        // A new storage for each format, so nothing from the gnu round can answer in the pax
        // round.
        KS::Handle<KS::PackageStorage> storage = MakeStorage();
        ASSERT_TRUE(storage->AddSourcePackage(package.c_str())) << format;
        ExpectServes(storage.Get(), members);
    }
}

TEST_F(PackageStorageTest, PathSavedTwiceIsServedFromItsLaterCopy)
{
    // The two copies of a.txt stand around b.txt and differ in length, 5 bytes against 6, so
    // mixing the size of one with the data of the other would show.
    const std::string path = WritePackage(
        "twice.kpk", {{"a.txt", TextBytes("first")}, {"b.txt", TextBytes("other")}, {"a.txt", TextBytes("second")}});
    KS::Handle<KS::PackageStorage> storage = MakeStorage();
    ASSERT_TRUE(storage->AddSourcePackage(path.c_str()));
    ExpectServes(storage.Get(), {{"a.txt", TextBytes("second")}, {"b.txt", TextBytes("other")}});
}

TEST_F(PackageStorageTest, FailedOpenLeavesNoSourceAndAnEmptyDirectory)
{
    const std::string good = WritePackage("good.kpk", mMembers);
    // Committed without a single save; a package with no members counts as a failed open below.
    const std::string emptyPackage = WritePackage("empty.kpk", {});
    WriteFile(mFolder / "zero.kpk", {});
    // 3000 bytes make five full 512-byte blocks and a part of a sixth, so the refusal cannot rest
    // on the file being too short for a header.
    WriteFile(mFolder / "garbage.kpk", Bytes(3000, 0x41));
    const std::string failures[] = {mFolder / "missing.kpk", mFolder / "zero.kpk", mFolder / "garbage.kpk",
                                    emptyPackage, mFolder / ""};
    KS::Handle<KS::PackageStorage> storage = MakeStorage();
    for (const std::string& failure : failures) {
        // Each round first loads a good package, to prove that a failing open also drops the
        // source that was there before.
        ASSERT_TRUE(storage->AddSourcePackage(good.c_str()));
        ASSERT_TRUE(storage->Exists("project.ksp"));
        EXPECT_FALSE(storage->AddSourcePackage(failure.c_str())) << failure;
        EXPECT_FALSE(storage->PackageLoaded()) << failure;
        EXPECT_FALSE(storage->Exists("project.ksp")) << failure;
        Bytes loaded;
        EXPECT_FALSE(Load(storage.Get(), "project.ksp", &loaded)) << failure;
    }
    const Bytes garbage(3000, 0x41);
    // The buffer route must refuse the same bytes as the file route, and a null pointer even when
    // a size comes with it.
    EXPECT_FALSE(storage->AddSourcePackageFromBuffer(garbage.data(), garbage.size()));
    EXPECT_FALSE(storage->AddSourcePackageFromBuffer(nullptr, 100));
    EXPECT_FALSE(storage->PackageLoaded());
}

TEST_F(PackageStorageTest, NewOutputPackageCommitsThePreviousOne)
{
    const std::string first = mFolder / "first.kpk";
    const std::string second = mFolder / "second.kpk";
    KS::Handle<KS::PackageStorage> writer = MakeStorage();
    ASSERT_TRUE(writer->SetOutputPackage(first.c_str()));
    ASSERT_TRUE(Save(writer.Get(), mMembers[0]));
    // No CommitToDisk comes before this call, so setting a second output has to finish the first
    // package by itself.
    ASSERT_TRUE(writer->SetOutputPackage(second.c_str()));
    EXPECT_TRUE(writer->OutputPackageOpened());
    ASSERT_TRUE(Save(writer.Get(), mMembers[4]));
    writer.Clear();  // shutting down commits the second one

    // A committed package ends with the two zero blocks of the end-of-archive marker.
    for (const std::string& path : {first, second}) {
        const Bytes image = ReadFile(path);
        // The least a package with a member can hold is one 512-byte header and the 1024-byte end
        // marker; the check also keeps the iterator arithmetic below in range.
        ASSERT_GE(image.size(), 1024u + 512u) << path;
        EXPECT_EQ(Bytes(image.end() - 1024, image.end()), Bytes(1024, 0)) << path;
        EXPECT_EQ(ListWithSystemTar(path).exitStatus, 0) << path;
    }
    KS::Handle<KS::PackageStorage> reader = MakeStorage();
    ASSERT_TRUE(reader->AddSourcePackage(first.c_str()));
    ExpectServes(reader.Get(), {mMembers[0]});
    // The fifth member was saved after the switch and must not have slipped into the first
    // package.
    EXPECT_FALSE(reader->Exists(mMembers[4].first.c_str()));
}

TEST_F(PackageStorageTest, SaveRefusesWhatThePackageCannotHold)
{
    const std::string path = mFolder / "limits.kpk";
    const Bytes data = TextBytes("data");
    KS::Handle<KS::PackageStorage> storage = MakeStorage();
    EXPECT_FALSE(storage->Save("early.txt", data.data(), data.size()));  // no output package yet
    ASSERT_TRUE(storage->SetOutputPackage(path.c_str()));
    // Together with a terminating zero, 99 characters fill the 100-byte name field of a tar header
    // exactly; one more no longer fits.
    const std::string longest(99, 'n');
    const std::string tooLong(100, 'n');
    // Names that would land outside the folder a package is unpacked into are refused too.
    const char* refusedNames[] = {tooLong.c_str(), "", "images/", nullptr, "/etc/passwd", "../up.txt",
                                  "images/../../up.txt", "images//a.png", "./a.png", "images/.", "C:/a.png",
                                  "images\\a.png"};
    for (const char* name : refusedNames) {
        // The list holds a null pointer, so the message substitutes a text for it.
        EXPECT_FALSE(storage->Save(name, data.data(), data.size())) << (name != nullptr ? name : "(null)");
    }
    // A refused save must not register the name either, as Exists also answers for names saved to
    // the output.
    EXPECT_FALSE(storage->Exists(tooLong.c_str()));
    EXPECT_FALSE(storage->Save("nobytes.txt", nullptr, 4));
    // The size check comes before any byte is read, so the short buffer is never overrun.
    EXPECT_FALSE(storage->Save("huge.bin", data.data(), (uint64_t(1) << 32) + 1));
    // The accepted length sits right beside the refused one, so a limit that is off by one fails
    // on one side or the other.
    EXPECT_TRUE(storage->Save(longest.c_str(), data.data(), data.size()));
    EXPECT_TRUE(storage->Exists(longest.c_str()));
    // Dots inside a segment are ordinary characters.
    EXPECT_TRUE(storage->Save("a..b/.hidden", data.data(), data.size()));
    storage->CommitToDisk();
    EXPECT_FALSE(storage->Save("late.txt", data.data(), data.size()));  // committed: no output package

    // Nothing refused reached the package, and it is still whole.
    ChildResult listing = ListWithSystemTar(path);
    ASSERT_EQ(listing.exitStatus, 0) << listing.output;
    std::vector<std::string> lines = Lines(listing.output);
    ASSERT_EQ(lines.size(), 2u) << listing.output;
    // The name is the last field of the line, so the last 99 characters are the whole name.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 99), longest);
    // The storage that wrote the package now reads it back, which works because the output was
    // committed above.
    ASSERT_TRUE(storage->AddSourcePackage(path.c_str()));
    ExpectServes(storage.Get(), {{longest, data}, {"a..b/.hidden", data}});
}

TEST_F(PackageStorageTest, MembersSavedToTheOutputAreNeverReadFromTheSource)
{
    const std::string source = WritePackage("source.kpk", mMembers);
    KS::Handle<KS::PackageStorage> storage = MakeStorage();
    ASSERT_TRUE(storage->AddSourcePackage(source.c_str()));
    // From here on the storage has a source and an output at once, and the two must be kept apart.
    ASSERT_TRUE(storage->SetOutputPackage((mFolder / "output.kpk").c_str()));
    const Member fresh{"new.txt", TextBytes("only in the output")};
    // Shares its name with a source member but holds other bytes, so a load shows which package
    // answered.
    const Member replaced{mMembers[0].first, TextBytes("newer image")};
    ASSERT_TRUE(Save(storage.Get(), fresh));
    ASSERT_TRUE(Save(storage.Get(), replaced));
    // Exists looks at the output as well, while Load reads only the source; for a freshly saved
    // name the first succeeds and the second does not.
    EXPECT_TRUE(storage->Exists(fresh.first.c_str()));
    Bytes loaded;
    EXPECT_FALSE(Load(storage.Get(), fresh.first, &loaded));
    // The source still serves its own copy.
    ExpectServes(storage.Get(), mMembers);
}

TEST_F(PackageStorageTest, DamagedPackagesFailCleanly)
{
    const std::vector<Member> members{{"one.txt", Bytes(700, 0x31)}, {"two.txt", Bytes(700, 0x32)}};
    const Bytes image = ReadFile(WritePackage("whole.kpk", members));
    constexpr size_t kSecondHeader = 512 + 1024;  // one header and 700 bytes padded to 1024

    // A damaged second header: the first member is still served, the second is unknown.
    Bytes badHeader = image;
    // Only the stored checksum changes, while name and size stay as they were, so nothing but the
    // checksum comparison can reject this header.
    badHeader[kSecondHeader + 148] ^= 0x01;  // the header checksum no longer matches
    // Cut inside the second member's data: its size no longer fits, so it is not listed.
    Bytes cut(image.begin(), image.begin() + kSecondHeader + 512 + 300);
    // Offsets in the image: first header at 0, its data at 512, second header at 1536, its data at
    // 2048. The cut version ends at 2348, with 300 of the second member's 700 bytes.
    struct Case {
        const char* label;
        Bytes bytes;
    };
    const Case cases[] = {{"bad header", badHeader}, {"cut data", cut}};
    for (const Case& c : cases) {
        const std::string path = mFolder / "damaged.kpk";
        WriteFile(path, c.bytes);
        KS::Handle<KS::PackageStorage> fromFile = MakeStorage();
        KS::Handle<KS::PackageStorage> fromMemory = MakeStorage();
        // Opening still succeeds, because one good member was found before the damage; the garbage
        // package of the earlier test has none.
        ASSERT_TRUE(fromFile->AddSourcePackage(path.c_str())) << c.label;
        ASSERT_TRUE(fromMemory->AddSourcePackageFromBuffer(c.bytes.data(), c.bytes.size())) << c.label;
        for (KS::PackageStorage* storage : {fromFile.Get(), fromMemory.Get()}) {
            ExpectServes(storage, {members[0]});
            EXPECT_FALSE(storage->Exists("two.txt")) << c.label;
            Bytes loaded;
            EXPECT_FALSE(Load(storage, "two.txt", &loaded)) << c.label;
            EXPECT_TRUE(loaded.empty());
        }
    }
}

// Writes an octal size into a ustar header and makes its checksum match again.
void ClaimSize(Bytes& image, size_t header, uint64_t size)
{
    // Eleven octal digits and the terminating zero fill the 12-byte size field; the largest claim
    // used, 0xFFFFFFFF, is 37777777777 and just needs all eleven.
    char field[12];
    std::snprintf(field, sizeof(field), "%011llo", (unsigned long long)size);
    std::copy(field, field + 12, image.begin() + long(header) + 124);
    // A tar checksum is computed with its own eight bytes taken as spaces, so they are blanked
    // before the sum.
    std::fill(image.begin() + long(header) + 148, image.begin() + long(header) + 156, ' ');
    // At most 512 times 255, which is 130560 or octal 377000, so six digits always hold it.
    unsigned sum = 0;
    for (size_t at = header; at < header + 512; ++at) {
        sum += image[at];
    }
    char checksum[8];
    std::snprintf(checksum, sizeof(checksum), "%06o", sum);
    // Copies six digits and the zero; the eighth byte remains the space from the fill above.
    std::copy(checksum, checksum + 7, image.begin() + long(header) + 148);
}

TEST_F(PackageStorageTest, SizeClaimsBeyondThePackageAreNeverServed)
{
    const std::vector<Member> members{{"one.txt", Bytes(700, 0x31)}, {"two.txt", Bytes(700, 0x32)}};
    const Bytes image = ReadFile(WritePackage("whole.kpk", members));
    constexpr size_t kSecondHeader = 512 + 1024;
    struct Case {
        const char* label;
        uint64_t claim;
    };
    // The three claims go wrong in different ways: the first is near the 32-bit limit, the second
    // fits the package's length but not from where the data starts, and the third misses by one.
    // For an image of 4096 bytes, 2048 lie behind the second header and the last claim is 2049.
    const Case cases[] = {
        {"4 GiB less one byte", 0xFFFFFFFFull},
        {"the whole package", image.size()},
        {"one byte past the end", image.size() - kSecondHeader - 512 + 1},
    };
    for (const Case& c : cases) {
        // Each case starts from the whole image, so claims do not add up.
        Bytes bytes = image;
        ClaimSize(bytes, kSecondHeader, c.claim);
        const std::string path = mFolder / "claims.kpk";
        WriteFile(path, bytes);
        KS::Handle<KS::PackageStorage> fromFile = MakeStorage();
        KS::Handle<KS::PackageStorage> fromMemory = MakeStorage();
        ASSERT_TRUE(fromFile->AddSourcePackage(path.c_str())) << c.label;
        ASSERT_TRUE(fromMemory->AddSourcePackageFromBuffer(bytes.data(), bytes.size())) << c.label;
        for (KS::PackageStorage* storage : {fromFile.Get(), fromMemory.Get()}) {
            ExpectServes(storage, {members[0]});
            EXPECT_FALSE(storage->Exists("two.txt")) << c.label;
            Bytes loaded;
            EXPECT_FALSE(Load(storage, "two.txt", &loaded)) << c.label;
        }
    }
    // The largest claim that fits is still served: the bounds are not one byte short.
    Bytes bytes = image;
    // The claim now swallows the padding and the end marker, so the member ends exactly where the
    // package does and no marker is left to find.
    ClaimSize(bytes, kSecondHeader, image.size() - kSecondHeader - 512);
    KS::Handle<KS::PackageStorage> storage = MakeStorage();
    ASSERT_TRUE(storage->AddSourcePackageFromBuffer(bytes.data(), bytes.size()));
    // Only the name is asked for, as the claimed content would be the 700 bytes plus whatever
    // follows them.
    EXPECT_TRUE(storage->Exists("two.txt"));
}

TEST_F(PackageStorageTest, AsyncLoadsComeFromThePackage)
{
    const std::string path = WritePackage("game.kpk", mMembers);
    KS::Handle<KS::PackageStorage> storage = MakeStorage();
    ASSERT_TRUE(storage->AddSourcePackage(path.c_str()));
    // The largest member, 1025 bytes, runs one byte into a third block.
    const Member& member = mMembers[3];
    storage->StartLoad(member.first.c_str());
    EXPECT_FALSE(storage->LoadError(member.first.c_str()));
    KS::ByteBuffer parked;
    // Asked straight after StartLoad with no waiting loop, so the load has to be finished by the
    // time this call returns.
    ASSERT_TRUE(storage->LoadComplete(member.first.c_str(), parked));
    // The name is given again to collect the result; its bytes are the ones compared, not those in
    // the parked buffer.
    KS::ByteBuffer bytes = storage->CompleteLoad(member.first.c_str());
    EXPECT_EQ(Bytes(bytes.Data(), bytes.Data() + bytes.Size()), member.second);

    // A name that is on disk beside the package but not inside it fails.
    storage->StartLoad(path.c_str());
    EXPECT_TRUE(storage->LoadError(path.c_str()));
    // The failed load is completed as well, and its result is ignored.
    storage->CompleteLoad(path.c_str());
}

TEST_F(PackageStorageTest, LoaderThreadsShareOneSourcePackage)
{
    const std::string path = WritePackage("game.kpk", mMembers);
    KS::Handle<KS::PackageStorage> storage = MakeStorage();
    ASSERT_TRUE(storage->AddSourcePackage(path.c_str()));
    constexpr int kThreads = 4;
    constexpr int kRounds = 20;
    // Atomic because all threads count into it; the main thread compares the total once they have
    // ended.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The loop variable is captured by value, since it changes while the threads start; the
        // rest is shared by reference and outlives them thanks to the joins below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                // Each thread walks the members from a different start, so reads interleave.
                const Member& member = mMembers[size_t(t + round) % mMembers.size()];
                // Each round has its own buffer, so the storage is the only thing the threads
                // share while reading.
                Bytes loaded;
                if (!Load(storage.Get(), member.first, &loaded) || loaded != member.second) {
                    ++mismatches;
                }
            }
        });
    }
    // Every thread must be joined before its std::thread object is destroyed, or the program ends.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
