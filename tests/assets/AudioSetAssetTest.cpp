/*
 * Checks how an audio set picks its next sound, pitch and volume, and how its list and ranges
 * survive being saved and loaded. The fixture builds sets in the pool of a root without workers,
 * so work queued for the main thread happens only when a test calls Frame. Playing a sound
 * advances the set's place in its cycle, so the order of calls on a set matters throughout.
 */
#include <gtest/gtest.h>

#include <utility>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "assets/AssetTestSupport.h"
#include "assets/AudioSetAsset.h"
#include "assets/SoundAsset.h"
#include "core/Archive.h"
#include "core/TempFolder.h"

namespace {

using KS::AudioSetAsset;

// The folder is declared before the root because the root is built from its path; destruction runs
// the other way, so the root is gone before the folder is. The false argument selects the job
// manager without workers.
class AudioSetAssetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Valid());
        // Seeding before each test makes draws from the C library's generator repeat from run to
        // run, whichever tests ran earlier.
        std::srand(7);
    }
    KS::Handle<AudioSetAsset> Make() const { return AssetTest::Create<AudioSetAsset>(mRoot.Pool()); }
    // Each path is set at the index equal to the current size, which appends it. An empty path
    // takes a place as well, so the list ends up as long as the argument.
    KS::Handle<AudioSetAsset> MakeWith(const std::vector<std::string>& paths, int32_t mode) const
    {
        KS::Handle<AudioSetAsset> set = Make();
        for (const std::string& path : paths) {
            set->SetSoundPath(int32_t(set->GetSoundPaths().size()), path.c_str());
        }
        set->SetOrderMode(mode);
        return set;
    }
    // The path of each of count next sounds.
    static std::vector<std::string> Play(AudioSetAsset& set, int count)
    {
        std::vector<std::string> played;
        for (int i = 0; i < count; ++i) {
            KS::Handle<KS::SoundAsset> sound = set.GetNextSound();
            played.push_back(sound.Valid() ? sound->GetPath() : "<none>");
        }
        return played;
    }
    KS::ByteBuffer Saved(AudioSetAsset& set) const { return set.GetRawData(false); }

    TempFolder mFolder;
    AssetTest::TestRoot mRoot{mFolder.Path() + "/", false};
};

TEST_F(AudioSetAssetTest, SequentialSetsPlayInListOrder)
{
    KS::Handle<AudioSetAsset> set = MakeWith({"a.wav", "b.wav", "c.wav"}, AudioSetAsset::kPlaySequentially);
    EXPECT_EQ(Play(*set, 6), (std::vector<std::string>{"a.wav", "b.wav", "c.wav", "a.wav", "b.wav", "c.wav"}));
    // Six plays ended exactly two cycles, so this one leaves the place just after a.wav. Had the
    // removal kept that place, b.wav would come next; the expected a.wav shows the cycle began
    // again.
    Play(*set, 1);
    set->RemoveSoundPath(2);
    EXPECT_EQ(Play(*set, 3), (std::vector<std::string>{"a.wav", "b.wav", "a.wav"})) << "removal restarts the cycle";
}

TEST_F(AudioSetAssetTest, RandomSetsPlayEverySoundOncePerCycle)
{
    KS::Handle<AudioSetAsset> one = MakeWith({"only.wav"}, AudioSetAsset::kRandomize);
    EXPECT_EQ(Play(*one, 3), std::vector<std::string>(3, "only.wav"));

    KS::Handle<AudioSetAsset> set = MakeWith({"a.wav", "b.wav", "c.wav", "d.wav"}, AudioSetAsset::kRandomize);
    std::set<std::vector<std::string>> orders;
    // Four plays on a set of four sounds cover exactly one cycle, so the rounds stay aligned with
    // the cycles. The order is stored before sorting, since sorting leaves only which sounds were
    // played.
    for (int cycle = 0; cycle < 20; ++cycle) {
        std::vector<std::string> played = Play(*set, 4);
        orders.insert(played);
        std::sort(played.begin(), played.end());
        EXPECT_EQ(played, (std::vector<std::string>{"a.wav", "b.wav", "c.wav", "d.wav"})) << cycle;
    }
    // Four sounds have 24 orders. Asking for at least 4 different ones in 20 cycles leaves room
    // for repeats but fails if one shuffle is reused.
    EXPECT_GT(orders.size(), 3u) << "cycles are shuffled anew";
}

