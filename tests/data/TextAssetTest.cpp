/*
 * Checks the life of a text asset's string, from decoding raw bytes to handing them out for
 * saving, first on a lone asset and then through an asset database over a temporary folder. The
 * bytes must come through unchanged, and a failed read must still leave an empty, loaded text.
 * Between these, tables of examples pin down MatchPathFormat, which decides whether two texts, or
 * the two sides of a "=" line, both end in file names.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "assets/AssetDatabase.h"
#include "assets/AssetKindRegistry.h"
#include "assets/AssetTestSupport.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "core/TempFolder.h"
#include "data/MatchPathFormat.h"
#include "core/StringObject.h"
#include "data/TextAsset.h"

namespace {

using KS::Handle;
using KS::StringObject;
using KS::TextAsset;

Handle<TextAsset> MakeAsset()
{
    return Handle<TextAsset>(KS::ObjectTracker::GetInstance()->CreateObject<TextAsset>(0));
}

// True when the decode left the bytes in the buffer, for the caller to free.
bool Decode(const Handle<TextAsset>& asset, const std::string& bytes)
{
    // The buffer takes ownership of the array. Its size leaves out the extra byte, and because of
    // that byte even an empty input has a real allocation, which sets it apart from the null
    // buffer of a failed read.
    KS::ByteBuffer copy = KS::ByteBuffer::Adopt(new uint8_t[bytes.size() + 1], bytes.size());
    std::memcpy(copy.Data(), bytes.data(), bytes.size());
    asset->DecodeRawData(copy);
    return copy.Data() != nullptr;
}

std::string TextOf(const Handle<TextAsset>& asset)
{
    // Uses the stored length, so a zero byte inside the text does not cut it short. A missing
    // string gives "<null>", which differs from an empty one.
    Handle<StringObject> text = asset->GetText();
    return text.Valid() ? std::string(text->CString(), text->Length()) : std::string("<null>");
}

TEST(TextAsset, StartsWithoutText)
{
    Handle<TextAsset> asset = MakeAsset();
    EXPECT_FALSE(asset->Loaded());
    EXPECT_FALSE(asset->GetText().Valid());
    // Without a text the asset gives a null, unowned buffer of size 0, so there is nothing for the
    // caller to free.
    KS::ByteBuffer bytes = asset->GetRawData(false);
    EXPECT_FALSE(bytes.Owned());
    EXPECT_EQ(bytes.Data(), nullptr);
    EXPECT_EQ(bytes.Size(), 0u);
}

TEST(TextAsset, EmptyAndFailedDecodesBothLeaveAnEmptyLoadedText)
{
    Handle<TextAsset> asset = MakeAsset();
    EXPECT_TRUE(Decode(asset, ""));
    EXPECT_TRUE(asset->Loaded());
    EXPECT_FALSE(asset->IsLoadFailed());
    EXPECT_EQ(TextOf(asset), "");

    // Puts a text in first, so the failed decode below has something to clear.
    Decode(asset, "x");
    // A buffer without data stands for a read that failed. The asset then counts as loaded and
    // failed at once, so Loaded alone cannot tell an empty file from a missing one.
    KS::ByteBuffer none;
    asset->DecodeRawData(none);
    EXPECT_TRUE(asset->Loaded());
    EXPECT_TRUE(asset->IsLoadFailed());
    EXPECT_EQ(TextOf(asset), "");

    // The failure flag describes the latest decode only; a good one clears it.
    Decode(asset, "back");
    EXPECT_FALSE(asset->IsLoadFailed());
}

TEST(TextAsset, ReloadWritesIntoTheSameStringAndDiscardLetsGo)
{
    Handle<TextAsset> asset = MakeAsset();
    Decode(asset, "first");
    Handle<StringObject> held = asset->GetText();
    Decode(asset, "second file");
    // A reload changes the string in place, so code that kept the handle sees the new text without
    // asking the asset again.
    EXPECT_TRUE(asset->GetText().Equal(held));
    EXPECT_STREQ(held->CString(), "second file");

    asset->Discard();
    EXPECT_FALSE(asset->Loaded());
    EXPECT_TRUE(held.Valid());  // its other holder keeps it
    Decode(asset, "third");
    // After Discard the asset has let go of its string, so the next decode makes a new one and the
    // old holder's text stays as it was.
    EXPECT_FALSE(asset->GetText().Equal(held));
    EXPECT_STREQ(held->CString(), "second file");
    EXPECT_EQ(TextOf(asset), "third");
}

TEST(TextAsset, KeepsEveryByteAndHandsOutItsOwn)
{
    // The length is given because of the zero byte: a string built from the literal alone would
    // stop after 8 of the 16 bytes.
    const std::string bytes("\xEF\xBB\xBFkey=a\0b\r\nlast", 16);
    Handle<TextAsset> asset = MakeAsset();
    Decode(asset, bytes);
    EXPECT_EQ(TextOf(asset), bytes);

    KS::ByteBuffer data = asset->GetRawData(true);
    EXPECT_FALSE(data.Owned());
    EXPECT_EQ(data.Size(), bytes.size());
    // The same address proves that no copy is made. The buffer only borrows the string's bytes, so
    // it must not be used once that string is changed or released.
    EXPECT_EQ(reinterpret_cast<const char*>(data.Data()), asset->GetText()->CString());
}

TEST(TextAsset, SavesTheStringItIsPointedAt)
{
    Handle<TextAsset> asset = MakeAsset();
    Decode(asset, "old");
    // SetText swaps the string instead of writing into the old one, and the raw data must follow
    // the swap.
    asset->SetText(StringObject::CreateFromCString("new text", 0));
    KS::ByteBuffer data = asset->GetRawData(false);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.Data()), data.Size()), "new text");
}

TEST(MatchPathFormat, TwoTexts)
{
    struct Case {
        const char* text;
        const char* other;
        bool expected;
    };
    // Both texts need a dot in their last path part, with no space or slash after it. The
    // extensions may differ, as in .txt and .csv, but a dot in a folder name, as in "a.b/c", does
    // not count.
    const Case cases[] = {
        {"a.txt", "b/c.csv", true},
        {"Textures/hero.png", "hero_fr.png", true},
        {"a.txt", "b/c", false},
        {"", "a.b", false},
        {"hero.png extra", "a.b", false},
        {"a.b/c", "d.e", false},
        {"a.b", "x.y/", false},
        {nullptr, "a.b", false},
        {"a.b", nullptr, false},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(KS::MatchPathFormat(each.text, each.other), each.expected)
            << (each.text ? each.text : "null") << " / " << (each.other ? each.other : "null");
    }
}

TEST(MatchPathFormat, LineForm)
{
    struct Case {
        const char* line;
        bool expected;
    };
    // The same test on both sides of the first unescaped "=". A space before the dot is allowed,
    // as in "a b.png", but one after it is not, so "old.png = new.png" and a comment set off by a
    // space both fail.
    const Case cases[] = {
        {"old.png=new.png", true},
        {"x.png=y.png\nmore text", true},
        {"x.png=y\nz.png", false},  // the scan stops at the line feed
        {"old.png = new.png", false},
        {"a=b.png", false},
        {"old.png=folder.v2/new", false},
        {"a.b/c=d.png", false},
        {"a b.png=c.png", true},
        {"Art/old.png=Art/fr/new.png", true},
        {"a.png=b=c.png", true},
        {"a.png=b.png ## note", false},
        {"a\\=b.png=c.png", true},       // an escaped "=" is no separator
        {"a.png=b.png##v1\\sb\\/c", true},  // nor are an escaped space and slash
        {"", false},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(KS::MatchPathFormat(each.line, 0, std::strlen(each.line)), each.expected) << each.line;
    }
}

TEST(MatchPathFormat, LineFormKeepsToItsRange)
{
    const char text[] = "skip\nold.png=new.png";
    // The range is a start and an end offset, the end not included. It starts at 5, just past
    // "skip" and its line feed.
    EXPECT_TRUE(KS::MatchPathFormat(text, 5, sizeof(text) - 1));
    // Offsets 5 to 13 hold "old.png=n"; the right-hand dot is at 16.
    EXPECT_FALSE(KS::MatchPathFormat(text, 5, 14));  // ends before the right-hand dot
    EXPECT_FALSE(KS::MatchPathFormat(text, 5, 5));
    // An end before the start counts as an empty range, and a null text is never read.
    EXPECT_FALSE(KS::MatchPathFormat(text, 9, 5));
    EXPECT_FALSE(KS::MatchPathFormat(nullptr, 0, 4));
}

// Through a real project folder: the asset database reads, refreshes and saves the bytes unchanged.
class TextAssetFiles : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(mFolder.Valid()); }

    // The order of these members matters: the root is built from the folder's path, and it is
    // destroyed first, while the folder and the log capture still exist.
    TempFolder mFolder;
    AssetTest::LogCapture mLog;
    AssetTest::TestRoot mRoot{mFolder.Path() + "/", false};
};

TEST_F(TextAssetFiles, LoadRefreshAndSaveThroughTheDatabase)
{
    // 22 bytes, counting the three leading ones and both line ends. A reader that dropped the
    // former or converted the latter would fail the comparison.
    const std::string first("\xEF\xBB\xBFname,score\r\nAda,3\r\n", 22);
    ASSERT_TRUE(AssetTest::WriteFile(mFolder / "scores.csv", first));
    Handle<TextAsset> asset = mRoot.Database()->LoadAsset<TextAsset>("scores.csv", true);
    ASSERT_TRUE(asset.Valid());
    EXPECT_EQ(TextOf(asset), first);

    ASSERT_TRUE(AssetTest::WriteFile(mFolder / "scores.csv", "name,score\nBo,4"));
    // The handle from the first load is kept, so the refresh has to update that asset and not
    // replace it with another.
    mRoot.Database()->RefreshAsset("scores.csv");
    EXPECT_EQ(TextOf(asset), "name,score\nBo,4");

    asset->SetText(StringObject::CreateFromCString("rewritten\n", mRoot.Pool()));
    ASSERT_TRUE(mRoot.Database()->SaveAsset(asset));
    EXPECT_EQ(AssetTest::ReadFile(mFolder / "scores.csv"), "rewritten\n");
}

TEST_F(TextAssetFiles, MissingFileGivesAnEmptyFailedText)
{
    Handle<TextAsset> asset = mRoot.Database()->LoadAsset<TextAsset>("absent.txt", true);
    // A missing file still gives a usable asset; only IsLoadFailed tells it from an empty file.
    ASSERT_TRUE(asset.Valid());
    EXPECT_TRUE(asset->Loaded());
    EXPECT_TRUE(asset->IsLoadFailed());
    EXPECT_EQ(TextOf(asset), "");
}

TEST_F(TextAssetFiles, TextFileTypesCreateTextAssets)
{
    for (const char* path : {"notes.txt", "table.CSV"}) {
        // The type is looked up by the extension without its dot, and "CSV" shows that its case
        // does not matter.
        KS::FileType::FileType type = KS::GetFileType(std::strrchr(path, '.') + 1);
        Handle<KS::Asset> created = KS::GetOrCreateAssetByType(path, type, mRoot.Pool());
        EXPECT_TRUE(mRoot.Database()->GetAsset<TextAsset>(path).Equal(created)) << path;
        // Creating an asset by type reads nothing, which is why neither file has to exist.
        EXPECT_FALSE(created->Loaded());
    }
}

} // namespace
