// Text database files, read into a text database as the text database
// manager loads one, then looked up by the keys a game asks for.
#include "FuzzProject.h"
#include "core/ObjectTracker.h"
#include "data/TextAsset.h"
#include "data/TextDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProject& project = FuzzProject::Get();
    KS::Handle<KS::TextAsset> asset = project.LoadAsset<KS::TextAsset>("Text/Fuzz.txt", data, size);
    KS::Handle<KS::TextDatabase> database(KS::ObjectTracker::GetInstance()->CreateObject<KS::TextDatabase>(project.Pool()));
    database->SetName("Fuzz");
    database->Load(asset);
    for (const char* key : {"a", "title", "folder/key", "", "image.png"}) {
        database->GetText(key);
        database->GetComment(key);
        database->GetFolder(key);
        database->GetKeyLineIndex(key);
    }
    database.Clear();
    project.Release(asset);
    return 0;
}