// Changing the list mid-cycle keeps the cycle's place; a list cut shorter
// than that place starts a new cycle.
TEST_F(AudioSetAssetTest, EditingPathsKeepsThePlaceInTheCycle)
{
    struct Case {
        const char* name;
        void (*edit)(AudioSetAsset& set);
        std::vector<std::string> next;
    };
    // One play has moved the place to index 1. Replacing index 2 therefore gives b, d and then a
    // from the next cycle; index 3 equals the size, so it appends and lengthens the running cycle.
    // Cut to one path, index 1 lies past the end and a.wav starts over.
    const Case cases[] = {
        {"replaced", [](AudioSetAsset& set) { set.SetSoundPath(2, "d.wav"); }, {"b.wav", "d.wav", "a.wav"}},
        {"appended", [](AudioSetAsset& set) { set.SetSoundPath(3, "d.wav"); },
         {"b.wav", "c.wav", "d.wav", "a.wav"}},
        {"cut short", [](AudioSetAsset& set) { set.ResizeSoundPaths(1); }, {"a.wav", "a.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KS::Handle<AudioSetAsset> set = MakeWith({"a.wav", "b.wav", "c.wav"}, AudioSetAsset::kPlaySequentially);
        EXPECT_EQ(Play(*set, 1), std::vector<std::string>{"a.wav"});
        c.edit(*set);
        EXPECT_EQ(Play(*set, int(c.next.size())), c.next);
    }
}

TEST_F(AudioSetAssetTest, AnEmptySetPlaysNothing)
{
    KS::Handle<AudioSetAsset> set = Make();
    EXPECT_FALSE(set->GetNextSound().Valid());
    EXPECT_TRUE(set->GetPlayOrder().empty());
}

TEST_F(AudioSetAssetTest, SettingPathsAppendsOrReplaces)
{
    KS::Handle<AudioSetAsset> set = MakeWith({"a.wav", "b.wav"}, AudioSetAsset::kPlaySequentially);
    EXPECT_TRUE(set->GetSound(0).Valid());
    set->SetSoundPath(0, "");
    EXPECT_EQ(set->GetSoundPaths(), (std::vector<std::string>{"", "b.wav"})) << "the place is kept";
    EXPECT_FALSE(set->GetSound(0).Valid());
    // Only the second turn is compared: the first belongs to the emptied path, and b.wav must not
    // move up into it.
    EXPECT_EQ(Play(*set, 2)[1], "b.wav") << "an empty path keeps its turn";
}

TEST_F(AudioSetAssetTest, PitchAndVolumeAreDrawnFromTheirRanges)
{
    KS::Handle<AudioSetAsset> set = Make();
    // The bound is 0.5 so that the fallback of 1 can be told from a value taken out of the range.
    set->SetPlaySpeedRange(0.5f, 0.5f);
    EXPECT_EQ(set->GetNextPitch(), 1.0f) << "an empty range gives 1, not its bound";
    set->SetVolumeRange(0.9f, 0.2f);
    EXPECT_EQ(set->GetNextVolume(), 1.0f) << "a reversed range too";
    set->SetPlaySpeedRange(0.8f, 1.2f);
    for (int i = 0; i < 200; ++i) {
        const float pitch = set->GetNextPitch();
        // The lower bound is excluded and the upper one included, which is also why a range with
        // equal bounds has no value to draw.
        EXPECT_GT(pitch, 0.8f);
        EXPECT_LE(pitch, 1.2f);
    }
}

TEST_F(AudioSetAssetTest, FilesKeepPathsRangesAndOrder)
{
    // The empty path in the middle must come back as an entry of its own; otherwise sub/c.ogg
    // would move from index 2 to 1. The range bounds are binary fractions, so they can be compared
    // exactly after loading.
    KS::Handle<AudioSetAsset> set = MakeWith({"a.wav", "", "sub/c.ogg"}, AudioSetAsset::kRandomize);
    set->SetPlaySpeedRange(0.5f, 2.0f);
    set->SetVolumeRange(0.25f, 0.75f);
    KS::ByteBuffer file = Saved(*set);
    KS::Handle<AudioSetAsset> loaded = Make();
    loaded->DecodeRawData(file);
    EXPECT_TRUE(loaded->Loaded());
    EXPECT_EQ(loaded->GetSoundPaths(), set->GetSoundPaths());
    EXPECT_EQ(loaded->GetOrderMode(), AudioSetAsset::kRandomize);
    EXPECT_EQ(loaded->GetMinPlaySpeed(), 0.5f);
    EXPECT_EQ(loaded->GetMaxPlaySpeed(), 2.0f);
    EXPECT_EQ(loaded->GetMinVolume(), 0.25f);
    EXPECT_EQ(loaded->GetMaxVolume(), 0.75f);
    EXPECT_FALSE(loaded->GetSound(0).Valid()) << "sounds are requested on the main thread";
    // Decoding only leaves the sound requests to be made; this frame runs the job that makes them,
    // so the handles are valid only from here on.
    mRoot.Frame();
    EXPECT_TRUE(loaded->GetSound(0).Valid());
    EXPECT_FALSE(loaded->GetSound(1).Valid()) << "an empty path requests nothing";
    EXPECT_TRUE(loaded->GetSound(2).Valid());

    KS::Handle<KS::Archive> empty = AssetTest::Create<KS::Archive>(mRoot.Pool());
    KS::ByteBuffer emptySet = Saved(*Make());
    ASSERT_TRUE(empty->DecodeBuffer(std::move(emptySet)));
    EXPECT_EQ(empty->GetCount(AudioSetAsset::kSoundTag), 0);
    // Two play speed bounds, two volume bounds and the order mode make the five entries.
    EXPECT_EQ(empty->GetEntryCount(), 5) << "only the ranges and the order";
}

TEST_F(AudioSetAssetTest, MissingEntriesReadAsDefaults)
{
    KS::Handle<KS::Archive> archive = AssetTest::Create<KS::Archive>(mRoot.Pool());
    const float minimum = 0.5f;
    archive->Add(AudioSetAsset::kMinPlaySpeedTag, -1, &minimum, 4, true);
    archive->Add(AudioSetAsset::kSoundTag, -1, nullptr, 0, true);  // no payload: skipped
    // The length 6 counts the five characters and the terminating zero.
    archive->Add(AudioSetAsset::kSoundTag, -1, "x.wav", 6, true);
    KS::ByteBuffer file = archive->Encode();
    KS::Handle<AudioSetAsset> set = Make();
    set->DecodeRawData(file);
    EXPECT_EQ(set->GetSoundPaths(), std::vector<std::string>{"x.wav"});
    EXPECT_EQ(set->GetMinPlaySpeed(), 0.5f);
    EXPECT_EQ(set->GetMinVolume(), 1.0f);
    EXPECT_EQ(set->GetOrderMode(), AudioSetAsset::kPlaySequentially);

    // A buffer without bytes is a failed load, unlike an archive that merely lacks entries, which
    // loads with defaults.
    KS::Handle<AudioSetAsset> unread = Make();
    KS::ByteBuffer none;
    unread->DecodeRawData(none);
    EXPECT_FALSE(unread->Loaded());
    EXPECT_TRUE(unread->IsLoadFailed());
}

TEST_F(AudioSetAssetTest, AudioSetFilesAreKnownByTheirExactExtension)
{
    // The comparison respects case and needs the dot: a bare "aset" is refused, while ".aset" with
    // nothing before it is accepted. Null is a valid argument and gives false.
    const std::pair<const char*, bool> cases[] = {
        {"sounds/steps.aset", true}, {".aset", true}, {"steps.ASET", false}, {"steps.aset2", false},
        {"aset", false}, {"", false}, {nullptr, false},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(AudioSetAsset::IsFileAnAudioSet(path), expected) << (path != nullptr ? path : "null");
    }
}

} // namespace
