/*
 * Assembles a scene in memory and writes it out as one file. RunWriter drives the whole program:
 * it checks the command line, registers the types, constructs the scene, lets the callback fill it
 * and then saves. Objects come from one pool through Make, and AddImage and AddText build on
 * AddObject, which puts each object into the scene.
 */
#include "SampleScene.h"

#include <cstdio>
#include <cstring>

#include "SampleArguments.h"
#include "SampleFileWriter.h"
#include "app/RegisterTypes.h"
#include "core/Archive.h"
#include "core/ByteBuffer.h"
#include "components/RenderImageComponent.h"
#include "components/TextComponent.h"

// Members initialise in the header's order, so the pool and folder are ready before the two
// writers that need them. The writers take mProjectFolder because the parameter has already been
// moved from. program is kept as a pointer and must outlive the scene.
SampleScene::SampleScene(const char* program, std::filesystem::path projectFolder)
    : mProgram(program),
      mPool(KS::ObjectTracker::GetInstance()->CreatePool()),
      mProjectFolder(std::move(projectFolder)),
      mImages(program, mPool, mProjectFolder),
      mSounds(program, mPool, mProjectFolder)
{
    mScene = Make<KS::Scene>();
    mFont = Make<KS::FontAsset>();
    mFont->SetPath("Fonts/DejaVuSans.ttf");
}

KS::Handle<KS::GameObject> SampleScene::AddObject(const char* name, const KS::Vector2& position, int32_t layer) const
{
    KS::Handle<KS::GameObject> object = Make<KS::GameObject>();
    object->GetName()->Set(name);
    object->SetLocalPosition(position);
    object->SetLayer(layer);
    mScene->AddObject(object);
    return object;
}

KS::Handle<KS::GameObject> SampleScene::AddImage(const char* name, const KS::Vector2& position, int32_t layer,
                                                 const KS::Handle<KS::ImageAsset>& image, float scale) const
{
    KS::Handle<KS::GameObject> object = AddObject(name, position, layer);
    object->AddComponent<KS::RenderImageComponent>()->SetImage(image);
    object->SetLocalScale({scale, scale});
    return object;
}

KS::Handle<KS::GameObject> SampleScene::AddText(const char* name, const KS::Vector2& position, int32_t layer,
                                                const char* key, int32_t fontSize, const KS::Vector2& size) const
{
    KS::Handle<KS::GameObject> object = AddObject(name, position, layer);
    KS::Handle<KS::TextComponent> box = object->AddComponent<KS::TextComponent>();
    // Every text box shares the one font asset made in the constructor.
    box->SetFont(mFont);
    box->SetFontSize(fontSize);
    box->SetTextBoxSize(size);
    box->SetJustification(KS::TextComponent::kCenter);
    box->SetTypeOut(false);
    if (key[0] != '\0') {
        box->SetTextKey(key);
    }
    return object;
}

bool SampleScene::Save(const char* sceneFile) const
{
    KS::ByteBuffer bytes;
    const std::filesystem::path path = mProjectFolder / sceneFile;
    // The scene is encoded in memory first, so a failure here leaves an earlier scene file
    // untouched.
    if (!mScene->Serialize(false)->EncodeBuffer(bytes)) {
        std::fprintf(stderr, "%s: %s was not written: the scene did not encode\n", mProgram, path.c_str());
        return false;
    }
    return SampleFileWriter::Write(mProgram, path, bytes.Data(), bytes.Size());
}

int SampleScene::RunWriter(int argc, char** argv, const char* program, const char* writes, const char* sceneFile,
                           const std::function<bool(const SampleScene&)>& write)
{
    const SampleArguments arguments(argc, argv, program, writes);
    if (!arguments.Proceed()) {
        return arguments.ExitStatus();
    }
    // Registration comes before the scene, whose constructor already creates objects.
    KS::RegisterTypes();
    const SampleScene scene(program, arguments.Folder());
    // Save runs only if the callback succeeded. Images and sounds the callback wrote before
    // failing stay on disk. Failure gives status 1, apart from the 2 of a bad command line.
    return write(scene) && scene.Save(sceneFile) ? 0 : 1;
}
