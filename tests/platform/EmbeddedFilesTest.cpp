/*
 * Checks which source answers a read when the program carries a table of its own files and a
 * search folder holds files too. One name exists in both places with different contents, so the
 * bytes show who answered; the table is then taken away and the same name is read again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/TempFolder.h"
#include "platform/EmbeddedFiles.h"
#include "platform/FileSystem_Linux.h"

namespace {

const unsigned char kProgram[] = {'<', 'P', 'r', 'o', 'g', '/', '>'};
// An array needs at least one element, so this byte just gives the entry an address; its size in
// the table is 0.
const unsigned char kEmpty[] = {0};
const KS::EmbeddedFile kTable[] = {{"shaders/font.prog", kProgram, sizeof(kProgram)}, {"shaders/empty", kEmpty, 0}};

// A program's own files come before the disk's, and only by their exact names.
TEST(EmbeddedFilesTest, TheProgramsOwnFilesAreReadBeforeTheSearchDirectorys)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    std::filesystem::create_directories(folder / "shaders");
    std::ofstream(folder / "shaders/font.prog") << "on disk";
    std::ofstream(folder / "shaders/other.prog") << "only on disk";
    KS::FileSystem_Linux files;
    files.SetSearchDirectory(folder.Path());

    KS::EmbeddedFiles::Install(kTable, std::size(kTable));
    std::vector<char> bytes;
    ASSERT_TRUE(files.ReadWhole("shaders/font.prog", 1024, bytes));
    // Building the string from a bare pointer relies on the zero ReadWhole puts after the bytes,
    // as kProgram has none.
    EXPECT_EQ(std::string(bytes.data()), "<Prog/>");
    ASSERT_TRUE(files.ReadWhole("shaders/empty", 1024, bytes));
    EXPECT_EQ(bytes.size(), 1u) << "an empty file is its terminating zero";
    ASSERT_TRUE(files.ReadWhole("shaders/other.prog", 1024, bytes)) << "what the table lacks comes from the disk";
    EXPECT_EQ(std::string(bytes.data()), "only on disk");
    EXPECT_EQ(KS::EmbeddedFiles::Find("shaders/font.pro"), nullptr);
    EXPECT_EQ(KS::EmbeddedFiles::Find(nullptr), nullptr);
    // The entry is 7 bytes long, over the limit of 3.
    EXPECT_FALSE(files.ReadWhole("shaders/font.prog", 3, bytes)) << "the size limit holds for the program's files too";

    // A null table means no table, whatever count comes with it, so the 5 must not lead to any
    // entry being read.
    KS::EmbeddedFiles::Install(nullptr, 5);
    ASSERT_TRUE(files.ReadWhole("shaders/font.prog", 1024, bytes));
    EXPECT_EQ(std::string(bytes.data()), "on disk");
}

} // namespace
