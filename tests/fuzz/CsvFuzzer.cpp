// CSV files linked to a list, read into it as a list link loads its file.
#include "FuzzProject.h"
#include "core/ObjectTracker.h"
#include "data/ListDatabase.h"
#include "data/TextAsset.h"
#include "scene/GameObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProject& project = FuzzProject::Get();
    KS::Handle<KS::TextAsset> asset = project.LoadAsset<KS::TextAsset>("Lists/Fuzz.csv", data, size);
    KS::Handle<KS::ListDatabase> lists(KS::ObjectTracker::GetInstance()->CreateObject<KS::ListDatabase>(project.Pool()));
    // One list reads its first line as the column names, the other as a row.
    for (bool header : {false, true}) {
        const uint64_t id = lists->CreateList();
        lists->GetList(id)->firstRowIsHeader = header;
        lists->LoadFromAsset(id, asset, KS::Handle<KS::GameObject>());
        lists->DeleteList(id);
    }
    lists.Clear();
    project.Release(asset);
    return 0;
}
