// write-fuzz-seeds: writes the seed corpus of every fuzz target with the
// engine's own writers, so the seeds are files the engine itself would
// write: corpus/<target>/seeds/ under the folder given.
//   write-fuzz-seeds CORPUS_DIR SOURCE_DIR
// SOURCE_DIR is the repository, whose shipped program files seed the program target.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzAssets.h"
#include "FuzzPeerScene.h"
#include "FuzzProject.h"
#include "FuzzSessionPackets.h"
#include "actions/ActionCatalogue.h"
#include "actions/ActionSequence.h"
#include "actions/EventComponent.h"
#include "assets/ImageAsset.h"
#include "assets/SoundAsset.h"
#include "audio/MP3Encoder.h"
#include "components/ParticleComponent.h"
#include "components/RenderImageComponent.h"
#include "core/Archive.h"
#include "core/GenericStorage.h"
#include "core/ObjectTracker.h"
#include "core/PackageWriter.h"
#include "core/StringObject.h"
#include "data/TextDatabaseFile.h"
#include "network/ActionRPCManager.h"
#include "network/LoopbackTransport.h"
#include "api/HostInterface.h"
#include "app/AppRoot.h"
#include "scene/SceneManager.h"
#include "network/NetworkSync.h"
#include "network/SessionManager.h"
#include "data/ListDatabase.h"
#include "online/JsonText.h"
#include "core/RootServices.h"
#include "data/VariableDatabase.h"
#include "project/Project.h"
#include "assets/AssetImportSettings.h"
#include "core/TypeMap.h"
#include "project/SaveGameManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SnippetAsset.h"
#include "shell/Dock.h"

