#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "actions/PlaySoundAction.h"
#include "actions/SetVariableAction.h"
#include "actions/SetVolumeAction.h"
#include "actions/StopSoundAction.h"
#include "core/Archive.h"
#include "data/TextDatabaseManager.h"
#include "sound/SoundRoom.h"

namespace {

using KS::Handle;
using KS::PlaySoundAction;
using KS::SoundManager;
using KS::ValueReference;

constexpr uint32_t kLong = 48000 * 10;  // frames: longer than any test listens

Handle<PlaySoundAction> AppendPlay(const Handle<KS::ActionSequence>& sequence, const char* path, int32_t type,
                                   double volume = 1.0, const char* category = "", float crossFade = 0.0f)
{
    Handle<PlaySoundAction> play = SoundRoom::Append<PlaySoundAction>(sequence);
    play->SetPath(path);
    play->SetSampleType(type);
    play->SetVolume(ValueReference(volume));
    play->SetCategory(category);
    play->SetCrossFadeSeconds(crossFade);
    return play;
}

// A sequence playing a long constant music file at the level, started and run for a frame.
struct StartedMusic {
    Handle<KS::ActionSequence> sequence;
    Handle<PlaySoundAction> play;
};
StartedMusic StartMusic(const SoundRoom& room, const char* name, float level)
{
    room.WriteSound(name, kLong, level, level);
    StartedMusic music{room.NewSequence(), Handle<PlaySoundAction>()};
    music.play = AppendPlay(music.sequence, name, SoundManager::kMusic);
    room.Start(music.sequence);
    room.RunFrame();
    return music;
}

// "after = 1" appended to the sequence: it runs once the actions before it let the sequence go.
void AppendAfter(const SoundRoom& room, const Handle<KS::ActionSequence>& sequence)
{
    Handle<KS::SetVariableAction> after = SoundRoom::Append<KS::SetVariableAction>(sequence);
    after->SetTarget(room.Global("after", 0.0));
    after->SetExpression("1");
}

// A sound effect takes the action's volume; music and voice play at their
// own level under the category volumes, whatever the volume field holds.
TEST(PlaySoundActionTest, EachKindPlaysWithTheVolumeItTakes)
{
    struct Case {
        const char* name;
        int32_t type;
        const char* category;
        float heard;
    };
    const Case cases[] = {
        {"sound effect", SoundManager::kSoundEffect, "", 0.2f},
        {"sound effect in a category", SoundManager::kSoundEffect, "Steps", 0.2f},
        {"music", SoundManager::kMusic, "", 0.8f},
        {"voice", SoundManager::kVoice, "", 0.8f},
    };
    for (const Case& test : cases) {
        SoundRoom room;
        ASSERT_TRUE(room.Hearing());
        room.WriteSound("tone.wav", kLong, 0.8f, 0.8f);
        Handle<KS::ActionSequence> sequence = room.NewSequence();
        Handle<PlaySoundAction> play = AppendPlay(sequence, "tone.wav", test.type, 0.25, test.category);
        room.Start(sequence);
        room.RunFrame();
        EXPECT_GE(play->GetChannel(), 0) << test.name;
        EXPECT_NEAR(room.Level(), test.heard, SoundRoom::kTolerance) << test.name;
    }
}

// Music takes exclusive channel 0 from the music before: the old track fades
// out over 0.5 s of frames while the new one plays at once, then stops.
TEST(PlaySoundActionTest, MusicCrossFadesIntoMusic)
{
    SoundRoom room;
    ASSERT_TRUE(room.Hearing());
    const StartedMusic old = StartMusic(room, "first.wav", 0.4f);
    room.WriteSound("second.wav", kLong, 0.2f, 0.2f);
    EXPECT_NEAR(room.Level(), 0.4f, SoundRoom::kTolerance);

    Handle<KS::ActionSequence> second = room.NewSequence();
    AppendPlay(second, "second.wav", SoundManager::kMusic);
    room.Start(second);
    room.RunFrame();
    // A quarter second into the half-second fade.
    EXPECT_NEAR(room.Level(), 0.4f * 0.5f + 0.2f, SoundRoom::kTolerance);
    room.RunFrame();
    EXPECT_NEAR(room.Level(), 0.2f, SoundRoom::kTolerance);
    room.RunFrame();
    EXPECT_FALSE(room.Sound().Playing(old.play->GetChannel()));
}

// A voice line shares exclusive channel 0 with music and takes it over; a
// stop of "Music" ends the voice line too.
TEST(PlaySoundActionTest, AVoiceLineTakesTheMusicsExclusiveChannel)
{
    SoundRoom room;
    ASSERT_TRUE(room.Hearing());
    room.WriteSound("music.wav", kLong, 0.4f, 0.4f);
    room.WriteSound("voice.wav", kLong, 0.3f, 0.3f);
    Handle<KS::ActionSequence> sequence = room.NewSequence();
    AppendPlay(sequence, "music.wav", SoundManager::kMusic);
    Handle<PlaySoundAction> voice = AppendPlay(sequence, "voice.wav", SoundManager::kVoice);
    room.Start(sequence);
    room.RunFrames(3);
    EXPECT_EQ(room.Sound().GetExclusiveSlotChannel(0), voice->GetChannel());
    EXPECT_NEAR(room.Level(), 0.3f, SoundRoom::kTolerance);

    Handle<KS::ActionSequence> stop = room.NewSequence();
    Handle<KS::StopSoundAction> stopMusic = SoundRoom::Append<KS::StopSoundAction>(stop);
    stopMusic->SetFadeSeconds(0.0f);
    room.Start(stop);
    room.RunFrames(2);
    EXPECT_NEAR(room.Level(), 0.0f, SoundRoom::kTolerance);
}

// Same category and a 2 s cross-fade: the first sound fades out over 8
// frames; a category differing only in letter case is another category.
TEST(PlaySoundActionTest, ACategoryKeepsOneSoundAndCompareNamesCaseSensitively)
{
    SoundRoom room;
    ASSERT_TRUE(room.Hearing());
    room.WriteSound("a.wav", kLong, 0.4f, 0.4f);
    room.WriteSound("b.wav", kLong, 0.2f, 0.2f);
    room.WriteSound("c.wav", kLong, 0.1f, 0.1f);
    Handle<KS::ActionSequence> first = room.NewSequence();
    Handle<PlaySoundAction> a = AppendPlay(first, "a.wav", SoundManager::kSoundEffect, 1.0, "Steps", 2.0f);
    room.Start(first);
    room.RunFrame();
    Handle<KS::ActionSequence> second = room.NewSequence();
    AppendPlay(second, "b.wav", SoundManager::kSoundEffect, 1.0, "Steps", 2.0f);
    AppendPlay(second, "c.wav", SoundManager::kSoundEffect, 1.0, "steps", 2.0f);
    room.Start(second);
    room.RunFrame();
    // The new sound starts at the full volume it heads for; the old one is a quarter down.
    EXPECT_NEAR(room.Level(), 0.4f * 0.875f + 0.2f + 0.1f, SoundRoom::kTolerance);
    room.RunFrames(7);
    EXPECT_NEAR(room.Level(), 0.3f, SoundRoom::kTolerance);
    EXPECT_FALSE(room.Sound().Playing(a->GetChannel()));
}

// A waiting stop fades the music over 1 s of its clock, then completes; the
// fade runs in frame time and ends the channel.
TEST(StopSoundActionTest, AFadeOutStopsTheMusicAndAWaitingStopLastsTheFade)
{
    SoundRoom room;
    ASSERT_TRUE(room.Hearing());
    const StartedMusic music = StartMusic(room, "music.wav", 0.8f);

    Handle<KS::ActionSequence> stop = room.NewSequence();
    Handle<KS::StopSoundAction> fade = SoundRoom::Append<KS::StopSoundAction>(stop);
    fade->SetFadeSeconds(1.0f);
    fade->SetWait(true);
    AppendAfter(room, stop);
    room.Start(stop);
    const float expected[] = {0.6f, 0.4f, 0.2f, 0.0f};
    for (float level : expected) {
        room.RunFrame();
        EXPECT_NEAR(room.Level(), level, SoundRoom::kTolerance);
        EXPECT_EQ(room.Globals().Get("after"), 0.0) << "the waiting stop still holds its sequence";
    }
    room.RunFrames(2);
    EXPECT_FALSE(room.Sound().Playing(music.play->GetChannel()));
    EXPECT_EQ(room.Globals().Get("after"), 1.0);
}

// Music on exclusive channel 0, a text box's voice-over line on 1 and a
// "Steps" category: each stop ends its own and leaves the others playing.
TEST(StopSoundActionTest, EachStopEndsItsOwnExclusiveChannel)
{
    struct Case {
        int32_t type;
        const char* category;
        float heard;
    };
    const Case cases[] = {
        {SoundManager::kMusic, "", 0.3f},
        {SoundManager::kVoice, "", 0.5f},
        {SoundManager::kSoundEffect, "Steps", 0.6f},
        {SoundManager::kSoundEffect, "", 0.7f},
    };
    for (const Case& test : cases) {
        SoundRoom room;
        ASSERT_TRUE(room.Hearing());
        KS::SoundManager& sound = room.Sound();
        sound.PlayExclusive(room.WriteSound("music.wav", kLong, 0.4f, 0.4f), SoundManager::kMusic,
                            SoundManager::kMusicExclusive, 0.0f);
        sound.PlayExclusive(room.WriteSound("line.wav", kLong, 0.2f, 0.2f), SoundManager::kVoice,
                            SoundManager::kVoiceOverExclusive, 0.0f);
        sound.PlayExclusive(room.WriteSound("steps.wav", kLong, 0.1f, 0.1f), SoundManager::kSoundEffect,
                            sound.GetExclusiveChannel("Steps"), 0.0f);
        Handle<KS::ActionSequence> sequence = room.NewSequence();
        Handle<KS::StopSoundAction> stop = SoundRoom::Append<KS::StopSoundAction>(sequence);
        stop->SetSampleType(test.type);
        stop->SetCategory(test.category);
        stop->SetFadeSeconds(0.0f);
        room.Start(sequence);
        room.RunFrames(2);
        EXPECT_NEAR(room.Level(), test.heard, SoundRoom::kTolerance) << stop->GetSummary()->CString();
    }
}

// The mixer's gain is the channel's volume times its type's times the master,
// each clamped to 0..1; a volume linked to a variable follows it.
TEST(SetVolumeActionTest, MasterAndCategoryVolumesScaleWhatIsHeard)
{
    struct Case {
        const char* name;
        int32_t volumeType;
        double volume;
        int32_t soundType;
        float heard;
    };
    using V = KS::SetVolumeAction;
    const Case cases[] = {
        {"master", V::kMaster, 0.5, SoundManager::kMusic, 0.4f},
        {"music on music", V::kMusic, 0.25, SoundManager::kMusic, 0.2f},
        {"effects leave music alone", V::kSoundEffects, 0.5, SoundManager::kMusic, 0.8f},
        {"effects on effects", V::kSoundEffects, 0.5, SoundManager::kSoundEffect, 0.4f},
        {"voice above 1 plays as 1", V::kVoice, 1.5, SoundManager::kVoice, 0.8f},
        {"master below 0 is silence", V::kMaster, -0.2, SoundManager::kVoice, 0.0f},
        {"unknown type changes nothing", 7, 0.1, SoundManager::kMusic, 0.8f},
    };
    for (const Case& test : cases) {
        SoundRoom room;
        ASSERT_TRUE(room.Hearing());
        Handle<KS::GameObject> object = room.AddObject("Loop");
        SoundRoom::AddLoopingSound(object, room.WriteSound("tone.wav", kLong, 0.8f, 0.8f), test.soundType);
        Handle<KS::ActionSequence> sequence = room.NewSequence();
        Handle<V> set = SoundRoom::Append<V>(sequence);
        set->SetVolumeType(test.volumeType);
        set->SetVolume(ValueReference(test.volume));
        room.Start(sequence);
        room.RunFrames(2);
        EXPECT_NEAR(room.Level(), test.heard, SoundRoom::kTolerance) << test.name;
    }
}

TEST(SetVolumeActionTest, AVolumeLinkedToAVariableFollowsIt)
{
    SoundRoom room;
    ASSERT_TRUE(room.Hearing());
    Handle<KS::GameObject> object = room.AddObject("Loop");
    SoundRoom::AddLoopingSound(object, room.WriteSound("tone.wav", kLong, 0.8f, 0.8f), SoundManager::kMusic);
    Handle<KS::ActionSequence> sequence = room.NewSequence();
    Handle<KS::SetVolumeAction> set = SoundRoom::Append<KS::SetVolumeAction>(sequence);
    set->SetVolumeType(KS::SetVolumeAction::kMusic);
    set->SetVolume(room.Global("musicVolume", 0.5));
    room.Start(sequence);
    room.RunFrame();
    EXPECT_NEAR(room.Level(), 0.4f, SoundRoom::kTolerance);
    room.Globals().UpdateValue(room.Globals().GetIdentifier("musicVolume"), 0.25);
    room.RunFrame();
    EXPECT_NEAR(room.Level(), 0.2f, SoundRoom::kTolerance);
}

// A waiting action holds its sequence until its sound has ended; a sound
// whose file gave no bytes lets it go at once, waiting or not.
TEST(PlaySoundActionTest, AWaitingActionHoldsItsSequenceUntilItsSoundEnds)
{
    struct Case {
        const char* name;
        bool wait;
        bool broken;
        bool heldAfterAFrame;
    };
    const Case cases[] = {
        {"waiting for a sound", true, false, true},
        {"not waiting", false, false, false},
        {"waiting for a broken file", true, true, false},
    };
    for (const Case& test : cases) {
        SoundRoom room;
        ASSERT_TRUE(room.Hearing());
        room.WriteSound("short.wav", 48000 / 10, 0.3f, 0.3f);
        if (test.broken) {
            std::ofstream(room.Folder() / "empty.wav", std::ios::binary).flush();
            KS::AssetDatabase& assets = *room.Root().Get<KS::AssetDatabase>();
            ASSERT_TRUE(assets.LoadAsset<KS::SoundAsset>("empty.wav", true)->IsLoadFailed());
        }
        Handle<KS::ActionSequence> sequence = room.NewSequence();
        Handle<PlaySoundAction> play = AppendPlay(sequence, test.broken ? "empty.wav" : "short.wav",
                                                  SoundManager::kSoundEffect);
        play->SetWait(test.wait);
        AppendAfter(room, sequence);
        room.Start(sequence);
        room.RunFrame();
        EXPECT_EQ(room.Globals().Get("after") == 0.0, test.heldAfterAFrame) << test.name;
        // The 0.1 s sound ends in real time; the frames then see it gone.
        for (int frame = 0; frame < 100 && room.Globals().Get("after") == 0.0; ++frame) {
            room.Ear().Listen(1);
            room.RunFrame();
        }
        EXPECT_EQ(room.Globals().Get("after"), 1.0) << test.name;
    }
}

// Bytes that are no sound are a failed load: said in one line, not once a
// frame, and a Play Sound waiting on them lets its sequence go on.
TEST(PlaySoundActionTest, UndecodableBytesAreAFailedLoadSaidOnce)
{
    SoundRoom room;
    ASSERT_TRUE(room.Hearing());
    std::ofstream(room.Folder() / "noise.wav", std::ios::binary) << "RIFF, but not a sound at all";
    ASSERT_TRUE(room.Root().Get<KS::AssetDatabase>()->LoadAsset<KS::SoundAsset>("noise.wav", true)->Loaded())
        << "bytes are read, not yet decoded";
    SoundTest::LogCapture log;
    Handle<KS::ActionSequence> sequence = room.NewSequence();
    AppendPlay(sequence, "noise.wav", SoundManager::kSoundEffect)->SetWait(true);
    AppendAfter(room, sequence);
    room.Start(sequence);
    for (int frame = 0; frame < 300; ++frame) {
        room.RunFrame();
    }
    EXPECT_EQ(room.Globals().Get("after"), 1.0);
    EXPECT_EQ(SoundTest::LogCapture::Count("Sound noise.wav not decoded"), 1);
}

// "text:" and a key: the text database's entry names the file each run plays.
TEST(PlaySoundActionTest, ATextKeyNamesTheFileToPlay)
{
    SoundRoom room;
    ASSERT_TRUE(room.Hearing());
    room.WriteSound("jingle.wav", kLong, 0.3f, 0.3f);
    std::ofstream(room.Folder() / "Text Database.txt") << "Jingle=jingle.wav\n";
    room.Root().Set<KS::TextDatabaseManager>(room.Make<KS::TextDatabaseManager>());
    Handle<KS::ActionSequence> sequence = room.NewSequence();
    Handle<PlaySoundAction> play = AppendPlay(sequence, "text:Jingle", SoundManager::kSoundEffect);
    room.Start(sequence);
    room.RunFrame();
    EXPECT_GE(play->GetChannel(), 0);
    EXPECT_NEAR(room.Level(), 0.3f, SoundRoom::kTolerance);
    EXPECT_STREQ(play->GetSummary()->CString(), "Play text:Jingle as Sound Effect") << "the key stays the setting";

    // A later run whose key names no file plays nothing, not the file of the run before.
    room.Root().Get<KS::TextDatabaseManager>()->GetCurrentTextDatabase()->SetText("Jingle", "");
    room.Sound().StopAll();
    room.Start(sequence);
    room.RunFrame();
    EXPECT_LT(play->GetChannel(), 0);
}

// An action's sound stops with the action, as when the scene holding its sequence goes.
TEST(PlaySoundActionTest, ASoundStopsWhenItsActionGoes)
{
    SoundRoom room;
    ASSERT_TRUE(room.Hearing());
    StartedMusic music = StartMusic(room, "music.wav", 0.4f);
    room.RunFrame();
    const int32_t channel = music.play->GetChannel();
    ASSERT_TRUE(room.Sound().Playing(channel));
    music.play.Clear();
    music.sequence.Clear();
    EXPECT_FALSE(room.Sound().Playing(channel));
    room.RunFrame();
    EXPECT_NEAR(room.Level(), 0.0f, SoundRoom::kTolerance);
}

// Stored and read back, every setting survives; the older forms read as their writers meant.
TEST(PlaySoundActionTest, SettingsSurviveTheArchiveAndOlderFormsRead)
{
    SoundRoom room;
    room.WriteSound("tone.wav", 4800, 0.5f, 0.5f);
    Handle<KS::ActionSequence> sequence = room.NewSequence();
    Handle<PlaySoundAction> play = AppendPlay(sequence, "tone.wav", SoundManager::kSoundEffect, 0.75, "Steps", 1.5f);
    play->SetWait(true);
    Handle<KS::Archive> archive = room.Make<KS::Archive>();
    const int32_t entry = play->Serialize(archive, -1, false);
    Handle<PlaySoundAction> copy = SoundRoom::Append<PlaySoundAction>(room.NewSequence());
    copy->Deserialize(archive, entry);
    EXPECT_EQ(std::string(copy->GetSummary()->CString()), "Play tone.wav as Sound Effect");
    EXPECT_TRUE(copy->Blocking());
    Handle<KS::Archive> again = room.Make<KS::Archive>();
    const int32_t copied = copy->Serialize(again, -1, false);
    ASSERT_EQ(again->GetChildCount(copied), archive->GetChildCount(entry));
    for (int32_t i = 0; i < archive->GetChildCount(entry); ++i) {
        const int32_t a = archive->GetChildID(entry, i);
        const int32_t b = again->GetChildID(copied, i);
        ASSERT_EQ(archive->GetChildType(entry, i), again->GetChildType(copied, i));
        ASSERT_EQ(archive->GetLength(a), again->GetLength(b));
        EXPECT_EQ(std::memcmp(archive->GetByID(a), again->GetByID(b), archive->GetLength(a)), 0);
    }

    // The oldest form: the wait flag is the entry's payload, nothing else is stored.
    Handle<KS::Archive> oldest = room.Make<KS::Archive>();
    const uint8_t wait = 1;
    const int32_t old = oldest->Add('ATPS', -1, &wait, 1, true);
    Handle<PlaySoundAction> legacy = SoundRoom::Append<PlaySoundAction>(room.NewSequence());
    legacy->SetSampleType(SoundManager::kMusic);
    legacy->Deserialize(oldest, old);
    EXPECT_TRUE(legacy->Blocking());
    EXPECT_EQ(std::string(legacy->GetSummary()->CString()), "Play  as Sound Effect");

    // An old 'MUSC' byte other than 0 still means music; a wild one is no type of its own.
    for (const uint8_t music : {uint8_t(0), uint8_t(1), uint8_t(7)}) {
        Handle<KS::Archive> older = room.Make<KS::Archive>();
        const uint8_t zero = 0;
        const int32_t item = older->Add('ATPS', -1, &zero, 1, true);
        older->Add('SMPL', item, nullptr, 0, true);
        older->Add('MUSC', item, &music, 1, true);
        Handle<PlaySoundAction> read = SoundRoom::Append<PlaySoundAction>(room.NewSequence());
        read->Deserialize(older, item);
        EXPECT_EQ(std::string(read->GetSummary()->CString()), music != 0 ? "Play  as Music" : "Play  as Sound Effect")
            << int(music);
    }
}

} // namespace
