/*
 * Checks the import settings for image, flipbook, Aseprite and audio set assets along the whole
 * path a setting travels. The settings go out to and come back from tagged archive entries, are
 * shown and edited as field cells, get applied to an asset, and are picked up from the project
 * when the database loads a file. The fixture gives each test its own temporary folder with a
 * project root on top, so loads and saves work on real files. Settings meant for a file have to be
 * registered with the project before that file is loaded, because the load is what brings them
 * into effect.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/AsepriteAsset.h"
#include "assets/AsepriteAssetImportSettings.h"
#include "assets/AsepriteTestSupport.h"
#include "assets/AssetTestSupport.h"
#include "assets/AudioSetAsset.h"
#include "assets/AudioSetAssetImportSettings.h"
#include "assets/FlipbookAsset.h"
#include "assets/FlipbookAssetImportSettings.h"
#include "assets/ImageAsset.h"
#include "assets/ImageAssetImportSettings.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/FieldInstance.h"
#include "core/TempFolder.h"
#include "project/Project.h"

namespace {

using AssetTest::Create;
using KS::AsepriteAssetImportSettings;
using KS::AudioSetAssetImportSettings;
using KS::FlipbookAssetImportSettings;
using KS::ImageAssetImportSettings;

// A deep copy of an object's cells, freed with the test.
class Cells {
public:
    explicit Cells(KS::DescribableObject& object) : mDescription(object.Describe()), mCells(object.GetInfo(true)) {}
    ~Cells() { KS::DestroyFields(mCells, mDescription); }
    // The destructor frees mCells, so a copied object would free the same cells a second time.
    Cells(const Cells&) = delete;
    Cells& operator=(const Cells&) = delete;

    // Finds a cell by its four-character tag instead of its position, so tests don't depend on the
    // table order. It returns a reference: a test edits the cell in place, then hands the same
    // array to UpdateInfo through Get().
    KS::FieldInstance& operator[](uint32_t id) { return mCells[KS::GetFieldIndex(mDescription, id)]; }
    const KS::FieldInstance* Get() const { return mCells; }

private:
    // Kept beside the cells because both the lookup by tag and DestroyFields need the description
    // that the cells were laid out by.
    const KS::StructDescription* mDescription;
    KS::FieldInstance* mCells;
};

class AssetImportSettingsTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // folder that could not be created.
    void SetUp() override { ASSERT_TRUE(mFolder.Valid()); }

    template <typename T>
    KS::Handle<T> Make() const
    {
        return Create<T>(mRoot.Pool());
    }
    KS::Handle<KS::Archive> NewArchive() const { return Make<KS::Archive>(); }
    KS::Project& GetProject() const { return *mRoot.GetProject(); }

    // The assertion returns from this helper alone, not from the test that called it. A failed
    // write therefore marks the test as failed, but its remaining lines still run. ASSERT macros
    // also need a function returning void, so this can't hand back a result.
    void WriteBytes(const std::string& name, const uint8_t* bytes, size_t size) const
    {
        ASSERT_TRUE(AssetTest::WriteFile(mFolder / name, std::string(reinterpret_cast<const char*>(bytes), size)));
    }
    void WriteArchive(const std::string& name, const KS::Handle<KS::Archive>& archive) const
    {
        KS::ByteBuffer bytes;
        ASSERT_TRUE(archive->EncodeBuffer(bytes));
        WriteBytes(name, bytes.Data(), bytes.Size());
    }

    // Must stay declared before mRoot, whose initializer reads the folder's path. Destruction runs
    // the other way round, so the root is gone before the folder is.
    TempFolder mFolder;
    AssetTest::TestRoot mRoot{mFolder.Path() + "/", false};
};

int32_t AddByte(KS::Archive& archive, int32_t type, int32_t parent, uint8_t value)
{
    return archive.Add(type, parent, &value, 1, true);
}

// A size below 4 stores a cut-off float; the test for damaged entries passes 2 to get one. It must
// not exceed 4, the length of the local buffer.
int32_t AddFloat(KS::Archive& archive, int32_t type, int32_t parent, float value, size_t size = 4)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    return archive.Add(type, parent, bytes, size, true);
}

// Tag and payload size of each child of entry.
std::vector<std::pair<int32_t, size_t>> Children(const KS::Archive& archive, int32_t entry)
{
    std::vector<std::pair<int32_t, size_t>> children;
    // GetChildType takes the parent and an index, while GetLength wants the entry's own id, hence
    // the extra GetChildID step. The pairs keep the archive's child order, so comparing two lists
    // also checks the order of writing.
    for (int32_t n = 0; n < archive.GetChildCount(entry); ++n) {
        children.emplace_back(archive.GetChildType(entry, n), archive.GetLength(archive.GetChildID(entry, n)));
    }
    return children;
}

TEST_F(AssetImportSettingsTest, EachKindWritesItsTypeEntryAndValuesInTableOrder)
{
    KS::Handle<AudioSetAssetImportSettings> audio = Make<AudioSetAssetImportSettings>();
    audio->SetAudioSetAssetPath("");  // an empty path is still written
    // The sizes are payload bytes: 1 for a flag, 4 for the float frame rate and 1 for the empty
    // audio set path. A change to a tag, a size or the order alters the stored format, which this
    // table pins down.
    const struct {
        KS::Handle<KS::AssetImportSettings> settings;
        int32_t type;
        std::vector<std::pair<int32_t, size_t>> children;
    } cases[] = {
        {Make<ImageAssetImportSettings>(), 'IAIS', {{'SCAL', 1}, {'DIAL', 1}}},
        {Make<FlipbookAssetImportSettings>(), 'FAIS', {{'FBSP', 4}, {'FBLP', 1}, {'DFRG', 1}}},
        {Make<AsepriteAssetImportSettings>(), 'AAIS', {{'AGRP', 1}}},
        {audio, 'ASIS', {{'ASAP', 1}}},
    };
    for (const auto& test : cases) {
        // A new archive per case keeps the marker's child list down to the one entry that
        // Serialize adds.
        KS::Handle<KS::Archive> archive = NewArchive();
        int32_t parent = archive->AddMarker('IPTH', -1);
        int32_t entry = test.settings->Serialize(archive, parent);
        // Stops before a negative id, which names no entry, is passed on to Get below.
        ASSERT_GE(entry, 0);
        EXPECT_EQ(test.settings->GetTypeIdentifier(), test.type);
        // The type entry carries a one-byte payload of its own besides its children, and the next
        // check expects that byte to be zero.
        EXPECT_EQ(Children(*archive, parent), (std::vector<std::pair<int32_t, size_t>>{{test.type, 1}}));
        EXPECT_EQ(*static_cast<const uint8_t*>(archive->Get(entry)), 0);
        EXPECT_EQ(Children(*archive, entry), test.children) << std::hex << test.type;
    }
}

TEST_F(AssetImportSettingsTest, StoredValuesAreReadFromTheirTags)
{
    // Three type entries sit side by side at the top of one archive, and Deserialize has to read
    // below the entry it is given. The image and flipbook values differ from the false and 30 that
    // a missing child gives, so an ignored tag would show.
    KS::Handle<KS::Archive> archive = NewArchive();
    int32_t image = archive->AddMarker('IAIS', -1);
    AddByte(*archive, 'SCAL', image, 1);
    AddByte(*archive, 'DIAL', image, 1);
    int32_t flipbook = archive->AddMarker('FAIS', -1);
    // 12.5 has an exact binary form, so the plain equality check below holds.
    AddFloat(*archive, 'FBSP', flipbook, 12.5f);
    AddByte(*archive, 'FBLP', flipbook, 1);
    AddByte(*archive, 'DFRG', flipbook, 1);
    int32_t aseprite = archive->AddMarker('AAIS', -1);
    AddByte(*archive, 'AGRP', aseprite, 1);

    KS::Handle<ImageAssetImportSettings> imageSettings = Make<ImageAssetImportSettings>();
    imageSettings->Deserialize(*archive, image);
    EXPECT_TRUE(imageSettings->mSmoothScaling);
    EXPECT_TRUE(imageSettings->mRemoveAlphaFringing);
    KS::Handle<FlipbookAssetImportSettings> flipbookSettings = Make<FlipbookAssetImportSettings>();
    flipbookSettings->Deserialize(*archive, flipbook);
    EXPECT_EQ(flipbookSettings->mFramesPerSecond, 12.5f);
    EXPECT_TRUE(flipbookSettings->mLoop);
    EXPECT_TRUE(flipbookSettings->mRemoveAlphaFringing);
    KS::Handle<AsepriteAssetImportSettings> asepriteSettings = Make<AsepriteAssetImportSettings>();
    asepriteSettings->Deserialize(*archive, aseprite);
    EXPECT_TRUE(asepriteSettings->mImportEveryTopLevelGroup);
}

TEST_F(AssetImportSettingsTest, MissingEmptyOrShortChildrenGiveTheDefaults)
{
    KS::Handle<KS::Archive> archive = NewArchive();
    // Has no children at all, unlike the next entry, whose children exist but hold too little
    // data. Both must end in the same defaults.
    int32_t bare = archive->AddMarker('FAIS', -1);
    int32_t damaged = archive->AddMarker('FAIS', -1);
    // Stores 2 of the float's 4 bytes. The reader has to notice the short length and fall back to
    // 30 instead of building a rate from half a value.
    AddFloat(*archive, 'FBSP', damaged, 12.5f, 2);
    archive->Add('FBLP', damaged, nullptr, 0, true);
    archive->Add('DFRG', damaged, nullptr, 0, true);
    // Covers two cases in one entry: SCAL is there but empty, and DIAL is missing.
    int32_t image = archive->AddMarker('IAIS', -1);
    archive->Add('SCAL', image, nullptr, 0, true);

    for (int32_t entry : {bare, damaged}) {
        KS::Handle<FlipbookAssetImportSettings> flipbook = Make<FlipbookAssetImportSettings>();
        // Starting from values other than the defaults shows that Deserialize resets a field it
        // finds no data for, rather than leaving the old value in place.
        flipbook->mFramesPerSecond = 5.0f;
        flipbook->mLoop = true;
        flipbook->mRemoveAlphaFringing = true;
        flipbook->Deserialize(*archive, entry);
        EXPECT_EQ(flipbook->mFramesPerSecond, 30.0f) << entry;
        EXPECT_FALSE(flipbook->mLoop) << entry;
        EXPECT_FALSE(flipbook->mRemoveAlphaFringing) << entry;
    }
    KS::Handle<ImageAssetImportSettings> imageSettings = Make<ImageAssetImportSettings>();
    imageSettings->mSmoothScaling = true;
    imageSettings->mRemoveAlphaFringing = true;
    imageSettings->Deserialize(*archive, image);
    EXPECT_FALSE(imageSettings->mSmoothScaling);
    EXPECT_FALSE(imageSettings->mRemoveAlphaFringing);
}

TEST_F(AssetImportSettingsTest, FlipbookShowsWholeFramesAndKeepsATypedFraction)
{
    KS::Handle<FlipbookAssetImportSettings> settings = Make<FlipbookAssetImportSettings>();
    settings->mFramesPerSecond = 12.75f;
    // Taken after the rate is set, because the cells are a snapshot and don't follow later changes
    // to the settings.
    Cells cells(*settings);
    // The fraction is cut off, not rounded: 12.75 shows as 12, where rounding would give 13.
    EXPECT_EQ(cells['FBSP'].value.floatValue, 12.0f);
    EXPECT_EQ(settings->mFramesPerSecond, 12.75f) << "showing does not change the value";
    // The way back does not cut: a typed 7.5 reaches the settings as 7.5.
    cells['FBSP'].value.floatValue = 7.5f;
    cells['FBLP'].value.boolValue = 1;
    settings->UpdateInfo(cells.Get());
    EXPECT_EQ(settings->mFramesPerSecond, 7.5f);
    EXPECT_TRUE(settings->mLoop);
}

TEST_F(AssetImportSettingsTest, CellsOfAnotherKindOrNoCellsChangeNothing)
{
    KS::Handle<ImageAssetImportSettings> image = Make<ImageAssetImportSettings>();
    KS::Handle<FlipbookAssetImportSettings> flipbook = Make<FlipbookAssetImportSettings>();
    // Puts a true flag into the foreign cells, so there is something that could wrongly end up in
    // the image settings.
    flipbook->mLoop = true;
    Cells foreign(*flipbook);
    image->UpdateInfo(foreign.Get());
    image->UpdateInfo(nullptr);
    EXPECT_FALSE(image->mSmoothScaling);
    EXPECT_FALSE(image->mRemoveAlphaFringing);

    // The counterpart to the calls above: with its own cells UpdateInfo does take the edit, and
    // the flag that was not edited stays false.
    Cells own(*image);
    own['SCAL'].value.boolValue = 1;
    image->UpdateInfo(own.Get());
    EXPECT_TRUE(image->mSmoothScaling);
    EXPECT_FALSE(image->mRemoveAlphaFringing);
}

TEST_F(AssetImportSettingsTest, ImagePixelsChangeOnlyWhenSmoothScalingDoes)
{
    KS::Handle<KS::ImageAsset> image = Make<KS::ImageAsset>();
    KS::Handle<ImageAssetImportSettings> settings = Make<ImageAssetImportSettings>();
    // Alpha dilation is switched on alone first. The image takes it over, but its pixels don't
    // count as changed for that.
    settings->mRemoveAlphaFringing = true;
    settings->Apply(image);
    EXPECT_FALSE(image->PixelsChanged()) << "smooth scaling was already off";
    EXPECT_TRUE(image->GetDilateAlpha());

    settings->mSmoothScaling = true;
    settings->mRemoveAlphaFringing = false;
    settings->Apply(image);
    EXPECT_TRUE(image->PixelsChanged());
    EXPECT_TRUE(image->GetSmoothScaling());
    EXPECT_FALSE(image->GetDilateAlpha());

    image->UpdateMipMaps(true);  // the upload path clears the flag
    ASSERT_FALSE(image->PixelsChanged());
    // Applies the same settings once more. Smooth scaling already matches, so the flag stays
    // clear; it marks a change of the value, not the value itself.
    settings->Apply(image);
    EXPECT_FALSE(image->PixelsChanged());
}

TEST_F(AssetImportSettingsTest, SettingsLeaveAssetsOfAnotherKindAlone)
{
    // A project file decides which settings a path gets, so any kind may meet any asset.
    KS::Handle<KS::FlipbookAsset> flipbook = Make<KS::FlipbookAsset>();
    // 8 differs from the default rate of 30, so a reset to the default would be noticed as well.
    flipbook->SetFramesPerSecond(8.0f);
    KS::Handle<ImageAssetImportSettings> image = Make<ImageAssetImportSettings>();
    image->mSmoothScaling = true;
    KS::Handle<AsepriteAssetImportSettings> aseprite = Make<AsepriteAssetImportSettings>();
    aseprite->mImportEveryTopLevelGroup = true;
    image->Apply(flipbook);
    aseprite->Apply(flipbook);
    EXPECT_EQ(flipbook->GetFramesPerSecond(), 8.0f);

    KS::Handle<KS::ImageAsset> plain = Make<KS::ImageAsset>();
    // Tries the opposite pairing, flipbook settings on an image, and the Aseprite settings from
    // above are used a second time.
    KS::Handle<FlipbookAssetImportSettings> rate = Make<FlipbookAssetImportSettings>();
    rate->Apply(plain);
    aseprite->Apply(plain);
    EXPECT_FALSE(plain->GetSmoothScaling());
    EXPECT_FALSE(plain->PixelsChanged());
}

TEST_F(AssetImportSettingsTest, ImageSettingsChangeWhatTheDecodedImageHolds)
{
    // Left half clear black, right half opaque red.
    KS::Handle<KS::ImageAsset> source = Make<KS::ImageAsset>();
    // The trailing parentheses zero all 256 bytes, which makes each pixel clear black; the loop
    // then fills in columns 4 to 7.
    uint8_t* pixels = new uint8_t[8 * 8 * 4]();
    for (int y = 0; y < 8; ++y) {
        for (int x = 4; x < 8; ++x) {
            // Four bytes per pixel, row by row: x 4 in row 1 starts at byte (1 * 8 + 4) * 4 = 48.
            // Byte 0 of a pixel is red and byte 3 is alpha.
            uint8_t* pixel = pixels + (y * 8 + x) * 4;
            pixel[0] = 255;
            pixel[3] = 255;
        }
    }
    source->SetRawData(pixels, 8, 8, 4);
    KS::ByteBuffer png = source->CompressPNG();
    ASSERT_FALSE(png.Empty());
    // Both files hold the same bytes, so any difference after loading comes from the settings
    // registered for Set.png.
    WriteBytes("Set.png", png.Data(), png.Size());
    WriteBytes("Plain.png", png.Data(), png.Size());
    KS::Handle<ImageAssetImportSettings> settings = Make<ImageAssetImportSettings>();
    settings->mSmoothScaling = true;
    settings->mRemoveAlphaFringing = true;
    GetProject().SetImportSettingsForFile("Set.png", settings);

    KS::Handle<KS::ImageAsset> set = mRoot.Database()->LoadAsset<KS::ImageAsset>("Set.png", true);
    KS::Handle<KS::ImageAsset> plain = mRoot.Database()->LoadAsset<KS::ImageAsset>("Plain.png", true);
    ASSERT_TRUE(set->Loaded());
    ASSERT_TRUE(plain->Loaded());
    EXPECT_GT(set->GetLevelCount(), 1u) << "smooth scaling builds the mip chain";
    EXPECT_EQ(plain->GetLevelCount(), 1u);
    // Looks at pixel 0, four columns away from the nearest red one, so the colour has to spread
    // across several clear pixels. Alpha must stay 0, or the clear half would become visible.
    const uint8_t* fringe = set->GetImage().pixels;
    EXPECT_EQ(std::vector<uint8_t>(fringe, fringe + 4), (std::vector<uint8_t>{255, 0, 0, 0}))
        << "a clear pixel takes its filled neighbour's colour";
    const uint8_t* clear = plain->GetImage().pixels;
    EXPECT_EQ(std::vector<uint8_t>(clear, clear + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(AssetImportSettingsTest, AsepriteSettingsDecideWhetherGroupsDecodeApart)
{
    using namespace AsepriteTest;
    FileSpec spec;
    spec.width = spec.height = 2;
    spec.flags = 3;
    spec.frames.resize(1);
    // Two top-level groups, Front and Back, each followed by the one layer inside it. Cels name
    // their layer by its place in this list, groups counted, so 1 is F and 3 is B.
    spec.frames[0] = {Layer("Front", 1, 1), Layer("F", 1, 0, 1), Layer("Back", 1, 1), Layer("B", 1, 0, 1),
                      Cel(1, 0, 0, 1, 1, Fill(1, 0xFF0000FFu)), Cel(3, 1, 0, 1, 1, Fill(1, 0xFFFF0000u))};
    const std::vector<uint8_t> file = Build(spec);
    WriteBytes("Grouped.aseprite", file.data(), file.size());
    WriteBytes("Flat.aseprite", file.data(), file.size());
    KS::Handle<AsepriteAssetImportSettings> settings = Make<AsepriteAssetImportSettings>();
    settings->mImportEveryTopLevelGroup = true;
    GetProject().SetImportSettingsForFile("Grouped.aseprite", settings);

    KS::Handle<KS::AsepriteAsset> grouped = mRoot.Database()->LoadAsset<KS::AsepriteAsset>("Grouped.aseprite", true);
    KS::Handle<KS::AsepriteAsset> flat = mRoot.Database()->LoadAsset<KS::AsepriteAsset>("Flat.aseprite", true);
    EXPECT_EQ(grouped->GetGroupNames(), (std::vector<std::string>{"Front", "Back"}));
    // Compares the area instead of the sides, so the test doesn't fix how the cells are arranged:
    // two groups of 2 by 2 pixels make 8, and the flat file below makes 4.
    EXPECT_EQ(grouped->GetWidth() * grouped->GetHeight(), 2 * 2 * 2) << "one cell per group";
    EXPECT_TRUE(flat->GetGroupNames().empty());
    EXPECT_EQ(flat->GetWidth() * flat->GetHeight(), 2 * 2);
}

TEST_F(AssetImportSettingsTest, AnOlderFlipbookBringsItsRateAsSettingsUnlessItHasSome)
{
    // Holds the rate and loop flag directly at the top level. The same archive goes into both
    // files, and Kept.flip differs by having settings in the project before it is loaded.
    KS::Handle<KS::Archive> archive = NewArchive();
    AddFloat(*archive, 'FPS!', -1, 12.0f);
    AddByte(*archive, 'LOOP', -1, 1);
    WriteArchive("Old.flip", archive);
    WriteArchive("Kept.flip", archive);
    KS::Handle<FlipbookAssetImportSettings> kept = Make<FlipbookAssetImportSettings>();
    kept->mFramesPerSecond = 24.0f;
    GetProject().SetImportSettingsForFile("Kept.flip", kept);

    KS::Handle<KS::FlipbookAsset> old = mRoot.Database()->LoadAsset<KS::FlipbookAsset>("Old.flip", true);
    // The project hands out settings by their base type. The cast gives null if nothing was
    // adopted or if the settings are of another kind, and the assertion stops the test before they
    // are used.
    auto* adopted = dynamic_cast<FlipbookAssetImportSettings*>(GetProject().GetImportSettingsForFile("Old.flip").Get());
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(adopted->mFramesPerSecond, 12.0f);
    EXPECT_TRUE(adopted->mLoop);
    EXPECT_EQ(old->GetFramesPerSecond(), 12.0f);
    EXPECT_TRUE(old->GetLoop());

    KS::Handle<KS::FlipbookAsset> settled = mRoot.Database()->LoadAsset<KS::FlipbookAsset>("Kept.flip", true);
    // Checks that the project still holds the very settings registered above, and the next two
    // lines that the load did not write the old 12 and true into them.
    EXPECT_TRUE(GetProject().GetImportSettingsForFile("Kept.flip").Equal(kept));
    EXPECT_EQ(kept->mFramesPerSecond, 24.0f);
    EXPECT_FALSE(kept->mLoop);
    EXPECT_EQ(settled->GetFramesPerSecond(), 24.0f) << "the file's own settings win over its old rate";
    EXPECT_FALSE(settled->GetLoop());
}

TEST_F(AssetImportSettingsTest, AudioSetCellsStayAsTheyAreUntilTheSetHasLoaded)
{
    KS::Handle<AudioSetAssetImportSettings> settings = Make<AudioSetAssetImportSettings>();
    // No path has been set, so there is no audio set to read from and the cells must come out as
    // zeros and an empty list.
    Cells cells(*settings);
    EXPECT_EQ(cells['SNDS'].elementCount, 0);
    for (uint32_t id : {'MINV', 'MAXV', 'MINP', 'MAXP'}) {
        EXPECT_EQ(cells[id].value.floatValue, 0.0f);
    }
    EXPECT_EQ(cells['ORDR'].value.intValue, 0);

    KS::Handle<KS::Archive> archive = NewArchive();
    int32_t empty = archive->AddMarker('ASIS', -1);
    // An entry with an empty path and one without any path child must be read alike: no audio set,
    // and an empty string rather than null.
    KS::CopyStringToArchive(archive, 'ASAP', "", empty);
    int32_t none = archive->AddMarker('ASIS', -1);
    for (int32_t entry : {empty, none}) {
        settings->Deserialize(*archive, entry);
        EXPECT_FALSE(settings->GetAudioSet().Valid());
        EXPECT_STREQ(settings->GetAudioSetAssetPath(), "");
    }
    EXPECT_FALSE(mRoot.Database()->GetAsset("").Valid()) << "nothing was loaded";
}

TEST_F(AssetImportSettingsTest, AudioSetShowsAThousandSoundsAndSavesWhatTheCellsHold)
{
    KS::Handle<KS::Archive> archive = NewArchive();
    // 200 more sounds than the cells show, so the cut at 1000 is put to use.
    for (int n = 0; n < 1200; ++n) {
        KS::CopyStringToArchive(archive, KS::AudioSetAsset::kSoundTag, ("Sounds/s" + std::to_string(n) + ".wav").c_str(),
                                -1);
    }
    // Four different values, so that a mix-up of minimum and maximum, or of speed and volume,
    // would be seen in the cells.
    AddFloat(*archive, KS::AudioSetAsset::kMinPlaySpeedTag, -1, 0.5f);
    AddFloat(*archive, KS::AudioSetAsset::kMaxPlaySpeedTag, -1, 2.0f);
    AddFloat(*archive, KS::AudioSetAsset::kMinVolumeTag, -1, 0.25f);
    AddFloat(*archive, KS::AudioSetAsset::kMaxVolumeTag, -1, 0.75f);
    uint8_t mode[4];
    // The mode is stored with a fixed byte order, which keeps the file the same whatever the host
    // uses.
    KS::StoreLittleEndian32(mode, KS::AudioSetAsset::kRandomize);
    archive->Add(KS::AudioSetAsset::kOrderModeTag, -1, mode, 4, true);
    WriteArchive("Rain.aset", archive);

    KS::Handle<AudioSetAssetImportSettings> settings = Make<AudioSetAssetImportSettings>();
    // Setting the path also loads the set: the next lines expect it to be there and loaded without
    // any further call.
    settings->SetAudioSetAssetPath("Rain.aset");
    ASSERT_TRUE(settings->GetAudioSet().Valid());
    ASSERT_TRUE(settings->GetAudioSet()->Loaded());
    Cells cells(*settings);
    ASSERT_EQ(cells['SNDS'].elementCount, 1000);
    EXPECT_STREQ(cells['SNDS'].value.elements[999].value.text, "Sounds/s999.wav");
    EXPECT_EQ(cells['MINP'].value.floatValue, 0.5f);
    EXPECT_EQ(cells['MAXP'].value.floatValue, 2.0f);
    EXPECT_EQ(cells['MINV'].value.floatValue, 0.25f);
    EXPECT_EQ(cells['MAXV'].value.floatValue, 0.75f);
    EXPECT_EQ(cells['ORDR'].value.intValue, KS::AudioSetAsset::kRandomize);

    cells['SNDS'].value.elements[0].value.text = "Sounds/thunder.wav";
    cells['MAXV'].value.floatValue = 1.0f;
    cells['ORDR'].value.intValue = KS::AudioSetAsset::kPlaySequentially;
    // Writes the cells into the set and saves its file in the same call. The list is replaced by
    // the 1000 shown entries, so s1000 to s1199 are dropped from the file too.
    settings->UpdateInfo(cells.Get());
    const KS::AudioSetAsset& set = *settings->GetAudioSet();
    ASSERT_EQ(set.GetSoundPaths().size(), 1000u) << "the set is shortened to what was shown";
    EXPECT_EQ(set.GetSoundPaths()[0], "Sounds/thunder.wav");
    EXPECT_EQ(set.GetMaxVolume(), 1.0f);
    EXPECT_EQ(set.GetOrderMode(), KS::AudioSetAsset::kPlaySequentially);

    // Decodes the file from disk into a new asset. Asking the database for the path could return
    // the set already in memory, which would prove nothing about the save.
    KS::Handle<KS::AudioSetAsset> reread = Make<KS::AudioSetAsset>();
    KS::ByteBuffer saved;
    ASSERT_TRUE(mRoot.Storage()->Load((mFolder / "Rain.aset").c_str(), saved));
    reread->DecodeRawData(saved);
    ASSERT_EQ(reread->GetSoundPaths().size(), 1000u) << "the file was written";
    EXPECT_EQ(reread->GetSoundPaths()[0], "Sounds/thunder.wav");
    EXPECT_EQ(reread->GetMaxVolume(), 1.0f);
}

} // namespace