namespace {

namespace fs = std::filesystem;

// Root of the corpus, taken from the first argument. main sets it before it calls a writer; while
// it is empty, Write would build its folders relative to the working directory.
fs::path sCorpus;
// Set where a seed can't be made or written and not cleared again. The writers carry on after a
// failure, so one run reports as many problems as it meets, and main turns the flag into exit code
// 1.
bool sFailed = false;

// The other overloads end here. The seed's folder is made on demand and an older seed of the same
// name is replaced, but seeds under names no longer written stay on disk. An empty seed counts as
// a failure: the writers that read a file back rely on this, because a file that can't be opened
// reaches this point as zero bytes.
void Write(const char* target, const char* name, const uint8_t* bytes, size_t size)
{
    const fs::path folder = sCorpus / target / "seeds";
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
    // The stream is tested once, after the write, so a failed open shows up here as well. The test
    // comes before the stream closes.
    if (size == 0 || !out) {
        std::fprintf(stderr, "write-fuzz-seeds: %s/%s was not written\n", target, name);
        sFailed = true;
    }
}
void Write(const char* target, const char* name, const KS::ByteBuffer& bytes)
{
    Write(target, name, bytes.Data(), bytes.Size());
}
void Write(const char* target, const char* name, const std::string& text)
{
    Write(target, name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
void Write(const char* target, const char* name, const std::vector<uint8_t>& bytes)
{
    Write(target, name, bytes.data(), bytes.size());
}

template <typename T>
KS::Handle<T> Make(int32_t pool)
{
    // The tracker makes the object in the given pool and the handle is put around it at once, so
    // callers deal in handles and not in raw pointers.
    return KS::Handle<T>(KS::ObjectTracker::GetInstance()->CreateObject<T>(pool));
}

// The layer also sets the place: layer 1 sits at x 40, layer 2 at x 80 and layer 3 at x 120, with
// y fixed at 30. Giving each object of a scene its own layer therefore keeps the objects apart.
// The object is made in the scene's pool and is in the scene before components are added to it.
KS::Handle<KS::GameObject> AddObject(KS::Scene& scene, const char* name, int32_t layer)
{
    KS::Handle<KS::GameObject> object = Make<KS::GameObject>(scene.GetPool());
    object->GetName()->Set(name);
    object->SetLocalPosition({float(layer) * 40.0f, 30.0f});
    object->SetLayer(layer);
    scene.AddObject(object);
    return object;
}

// Objects with the components whose records carry the most numbers: an image
// drawn as cells of a sheet and a particle emitter, one the child of the other.
void FillScene(KS::Scene& scene)
{
    KS::Handle<KS::GameObject> sheet = AddObject(scene, "Sheet", 1);
    sheet->AddComponent<KS::RenderImageComponent>()->SetCellMapping(
        KS::ValueReference(16.0), KS::ValueReference(8.0), KS::ValueReference(1.0));
    KS::Handle<KS::GameObject> sparks = AddObject(scene, "Sparks", 2);
    KS::Handle<KS::ParticleComponent> emitter = sparks->AddComponent<KS::ParticleComponent>();
    emitter->SetMaxParticles(20);
    emitter->SetActiveParticles(KS::ValueReference(20.0));
    emitter->SetValue(KS::ParticleComponent::kVelocityY, KS::ValueReference(50.0));
    // Parenting comes after both objects have joined the scene. WriteSnippet needs this link,
    // since it archives the hierarchy below one object.
    sparks->SetParent(sheet, 0);
}

void WriteArchivesAndScenes(int32_t pool)
{
    // A small tree built by hand: ROOT at the top level (parent -1) with a string and a four-byte
    // integer below it, then EMPT as a second top-level entry that has neither data nor children.
    KS::Handle<KS::Archive> archive = Make<KS::Archive>(pool);
    const int32_t parent = archive->AddMarker('ROOT', -1);
    KS::CopyStringToArchive(archive, 'NAME', "seed", parent);
    const int32_t value = 7;
    archive->Add('VALU', parent, &value, sizeof(value), true);
    archive->AddMarker('EMPT', -1);
    Write("archive", "tree", archive->Encode());

    KS::Handle<KS::Scene> empty = Make<KS::Scene>(pool);
    Write("scene", "empty.sne", empty->Serialize(false)->Encode());
    // The same empty scene seeds the archive target too, so that target starts from a tree the
    // scene code laid out as well as from the hand-built one.
    Write("archive", "empty.sne", empty->Serialize(false)->Encode());
    KS::Handle<KS::Scene> scene = Make<KS::Scene>(pool);
    FillScene(*scene);
    Write("scene", "objects.sne", scene->Serialize(false)->Encode());
}

// One scene per built catalogue action: an object whose start sequence
// holds the action as its type makes it, beside the objects it may target.
void WriteSequences(int32_t pool)
{
    for (const KS::ActionCatalogueEntry& entry : KS::ActionCatalogue::Entries()) {
        // An entry without a factory can't be made into an action, so it is passed over without
        // counting as a failure.
        if (entry.factory == nullptr) {
            continue;
        }
        KS::Handle<KS::Scene> scene = Make<KS::Scene>(pool);
        FillScene(*scene);
        // The actor takes layer 3 because FillScene has used 1 and 2. Its event component is set
        // to the start event, so the sequence belongs to the scene's start.
        KS::Handle<KS::EventComponent> start =
            AddObject(*scene, "Actor", 3)->AddComponent<KS::EventComponent>();
        start->SetEventType(KS::EventComponent::kStart);
        // A listed action that has a factory but can't be added is an error. The run is marked as
        // failed and this type gets no seed, while the remaining types are still written.
        if (!start->GetSequence()->AddAction(entry.typeID).Valid()) {
            std::fprintf(stderr, "write-fuzz-seeds: no action of type %s\n", entry.inspectorName);
            sFailed = true;
            continue;
        }
        // The type ID is four characters packed into an integer, high byte first, and is unpacked
        // here to name the file: 0x41424344 gives ABCD.sne. The closing zero makes it a C string.
        // Entries that shared an ID would overwrite each other's seed.
        const char tag[5] = {char(entry.typeID >> 24), char(entry.typeID >> 16), char(entry.typeID >> 8),
                             char(entry.typeID), '\0'};
        Write("sequence", (std::string(tag) + ".sne").c_str(), scene->Serialize(false)->Encode());
    }
}

// Project files whose import settings name the settings target's files:
// each kind on the file of its kind, and each on a file of another kind.
void WriteImportSettings(int32_t pool, const fs::path& scratch)
{
    // The order of this table matters for the crossed project below, which pairs each type with
    // the path in the next row.
    const struct {
        int32_t type;
        const char* path;
        const char* seed;
    } kinds[] = {{'IAIS', FuzzAssets::kImagePath, "image.ksp"},
                 {'FAIS', FuzzAssets::kFlipbookPath, "flipbook.ksp"},
                 {'ASIS', FuzzAssets::kAudioSetPath, "audioset.ksp"},
                 {'AAIS', FuzzAssets::kAsepritePath, "aseprite.ksp"}};
    // Makes a settings object from its type ID alone. The cast yields null when the type map gives
    // back something that isn't import settings, so the IDs in the table have to name settings
    // types.
    auto settingsOf = [pool](int32_t type) {
        return KS::Handle<KS::AssetImportSettings>(
            dynamic_cast<KS::AssetImportSettings*>(KS::TypeMap::CreateByType(type, pool)));
    };
    KS::Handle<KS::StorageInterface> storage = Make<KS::GenericStorage>(pool);
    // A project is saved through storage to a path, so the bytes are fetched by saving into the
    // scratch folder and loading the same file again. The load is not tried after a failed save,
    // and a failure leaves out this seed alone.
    auto save = [&](const KS::Handle<KS::Project>& project, const char* seed) {
        const std::string path = (scratch / seed).string();
        KS::ByteBuffer bytes;
        if (!project->Save(path.c_str(), storage, 0) || !storage->Load(path.c_str(), bytes)) {
            std::fprintf(stderr, "write-fuzz-seeds: settings/%s was not saved\n", seed);
            sFailed = true;
            return;
        }
        Write("settings", seed, bytes);
    };
    KS::Handle<KS::Project> crossed = Make<KS::Project>(pool);
    for (size_t k = 0; k < std::size(kinds); ++k) {
        KS::Handle<KS::Project> project = Make<KS::Project>(pool);
        project->SetImportSettingsForFile(kinds[k].path, settingsOf(kinds[k].type));
        // Row k's settings go on the path of row k + 1, wrapping at the end: the image settings
        // land on the flipbook file and the Aseprite settings, in row 3, on the image of row 0.
        // settingsOf runs again for this, so the two projects don't share one settings object.
        crossed->SetImportSettingsForFile(kinds[(k + 1) % std::size(kinds)].path, settingsOf(kinds[k].type));
        save(project, kinds[k].seed);
    }
    // Saved after the loop, when all four mismatched pairs are in the project.
    save(crossed, "crossed.ksp");
}

void WriteSnippet(int32_t pool)
{
    KS::Handle<KS::Scene> scene = Make<KS::Scene>(pool);
    FillScene(*scene);
    // The first object in the scene's list is the root of the snippet. Dereferencing begin() needs
    // a scene that isn't empty, which FillScene sees to; it adds the sheet first and hangs the
    // emitter below it.
    KS::Handle<KS::GameObject> root = *scene->GetObjects().begin();
    KS::Handle<KS::SnippetAsset> snippet = Make<KS::SnippetAsset>(pool);
    snippet->ArchiveObjectHierarchy(root);
    Write("snippet", "sheet.snip", snippet->GetRawData(false));
}

void WriteProject(int32_t pool, const fs::path& scratch)
{
    KS::Handle<KS::Project> project = Make<KS::Project>(pool);
    project->mTitle->Set("Seed");
    project->mStartScenePath->Set("Start.sne");
    KS::Handle<KS::StorageInterface> storage = Make<KS::GenericStorage>(pool);
    const std::string path = (scratch / "Seed.ksp").string();
    KS::ByteBuffer bytes;
    // Saved to the scratch folder and read back, so the seed holds what storage put on disk. A
    // failure on either side skips the seed and marks the run.
    if (!project->Save(path.c_str(), storage, 0) || !storage->Load(path.c_str(), bytes)) {
        sFailed = true;
        return;
    }
    Write("project", "Seed.ksp", bytes);
}

void WriteTexts(int32_t pool)
{
    auto text = [pool](const char* value) { return KS::StringObject::CreateFromCString(value, pool); };
    std::vector<KS::TextDatabaseLine> lines(4);
    lines[0].kind = KS::TextDatabaseLine::kFolder;
    lines[0].folder = text("Menu");
    lines[1].key = text("title");
    // After C++ has read the literal, the text still holds backslashes: a backslash before each
    // quote, and a backslash followed by the letter n instead of a real line break.
    lines[1].text = text("The \\\"Quiet\\\" Lighthouse\\nPart one");
    lines[1].comment = text("shown on the title screen");
    lines[2].kind = KS::TextDatabaseLine::kRemap;
    lines[2].key = text("Images/Sign.png");
    lines[2].text = text("Images/Sign_fr.png");
    lines[3].kind = KS::TextDatabaseLine::kCommentOnly;
    lines[3].comment = text("end of menu");
    Write("textdatabase", "Default.txt", KS::TextDatabaseFile::Write(lines, pool));

    // No engine writer makes CSV: lists only read it.
    Write("csv", "lines.csv", std::string("name,score,note\r\nAda,12,\"likes \"\"tea\"\", daily\"\nBo,-3.5,\n"));
    // The expression, markup and dialog seeds are typed by hand. The std::string wrapper picks the
    // text overload of Write outright.
    Write("expression", "arithmetic", std::string("(1 + 2) * 3 ^ 2 % 5, -4 / 2"));
    Write("expression", "functions", std::string("max(1, min(2, 3)) + sqrt(16) + floor(2.5)"));
    Write("markup", "tags", std::string("Plain <b>bold</b> <color=#ff8800aa>warm</color> <size=2>big</size>"));
    // The escaped bytes are the UTF-8 forms of the curly double quotes, put beside straight ones
    // so that both kinds occur in one text.
    Write("markup", "quotes", std::string("\xe2\x80\x9cSmart\xe2\x80\x9d <delay=0.5> \"plain\" <ref=score>"));
    // Passages, a bracketed command, an assignment, links with a label and a target, a condition
    // and a plain jump. Start and fine are defined here; bad, bonus and end are named as targets
    // but have no passage.
    Write("dialog", "conversation",
          std::string(":: Start\nHello there.\n[wave]\nHow are you?\n[mood = mood + 1]\n[[Fine|fine]]\n[[Bad|bad]]\n"
                      ":: fine\nGlad to hear it.\n[score > 3 -> bonus]\n[-> end]\n"));
    // The odd shapes: text ahead of the first passage, a CRLF ending, a header with trailing tag
    // and braces, an indented link, a UTF-8 not-equal sign, a comparison lacking its right side,
    // two equals signs in one line, a link short of a bracket, and the name Hub used for two
    // passages.
    Write("dialog", "edges", std::string("Before\r\n:: Hub [tag] {x}\n  [[Go]]\n[x \xe2\x89\xa0 2 -> Hub]\n[x < -> Hub]\n"
                                         "[x = 1 = 2]\n[[a]\n:: Hub\n"));
}

void WritePackage(const fs::path& scratch)
{
    const std::string path = (scratch / "Seed.pak").string();
    KS::PackageWriter writer;
    const std::string scene = "scene bytes";
    const std::string text = "title=Seed\n";
    // The chain stops at the first step that fails. Close is part of it because the file is read
    // back below and has to be complete by then.
    if (!writer.Open(path.c_str()) ||
        !writer.Append("Start.sne", reinterpret_cast<const uint8_t*>(scene.data()), scene.size()) ||
        !writer.Append("Text/Default.txt", reinterpret_cast<const uint8_t*>(text.data()), text.size()) ||
        !writer.Close()) {
        sFailed = true;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    Write("package", "two-members", std::string(std::istreambuf_iterator<char>(in), {}));
}

void WriteImages(int32_t pool)
{
    // One small picture serves all three encoders. Its sides, 5 and 3, are odd and differ, so the
    // image is neither square nor a whole number of 8-pixel blocks.
    KS::Handle<KS::ImageAsset> image = FuzzAssets::Image(pool, 5, 3);
    Write("image", "five-by-three.png", image->CompressPNG());
    Write("image", "five-by-three.jpg", image->CompressJPEG(80));
    Write("image", "five-by-three.webp", image->CompressWEBP(90));
}

void WriteFlipbooks(int32_t pool)
{
    std::vector<KS::ByteBuffer> frames = FuzzAssets::FlipbookFrames();
    for (size_t k = 0; k < frames.size(); ++k) {
        // The codec target reads the frame size from two bytes before the stream.
        std::vector<uint8_t> codec = {uint8_t(FuzzAssets::kFlipbookSide - 1), uint8_t(FuzzAssets::kFlipbookSide - 1)};
        // The two leading bytes hold the side less one, which lets a side of 256 fit as 255. The
        // encoded frame follows unchanged.
        codec.insert(codec.end(), frames[k].Data(), frames[k].Data() + frames[k].Size());
        Write("framecodec", ("frame" + std::to_string(k)).c_str(), codec);
    }
    // The frames are moved from here, so this has to come after the loop that copies them into the
    // codec seeds.
    Write("flipbook", "three-frames.flip", FuzzAssets::Flipbook(pool, std::move(frames)));
}

void WriteAseprite()
{
    Write("aseprite", "layers.aseprite", FuzzAssets::Aseprite());
}

void WriteAudioSet(int32_t pool)
{
    Write("audioset", "steps.aset", FuzzAssets::AudioSet(pool));
}

// Big-endian words for the font tables.
class FontBytes {
public:
    // Keeps the low 16 bits and drops the rest: 0x12345 is stored as 23 45. U32 relies on this
    // when it passes its whole value for the lower half. Returning the object lets a table be
    // written as one chain.
    FontBytes& U16(uint32_t v)
    {
        mBytes.push_back(uint8_t(v >> 8));
        mBytes.push_back(uint8_t(v));
        return *this;
    }
    FontBytes& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    FontBytes& Zeros(size_t n)
    {
        mBytes.insert(mBytes.end(), n, 0);
        return *this;
    }
    FontBytes& Append(const std::vector<uint8_t>& bytes)
    {
        mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    const std::vector<uint8_t>& Data() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

// One simple glyph: a single closed contour of on-curve points.
std::vector<uint8_t> Glyph(const std::vector<std::pair<int, int>>& points)
{
    FontBytes glyph;
    // One contour, a box from 0 to 700 on both axes, the index of the last point and no
    // instructions. The list of points must not be empty, or the index would wrap to 65535. A
    // shape reaching outside 0 to 700 needs another box here and in the head table.
    glyph.U16(1).U16(0).U16(0).U16(700).U16(700).U16(uint32_t(points.size() - 1)).U16(0);
    // Flag 1 marks a point on the curve and leaves the short and repeat bits off, so each
    // coordinate takes a full 16-bit delta in the loops below.
    std::vector<uint8_t> flags(points.size(), 0x01);
    glyph.Append(flags);
    int x = 0, y = 0;
    for (const auto& point : points) {
        // Coordinates are stored as steps from the point before, all x first and then all y. For
        // the square the x steps are 100, 0, 600, 0 and the y steps 0, 700, 0, -700; a negative
        // step goes in as two's complement.
        glyph.U16(uint32_t(uint16_t(int16_t(point.first - x))));
        x = point.first;
    }
    for (const auto& point : points) {
        glyph.U16(uint32_t(uint16_t(int16_t(point.second - y))));
        y = point.second;
    }
    // The short glyph index counts in two-byte units, so a glyph must have an even length. The
    // triangle takes 14 + 3 + 12 = 29 bytes and is padded to 30; the square's 34 need nothing.
    if (glyph.Data().size() % 2 != 0) {
        glyph.Zeros(1);
    }
    return glyph.Data();
}

// No engine writer makes fonts: this is the least TrueType font a font
// loader takes, three glyphs ('A' a square, 'B' a triangle) at 1000 units to the em.
void WriteFont()
{
    const std::vector<uint8_t> square = Glyph({{100, 0}, {100, 700}, {700, 700}, {700, 0}});
    const std::vector<uint8_t> triangle = Glyph({{100, 0}, {400, 700}, {700, 0}});
    FontBytes glyf;
    glyf.Append(square).Append(triangle);
    FontBytes loca;
    // Four offsets for three glyphs, halved as the short format wants: 0, 0, 17, 32. The first two
    // are equal, which makes glyph 0 empty. The square runs from 17 to 32 less its halving: bytes
    // 0 to 34 belong to it and bytes 34 to 64 to the triangle.
    loca.U16(0).U16(0).U16(uint32_t(square.size() / 2)).U16(uint32_t((square.size() + triangle.size()) / 2));
    FontBytes head;
    // The last word but one is 0 and selects the short offsets used in loca; the two have to
    // change together.
    head.U32(0x00010000).U32(0x00010000).U32(0).U32(0x5F0F3CF5).U16(0x000B).U16(1000).Zeros(16)
        .U16(0).U16(0).U16(700).U16(700).U16(0).U16(8).U16(2).U16(0).U16(0);
    FontBytes hhea;
    // The final 3 is the number of advance and bearing pairs in hmtx and must match the three
    // pairs written there.
    hhea.U32(0x00010000).U16(800).U16(uint32_t(uint16_t(-200))).U16(0).U16(800).U16(0).U16(100).U16(700)
        .U16(1).U16(0).U16(0).Zeros(8).U16(0).U16(3);
    FontBytes hmtx;
    hmtx.U16(500).U16(0).U16(800).U16(100).U16(800).U16(100);
    FontBytes maxp;
    // Three glyphs, and at most 4 points and 1 contour in a glyph, the square being the larger. A
    // bigger shape or another glyph has to raise these.
    maxp.U32(0x00010000).U16(3).U16(4).U16(1).Zeros(22);
    FontBytes cmap;
    cmap.U16(0).U16(1).U16(3).U16(1).U32(12);
    // The length of 32 covers this subtable: 14 bytes here, 10 for the codes and 8 for the deltas
    // and offsets.
    cmap.U16(4).U16(32).U16(0).U16(4).U16(4).U16(1).U16(0);    // format 4, two segments
    cmap.U16(0x42).U16(0xFFFF).U16(0).U16(0x41).U16(0xFFFF);   // end codes, pad, start codes
    // A glyph number is the character plus the delta, modulo 65536. The first delta is -64, so A
    // (0x41) gives 1 and B (0x42) gives 2. The closing segment turns 0xFFFF plus 1 into 0, the
    // empty glyph.
    cmap.U16(uint32_t(uint16_t(1 - 0x41))).U16(1).U16(0).U16(0);  // deltas, range offsets
    FontBytes name;
    name.U16(0).U16(0).U16(6);
    FontBytes post;
    post.U32(0x00030000).Zeros(28);

    // The list is in ascending order of tag, as the font directory requires. The loops for the
    // directory and for the data both follow this order, so the offsets stay in step with the
    // bytes.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> tables = {
        {"cmap", cmap.Data()}, {"glyf", glyf.Data()}, {"head", head.Data()}, {"hhea", hhea.Data()},
        {"hmtx", hmtx.Data()}, {"loca", loca.Data()}, {"maxp", maxp.Data()}, {"name", name.Data()},
        {"post", post.Data()}};
    FontBytes font;
    // The search fields for nine tables: 128 is 8 entries of 16 bytes, 3 is the power of two in 8,
    // and the rest is 144 - 128 = 16. The fixed 128 and 3 hold for 8 to 15 tables.
    font.U32(0x00010000).U16(uint32_t(tables.size())).U16(128).U16(3).U16(uint32_t(tables.size() * 16 - 128));
    // The data begins after the 12-byte header and the directory: 12 + 9 * 16 = 156. The cmap
    // table is 44 bytes long, so glyf starts at 200.
    uint32_t offset = uint32_t(12 + tables.size() * 16);
    for (const auto& [tag, bytes] : tables) {
        // A table's checksum is the wrapping sum of its big-endian 32-bit words, with zeros
        // standing for bytes past the end. The 54 bytes of head therefore end in a word of two
        // real bytes and two zeros.
        uint32_t sum = 0;
        for (size_t i = 0; i < bytes.size(); i += 4) {
            uint32_t word = 0;
            for (size_t k = 0; k < 4; ++k) {
                word = (word << 8) | (i + k < bytes.size() ? bytes[i + k] : 0);
            }
            sum += word;
        }
        font.U32(uint32_t(tag[0]) << 24 | uint32_t(tag[1]) << 16 | uint32_t(tag[2]) << 8 | uint32_t(tag[3]))
            .U32(sum).U32(offset).U32(uint32_t(bytes.size()));
        // The next table starts on a multiple of four, so head's 54 bytes take up 56, while the
        // directory keeps the true length. The padding written with the data below uses the same
        // rounding and has to go on matching it.
        offset += uint32_t((bytes.size() + 3) & ~size_t(3));
    }
    for (const auto& table : tables) {
        font.Append(table.second).Zeros(((table.second.size() + 3) & ~size_t(3)) - table.second.size());
    }
    Write("font", "two-glyphs.ttf", font.Data());
}

void CopyPrograms(const fs::path& source)
{
    for (const char* name : {"simple.prog", "outline.prog"}) {
        std::ifstream in(source / "KSEditor/resources/shaders" / name, std::ios::binary);
        // A program file that isn't found is read as an empty string, which Write reports as a
        // failed seed.
        Write("program", name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
}

// One packet of each session message, from the peers that may send it.
// What a play root hosting the peer scene sends a client that joins it: the
// welcome and the snapshots of channels 1 and 3, then the batches its
// NetworkSync and ActionRPCManager write for a changed variable and list and
// a trigger of every command on every object, and its NetworkProcessor's
// transforms of moved objects. Each goes in as the hostile host's packet to
// the client; system data goes in again as the joined client's to the host,
// its receiver and sender turned round.
void WritePeerPackets(const FuzzProject& project)
{
    using KS::SessionManager;
    if (!FuzzPeerScene::Write(project)) {
        sFailed = true;
        return;
    }
    const std::string scene = project.Folder() + FuzzPeerScene::kScenePath;
    StartPlayerInstance(0, scene.c_str());
    KS::Handle<KS::AppRoot> root = KS::GetEditorPlayerRoot(false, 0);
    // The client is a bare transport without a session manager, so the hello is sent by hand below
    // and what arrives is kept as raw packets.
    KS::Handle<KS::LoopbackTransport> client = Make<KS::LoopbackTransport>(0);
    client->Initialize();
    // Collects the packets in order of arrival, each appended with the direction it travels in;
    // the whole buffer becomes one seed.
    KS::NetworkBuffer input;
    const auto frame = [&] {
        RunFrame();
        // Polls until the queue is empty, so a frame that brings several packets leaves none for
        // later. Events that carry no data, such as a connection opening, are dropped.
        for (KS::Transport::Event event = client->Poll(); event.type != KS::Transport::Event::kNone;
             event = client->Poll()) {
            if (event.type != KS::Transport::Event::kData) {
                continue;
            }
            KS::NetworkBuffer packet;
            packet.WriteBytes(event.data.data(), event.data.size());
            FuzzSession::AppendPacket(input, FuzzSession::kHostToClient, packet);
            // Nine bytes are the type and the two 32-bit peer numbers. A packet with nothing after
            // them isn't turned round; one of 12 bytes gets a new header of the same size and
            // keeps its last 3 bytes.
            if (event.data.size() > 9 && event.data[0] == SessionManager::kMessageSystemData) {
                KS::NetworkBuffer turned;
                turned.WriteU8(SessionManager::kMessageSystemData);
                turned.WriteU32(1);  // to the host
                turned.WriteU32(2);  // from the first client to join
                turned.WriteBytes(event.data.data() + 9, event.data.size() - 9);
                FuzzSession::AppendPacket(input, FuzzSession::kJoinedClientToHost, turned);
            }
        }
    };
    // Hosting has to succeed before the client connects to the same port number. On failure the
    // play instance is ended and no peer seed is written here.
    if (!root.Valid() || !root->Get<SessionManager>()->Host(5000)) {
        std::fprintf(stderr, "write-fuzz-seeds: the peer scene's play root did not host\n");
        sFailed = true;
        DisposePlayerInstance(0);
        return;
    }
    const uint64_t connection = client->Connect("5000");
    // Lets the host run once with the connection open before the hello is sent.
    frame();
    // The hello spelled out byte by byte: the type, then the version as a 32-bit number with its
    // low byte first. WriteSessionPackets writes the same message with WriteU32. The version has
    // to fit in one byte here.
    const uint8_t hello[] = {SessionManager::kMessageHello, SessionManager::kProtocolVersion, 0, 0, 0};
    client->Send(connection, hello, sizeof(hello), KS::Transport::DeliveryMethod::kReliable);
    // These frames let the host answer the hello, and collect the answers, before the state below
    // changes. Changes made sooner could end up in the snapshots instead of in batches of their
    // own.
    frame();
    frame();

    KS::Handle<KS::NetworkSync> sync = root->Get<KS::NetworkSync>();
    const uint64_t score = sync->GetVariables()->Create("score", 3.0);
    // The variable gets a second value at once, so it is changed and not just created.
    sync->GetVariables()->UpdateValue(score, 4.0);
    const uint64_t list = sync->GetLists()->CreateList();
    sync->GetLists()->InsertRow(list, KS::ListDatabase::ListItem(), 0);
    const double values[] = {1.0, -2.5};
    for (int32_t i = 0; i < FuzzPeerScene::kObjectCount; ++i) {
        for (const char* command : FuzzPeerScene::kCommands) {
            // Queues one trigger for each pairing of object and command. The 2 is the length of
            // the values array and must follow it.
            root->Get<KS::ActionRPCManager>()->QueueTriggerForNextUpdate(
                FuzzPeerScene::Identifier(i), command, values, 2, KS::TriggerScope::kParentsAndChildren);
        }
    }
    for (const KS::Handle<KS::GameObject>& object :
         root->Get<KS::SceneManager>()->GetCurrentScene()->GetObjects()) {
        // Shifts each object by (7, -3), so one whose position reads (40, 30) is set to (47, 27)
        // and there is movement to send.
        object->SetLocalPosition(object->GetPosition() + KS::Vector2{7.0f, -3.0f});
    }
    // The queued triggers, batches and transforms go out and are collected in these two frames.
    // The instance has to stay alive until then, and what is sent as it ends isn't polled.
    frame();
    frame();
    DisposePlayerInstance(0);
    client->Shutdown();
    Write("peer", "host-and-client", input.Data(), input.Size());
}

void WriteSessionPackets()
{
    using FuzzSession::AppendPacket;
    using KS::SessionManager;
    KS::NetworkBuffer input;
    KS::NetworkBuffer packet;
    // Starts a new message in the one shared packet buffer and returns it, so the first field can
    // be chained on. The reset discards the packet before, which must have been appended by then.
    const auto message = [&packet](uint8_t type) -> KS::NetworkBuffer& {
        packet.Reset();
        packet.WriteU8(type);
        return packet;
    };
    message(SessionManager::kMessageUserData).WriteU32(0);  // to everyone
    packet.WriteU32(2);                                      // from the joined client
    // Equals the number of payload bytes written right after it; a longer text needs both numbers
    // changed.
    packet.WriteU32(2);
    packet.WriteBytes("hi", 2);
    AppendPacket(input, FuzzSession::kJoinedClientToHost, packet);
    // The header has the order WritePeerPackets uses for a turned packet: receiver 1, the host,
    // then sender 2.
    message(SessionManager::kMessageSystemData).WriteU32(1);
    packet.WriteU32(2);
    packet.WriteU8(2);
    packet.WriteU32(1);
    packet.WriteU8('x');
    AppendPacket(input, FuzzSession::kJoinedClientToHost, packet);
    // Sent from a connection that hasn't joined, which is where a hello belongs.
    message(SessionManager::kMessageHello).WriteU32(SessionManager::kProtocolVersion);
    AppendPacket(input, FuzzSession::kStrangerToHost, packet);
    message(SessionManager::kMessageWelcome).WriteU32(2);
    packet.WriteU32(2);
    packet.WriteU32(1);
    packet.WriteU32(3);
    AppendPacket(input, FuzzSession::kHostToClient, packet);
    message(SessionManager::kMessagePeerJoined).WriteU32(4);
    AppendPacket(input, FuzzSession::kHostToClient, packet);
    // Peer 3 is a number the welcome above already carries, whereas 4 first turns up in the join
    // message before this one.
    message(SessionManager::kMessagePeerLeft).WriteU32(3);
    AppendPacket(input, FuzzSession::kHostToClient, packet);
    // The reject goes last, so the welcome, the join and the leave come before it in the input.
    message(SessionManager::kMessageReject).WriteU8(SessionManager::kRejectWrongVersion);
    AppendPacket(input, FuzzSession::kHostToClient, packet);
    Write("session", "every-message", input.Data(), input.Size());
    // The peer target gets the same bytes, since WritePeerPackets builds its input with
    // AppendPacket as well.
    Write("peer", "every-message", input.Data(), input.Size());
}

// A short tone as 16-bit PCM in a wave file, little-endian as the format is.
std::vector<uint8_t> Wave(uint16_t channels, uint32_t rate, uint32_t frames)
{
    std::vector<uint8_t> bytes;
    // Low byte first, the reverse of FontBytes: 0x1234 is stored as 34 12.
    const auto u16 = [&bytes](uint32_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    };
    const auto u32 = [&u16](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // Two bytes a sample: 2205 mono frames make 4410 bytes. The sizes in the header are worked out
    // from this, so the loop below has to write exactly frames * channels samples.
    const uint32_t dataBytes = frames * channels * 2;
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    // Counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the data
    // chunk's header, then the samples. With 4410 bytes of samples that is 4446, in a file of
    // 4454.
    u32(36 + dataBytes);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);  // PCM
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(channels * 2);
    u16(16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    for (uint32_t i = 0; i < frames * channels; ++i) {
        // A sawtooth climbing from -32000 to 31000 in steps of 1000, within the 16-bit range, and
        // starting again after 64 samples. The subtraction wraps in unsigned arithmetic and the
        // low 16 bits come out right: the first sample is 0x8300, which is -32000. The count runs
        // across channels, so neighbouring channels are one step apart.
        u16(uint32_t(int32_t((i % 64) * 1000 - 32000)) & 0xFFFF);
    }
    return bytes;
}

// Wave files of the rates and channel counts the decoder converts, and the
// same tone as the engine's export encoder writes it.
void WriteSounds()
{
    // A tenth of a second at 22050 Hz; the stereo file lasts 0.02 and the four-channel one 0.01
    // seconds, which keeps the seeds small.
    const std::vector<uint8_t> mono = Wave(1, 22050, 2205);
    Write("sound", "mono-22050.wav", mono);
    Write("sound", "stereo-48000.wav", Wave(2, 48000, 960));
    Write("sound", "four-channels-44100.wav", Wave(4, 44100, 441));
    KS::SoundAsset::EncodedData encoded;
    // The encoder takes a whole encoded file, header included, in a buffer that EncodedData owns.
    // The wave is copied into it, and mono itself stays as it was.
    encoded.bytes.reset(new uint8_t[mono.size()]);
    std::copy(mono.begin(), mono.end(), encoded.bytes.get());
    encoded.size = mono.size();
    Write("sound", "mono.mp3", KS::MP3Encoder::Encode(encoded, "mono.wav"));
}

// A slot file as the save game action writes it, of the root's own project
// holding a few global variables.
void WriteSave(int32_t pool, const fs::path& scratch)
{
    const KS::Handle<KS::Project> project = KS::RootServices::Of<KS::Project>(pool);
    KS::Handle<KS::SaveGameManager> saves = Make<KS::SaveGameManager>(pool);
    saves->SetStorage(Make<KS::GenericStorage>(pool));
    // The folder is made before the manager is pointed at it, so the slot file has somewhere to
    // go.
    fs::create_directories(scratch / "Saves");
    saves->SetSaveGamePath((scratch / "Saves").c_str());
    if (!project.Valid() || !project->mVariables.Valid()) {
        sFailed = true;
        return;
    }
    project->mVariables->Create("gold", 12.0);
    project->mVariables->Create("Chapter/scene", 3.0);
    saves->Save(2, KS::SaveGameManager::kSaveVariables, pool);
    KS::ByteBuffer bytes;
    KS::Handle<KS::GenericStorage> reader = Make<KS::GenericStorage>(pool);
    // The result of Save isn't looked at. A save that left no file is noticed here, when the
    // slot's path, as the manager itself gives it, can't be loaded.
    if (!reader->Load(saves->GetSlotFilePath(2, pool).c_str(), bytes)) {
        sFailed = true;
        return;
    }
    Write("save", "two-variables.save", bytes);
    // The project is the root's own and outlives this function, so the variables made for the seed
    // are taken out again.
    project->mVariables->RemoveAll();
}

// Reply bodies of every state of the account sign-in and the hub, their
// texts quoted as the engine quotes the texts of its requests.
void WriteReplies()
{
    using KS::JsonText;
    // JsonText::Quoted adds the surrounding quotes itself, so the literals around it hold none for
    // the values it supplies. The member names are the ones ReadAccountReply asks for.
    Write("reply", "device-code", "{\"device_code\":" + JsonText::Quoted("d-41") + ",\"user_code\":" +
                                       JsonText::Quoted("WDJB-MJHT") + ",\"verification_uri_complete\":" +
                                       JsonText::Quoted("https://kestrine.example/device?code=WDJB") +
                                       ",\"interval\":5}");
    // The token holds a double quote and a backslash, so the reply contains escapes that the
    // reader has to undo.
    Write("reply", "token", "{\"token\":" + JsonText::Quoted("t\"0\\1") + ",\"email\":" +
                                 JsonText::Quoted("maker@kestrine.example") + "}");
    Write("reply", "error", "{\"error\":" + JsonText::Quoted("authorization_pending") + "}");
    Write("reply", "offset", std::string("{\"offset\":1048576}"));
    Write("reply", "version", "{\"version\":" + JsonText::Quoted("12") + "}");
    Write("reply", "serving", std::string("{\"serving\":false}"));
    Write("reply", "address-reserved", "{\"available\":false,\"reason\":" + JsonText::Quoted("name reserved") + "}");
    // The member a is an array, a kind ReadHubReply passes over, while offset is still read. The
    // arrays and the object inside give the parser some depth.
    Write("reply", "nested", std::string("{\"a\":[1,[2,{\"b\":[]}]],\"offset\":0}"));
}

} // namespace

// "layout.ini" entries: the dock layer's, a dock space split three ways with
// tabs and the same with one side split again; and ImGui's own window and
// table entries, with values out of their ranges.
void WriteDockLayouts()
{
    ImGuiContext* context = ImGui::CreateContext();
    // Without a file name ImGui neither loads nor saves settings on disk, so the layouts depend on
    // nothing but the calls below.
    ImGui::GetIO().IniFilename = nullptr;
    KS::Dock::CreateContext();
    const ImGuiID root = ImHashStr("DockSpace");
    for (const char* name : {"three-columns.ini", "nested.ini"}) {
        // Both passes use the same root ID, so the node of the first pass is removed before the
        // second builds its own.
        KS::Dock::DockBuilderRemoveNode(root);
        KS::Dock::DockBuilderAddNode(root, KS::Dock::DockNodeFlags_DockSpace);
        // The size is set before the splits, which take fractions of it. Leaving splitters aside,
        // left gets 0.2 of 1280, which is 256, and right 0.25 of the remaining 1024, also 256,
        // leaving 768 for the centre.
        KS::Dock::DockBuilderSetNodeSize(root, ImVec2(1280, 720));
        KS::Dock::DockBuilderDockWindow("Stage", root);
        ImGuiID left = 0;
        ImGuiID rest = 0;
        ImGuiID right = 0;
        ImGuiID centre = 0;
        KS::Dock::DockBuilderSplitNode(root, ImGuiDir_Left, 0.2f, &left, &rest);
        KS::Dock::DockBuilderSplitNode(rest, ImGuiDir_Right, 0.25f, &right, &centre);
        KS::Dock::DockBuilderDockWindow("Project", left);
        KS::Dock::DockBuilderDockWindow("Inspector", right);
        KS::Dock::DockBuilderDockWindow("Objects", right);
        KS::Dock::SetWindowDockOrder(ImHashStr("Objects"), 0);
        // The second pass alone splits the right side again, top and bottom, and docks one more
        // window in the lower half.
        if (std::strcmp(name, "nested.ini") == 0) {
            ImGuiID top = 0;
            ImGuiID bottom = 0;
            KS::Dock::DockBuilderSplitNode(right, ImGuiDir_Up, 0.5f, &top, &bottom);
            KS::Dock::DockBuilderDockWindow("Layers", bottom);
        }
        // The layout is finished before the settings are taken, so they describe the complete
        // tree.
        KS::Dock::DockBuilderFinish(root);
        const std::string ini = ImGui::SaveIniSettingsToMemory();
        // The target supplies the entry's header itself.
        const size_t body = ini.find("[Docking][Data]\n");
        // The 16 is the length of the header searched for, line break included, and must change
        // with it. If the header is missing, an empty string goes to Write, which marks the run as
        // failed.
        Write("docklayout", name, body == std::string::npos ? std::string() : ini.substr(body + 16));
    }
    ImGui::DestroyContext(context);
    // The table entry declares three columns but also describes column 99, and its numbers include
    // a negative width and a weight that isn't a number.
    Write("docklayout", "imgui-entries.ini",
          std::string("[Window][Stage]\nPos=32767,-32768\nSize=-5,100000\nCollapsed=7\n[Table][0x00000001,3]\n"
                      "Column 0 UserID=0x1 Width=-5 Weight=nan Visible=7 Order=99 Sort=9v\nColumn 99 Width=5\n"));
}

int main(int argc, char** argv)
{
    // Exit code 2 means wrong arguments; 1 is kept for a run in which some seed failed.
    if (argc != 3) {
        std::fprintf(stderr, "Usage: write-fuzz-seeds CORPUS_DIR SOURCE_DIR\n");
        return 2;
    }
    sCorpus = argv[1];
    // The fuzz project's editor root registers the engine's types, as any root does.
    FuzzProject& project = FuzzProject::Get();
    // The pool of the fuzz project's root. Most writers make their objects in it, and the
    // project's folder serves as scratch space for those that have to go through a file.
    const int32_t pool = project.Pool();
    WriteArchivesAndScenes(pool);
    WriteSnippet(pool);
    WriteSequences(pool);
    WriteImportSettings(pool, project.Folder());
    WriteProject(pool, project.Folder());
    WriteTexts(pool);
    WritePackage(project.Folder());
    WriteImages(pool);
    WriteFlipbooks(pool);
    WriteAseprite();
    WriteAudioSet(pool);
    WriteFont();
    CopyPrograms(argv[2]);
    WriteSessionPackets();
    WritePeerPackets(project);
    WriteReplies();
    WriteSounds();
    WriteSave(pool, project.Folder());
    WriteDockLayouts();
    // Seeds that were written stay on disk even when this returns 1.
    return sFailed ? 1 : 0;
}
