/*
 * Checks that the lines of a text database survive being written to the file format and read back.
 * Strings may hold the characters the format itself uses, so random databases search for
 * combinations that escape wrongly, and a table of chosen lines fixes the exact bytes written.
 * Lines are compared as text made by Describe, where a missing string and an empty one look
 * different.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/ObjectTracker.h"
#include "data/TextDatabaseFile.h"

namespace {

using KS::Handle;
using KS::StringObject;
using KS::TextDatabaseFile;
using Line = KS::TextDatabaseLine;

// The brackets keep an empty string, "[]", apart from a missing one, "-", and make spaces at the
// ends visible in a failure.
std::string Field(const Handle<StringObject>& text)
{
    return text.Get() != nullptr ? "[" + std::string(text->CString(), text->Length()) + "]" : "-";
}

// "kind folder key text comment", "-" for a missing string.
std::string Describe(const Line& line)
{
    return std::to_string(line.kind) + " " + Field(line.folder) + " " + Field(line.key) + " " + Field(line.text) +
           " " + Field(line.comment);
}

class TextDatabaseFileTest : public ::testing::Test {
protected:
    Handle<StringObject> Text(const std::string& text) const { return StringObject::CreateFromStdString(text, mPool); }

    std::vector<Line> Read(const std::string& file) const
    {
        std::vector<Line> lines;
        // Lives outside the loop because it is handed from one ReadLine call to the next, which is
        // how a folder heading can apply to the lines below it.
        Handle<StringObject> folder = Text("");
        size_t position = 0;
        while (position < file.size()) {
            Line line;
            // Returns where the next line starts. The loop depends on this moving forward with
            // each call.
            position = TextDatabaseFile::ReadLine(file.data(), position, file.size(), folder, line, mPool);
            // Write puts an empty line before a folder heading, which has no counterpart in the
            // list that was written, so blank lines are left out of the comparison.
            if (line.kind != Line::kBlank) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // Gives back the descriptions of what was read, and the written file itself through the
    // pointer for checks on its exact bytes.
    std::vector<std::string> RoundTrip(const std::vector<Line>& lines, std::string* file) const
    {
        *file = TextDatabaseFile::Write(lines, mPool);
        std::vector<std::string> described;
        for (const Line& line : Read(*file)) {
            described.push_back(Describe(line));
        }
        return described;
    }

    int32_t mPool = KS::ObjectTracker::GetInstance()->CreatePool();
};

// Random databases of the lines a database holds after reading or editing,
// with the bytes that mean something to the format inside their strings.
class RandomDatabase {
public:
    // A fixed seed makes a build produce the same databases on each run, so the round number in a
    // failure is enough to find it again.
    RandomDatabase(int32_t pool, uint32_t seed) : mPool(pool), mRandom(seed) {}

    std::vector<Line> Make()
    {
        std::vector<Line> lines;
        std::string folder;
        int count = Pick(12);
        for (int index = 0; index < count; ++index) {
            Line line;
            line.kind = Line::kEntry;
            // Cases 3 and 4 share the default, so plain entries come up about twice as often as
            // each other kind.
            switch (Pick(5)) {
            case 0:
                line.kind = Line::kFolder;
                // The folder stays in force for the following lines until another heading is made.
                // It is set before the heading's own folder field is filled below, so the heading
                // carries its new name.
                folder = Piece();
                break;
            case 1:
                line.kind = Line::kCommentOnly;
                // The "x" gives the comment at least one visible character. Without it the line
                // could come out blank, and Read drops blank lines.
                line.comment = Text(Piece() + "x" + Piece());
                break;
            case 2:
                // Source and replacement end in file names, so they remap.
                line.kind = Line::kRemap;
                line.key = Text(Piece() + ".png");
                line.text = Text(Piece() + "b.png");
                break;
            default:
                line.key = Text(Piece());
                line.text = Text(Piece());
                break;
            }
            // About half of the other lines get a comment. It may be empty, which must not be read
            // back as missing. A comment-only line already has its own.
            if (line.kind != Line::kCommentOnly && Pick(2) == 0) {
                line.comment = Text(Piece());
            }
            line.folder = Text(folder);
            lines.push_back(line);
        }
        return lines;
    }

private:
    Handle<StringObject> Text(const std::string& text) const { return StringObject::CreateFromStdString(text, mPool); }
    int Pick(int below) { return int(mRandom() % uint32_t(below)); }

    std::string Piece()
    {
        // Some pieces are a backslash with a letter or sign after it, as plain text. They look
        // like the format's escapes but must come back as the same two characters instead of being
        // decoded.
        static const char* const kBits[] = {
            "#",  "##", "###", "=",  "\\", "\\n", "\n", "\r",  "\t", "\f", "\v", " ", "  ", "\"",
            ".",  "/",  ".png", "a", "Zz", "\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x98\x80", "\\#", "\\s",
        };
        std::string piece;
        // From 0 to 5 pieces, so empty keys, texts, folders and comments occur too.
        int count = Pick(6);
        for (int index = 0; index < count; ++index) {
            piece += kBits[Pick(int(sizeof(kBits) / sizeof(kBits[0])))];
        }
        return piece;
    }

    int32_t mPool;
    std::mt19937 mRandom;
};

TEST_F(TextDatabaseFileTest, RandomDatabasesReadBackAsWritten)
{
    RandomDatabase random(mPool, 20261215u);
    for (int round = 0; round < 2000; ++round) {
        std::vector<Line> lines = random.Make();
        std::vector<std::string> expected;
        for (const Line& line : lines) {
            // Described before writing, so the expectation rests on the lines as made and not on
            // anything the writer does.
            expected.push_back(Describe(line));
        }
        std::string file;
        ASSERT_EQ(RoundTrip(lines, &file), expected) << "round " << round << ", file:\n" << file;
    }
}

// Lines whose strings the plain "key=text ## comment" form would change.
TEST_F(TextDatabaseFileTest, FormatBytesInsideStringsSurvive)
{
    struct Case {
        const char* file;
        const char* comment;
        int32_t kind;
        const char* written;
    };
    // The first "##" starts the comment, so "k=v####c" has the comment "##c" and is written with
    // spaces around the separator. Remap lines keep "##" tight against the file name, because a
    // space there would stop them from being read as remaps.
    const Case cases[] = {
        {"k=v####c", "##c", Line::kEntry, "k=v ## ##c"},
        {"a.png=b.png##", "", Line::kRemap, "a.png=b.png##"},
        {"a.png=b.png##v1.0", "v1.0", Line::kRemap, "a.png=b.png##v1.0"},
        {"k=v ##", "", Line::kEntry, "k=v ##"},
        {"### F ## note", "note", Line::kFolder, "\n### F ## note\n"},
        {"just words", "just words", Line::kCommentOnly, "just words"},
    };
    for (const Case& c : cases) {
        std::vector<Line> lines = Read(c.file);
        ASSERT_EQ(lines.size(), 1u) << c.file;
        EXPECT_EQ(lines[0].kind, c.kind) << c.file;
        EXPECT_EQ(Field(lines[0].comment), Field(Text(c.comment))) << c.file;
        std::string file;
        EXPECT_EQ(RoundTrip(lines, &file), std::vector<std::string>{Describe(lines[0])}) << c.file;
        // The written form ends with one more line feed than the table shows, so the folder case,
        // which already has its own, ends with two.
        EXPECT_EQ(file, std::string(c.written) + "\n") << c.file;
    }

    // Written through setters: a remap line given a comment with spaces, keys and texts with the format's bytes.
    Line remap{Line::kRemap, Text(""), Text("a.png"), Text("b.png"), Text("French art/v2")};
    // Spaces are escaped only at the ends of a string: the text "## v " keeps its inner space and
    // becomes "\#\# v\s". Its empty comment still leaves a bare "##" behind.
    Line entry{Line::kEntry, Text(""), Text(" k=#"), Text("## v "), Text("")};
    // An ordinary entry whose key and text look like file names. The writer puts a space before
    // the "=", giving "old.png =new.png", so that it does not read back as a remap. Its comment is
    // missing, not empty, so no "##" is written.
    Line lookalike{Line::kEntry, Text(""), Text("old.png"), Text("new.png"), Line().comment};
    std::string file;
    RoundTrip({remap, entry, lookalike}, &file);
    EXPECT_EQ(file, "a.png=b.png##French\\sart\\/v2\n"
                    "\\sk\\=\\#=\\#\\# v\\s ##\n"
                    "old.png =new.png\n");
    EXPECT_EQ(RoundTrip({remap, entry, lookalike}, &file),
              (std::vector<std::string>{Describe(remap), Describe(entry), Describe(lookalike)}));
}

} // namespace
