/*
 * Checks how a sound component reads its stored forms, old and new, and how inspector edits switch
 * its source between a single file and an audio set. The first test builds archive entries by hand
 * from a table, loads each one, then writes the result out and loads it again. The second changes
 * the component's cells and applies them with UpdateInfo. Both work on components from a
 * SoundRoot, which has storage and an asset database but no scene.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "assets/AssetDatabase.h"
#include "audio/SoundManager.h"
#include "components/SoundComponent.h"
#include "core/Archive.h"
#include "support/TestRootBuilder.h"

namespace {

using KS::Handle;
using KS::SoundComponent;
using KS::SoundManager;

// A root whose asset database makes assets for any path, loaded or not.
struct SoundRoot {
    TestRootBuilder builder{KS::AppRoot::kModePlayer};
    SoundRoot()
    {
        builder.AddStorage();
        builder.AddAssetDatabase("");
    }
    Handle<SoundComponent> Make() const { return builder.Make<SoundComponent>(); }
    Handle<KS::Archive> NewArchive() const { return builder.Make<KS::Archive>(); }
};

void AddText(KS::Archive& archive, int32_t tag, int32_t entry, const char* text)
{
    // The length counts the terminating NUL, since the stored text includes it.
    archive.Add(tag, entry, text, std::string(text).size() + 1, true);
}

// What each stored form reads as: the newest round trip, and the older ones
// a file may still hold.
TEST(SoundComponentTest, EveryStoredFormReadsAsItsWriterMeantIt)
{
    struct Case {
        const char* name;
        bool volume;        // a 'VOLM' child of 0.25
        int32_t type;       // an 'SMPL' child; -1 none
        int32_t music;      // a 'MUSC' child; -1 none
        const char* path;   // an 'SNDI' child; null none
        int32_t readType;
        double readVolume;
        std::string readPath;
        bool set;
    };
    // The ending of the path decides the source: .aset gives an audio set, other names a single
    // sound. The path "none" reads as no file, the same as a missing child. The older music flag
    // counts only beside a volume; without a volume the component takes full volume, 1.0.
    const Case cases[] = {
        {"the newest form", true, SoundManager::kVoice, -1, "Sounds/a.wav", SoundManager::kVoice, 0.25, "Sounds/a.wav",
         false},
        {"an audio set", true, SoundManager::kMusic, -1, "Sets/b.aset", SoundManager::kMusic, 0.25, "Sets/b.aset",
         true},
        {"the music flag of older files", true, -1, 1, "a.wav", SoundManager::kMusic, 0.25, "a.wav", false},
        {"no volume: a sound effect whatever the flag", false, -1, 1, "a.wav", SoundManager::kSoundEffect, 1.0,
         "a.wav", false},
        {"no file named", true, 0, -1, "none", 0, 0.25, "", false},
        {"no file child", true, 0, -1, nullptr, 0, 0.25, "", false},
    };
    SoundRoot root;
    for (const Case& test : cases) {
        Handle<KS::Archive> archive = root.NewArchive();
        const uint8_t zero = 0;
        // The entry itself carries a single zero byte; the settings are its children.
        const int32_t entry = archive->Add('SNDC', -1, &zero, 1, true);
        if (test.volume) {
            const KS::ValueReference::Info info = KS::ValueReference(0.25).SerializeToInfo();
            archive->Add('VOLM', entry, &info, sizeof info, true);
        }
        if (test.type >= 0) {
            archive->Add('SMPL', entry, &test.type, sizeof test.type, true);
        }
        if (test.music >= 0) {
            // The flag takes one byte, unlike the sample type above, which is stored as a
            // four-byte integer.
            const auto flag = uint8_t(test.music);
            archive->Add('MUSC', entry, &flag, 1, true);
        }
        if (test.path != nullptr) {
            AddText(*archive, 'SNDI', entry, test.path);
        }
        Handle<SoundComponent> component = root.Make();
        // Set beforehand so that a case expecting another type, such as kVoice, passes only if
        // Deserialize really writes it.
        component->SetSampleType(SoundManager::kMusic);
        component->Deserialize(archive, entry);
        if (test.volume || test.type >= 0) {
            EXPECT_EQ(component->GetSampleType(), test.readType) << test.name;
        }
        EXPECT_EQ(component->GetVolume().Get(root.builder.Pool()), test.readVolume) << test.name;
        EXPECT_EQ(component->GetSource().GetPath(), test.readPath) << test.name;
        EXPECT_EQ(component->GetSource().HasAudioSet(), test.set) << test.name;
        // A source holds a sound or a set, not both: a set leaves the sound invalid, and an empty
        // path leaves both unset.
        EXPECT_EQ(component->GetSource().GetSound().Valid(), !test.readPath.empty() && !test.set) << test.name;

        // Written back, it reads the same again.
        Handle<KS::Archive> again = root.NewArchive();
        const int32_t written = component->Serialize(again, -1, false);
        Handle<SoundComponent> copy = root.Make();
        copy->Deserialize(again, written);
        EXPECT_EQ(copy->GetSampleType(), component->GetSampleType()) << test.name;
        EXPECT_EQ(copy->GetSource().GetPath(), component->GetSource().GetPath()) << test.name;
        // Three children in each case, although the input had two or three. The writer uses one
        // form whatever it was read from, so a file loaded from an older form is saved in the
        // newest.
        EXPECT_EQ(again->GetChildCount(written), 3) << test.name;
    }
}

// An inspector edit: a file replaces the set, an empty path clears both.
TEST(SoundComponentTest, ChoosingAFileInTheInspectorReplacesTheSet)
{
    SoundRoot root;
    Handle<SoundComponent> component = root.Make();
    // Cell 0 is the path and cell 2 the sample type. The same array serves all three edits, so
    // each UpdateInfo also applies the values left over from the one before.
    KS::FieldInstance* cells = component->GetInfo(true);
    cells[0].value.text = "Sets/loop.aset";
    cells[2].value.intValue = SoundManager::kMusic;
    component->UpdateInfo(cells);
    EXPECT_TRUE(component->GetSource().HasAudioSet());
    EXPECT_EQ(component->GetSampleType(), SoundManager::kMusic);
    // The path is the only cell changed. The set must go when the single sound comes in, or the
    // source would hold both.
    cells[0].value.text = "Sounds/one.wav";
    component->UpdateInfo(cells);
    EXPECT_FALSE(component->GetSource().HasAudioSet());
    EXPECT_TRUE(component->GetSource().GetSound().Valid());
    cells[0].value.text = "";
    component->UpdateInfo(cells);
    EXPECT_FALSE(component->GetSource().GetSound().Valid());
    EXPECT_EQ(component->GetSource().GetPath(), "");
    // Cells asked for with true are released here, after the last UpdateInfo that reads them. The
    // description tells how the fields are laid out.
    KS::DestroyFields(cells, component->Describe());
}

} // namespace
