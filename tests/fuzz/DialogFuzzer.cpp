// Dialog scripts, read as a dialog flow reads its script asset, then walked
// block by block as a running dialog does.
#include "FuzzProject.h"
#include "actions/DialogFlowComponent.h"
#include "core/ObjectTracker.h"
#include "data/TextAsset.h"
#include "scene/GameObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProject& project = FuzzProject::Get();
    KS::Handle<KS::TextAsset> asset = project.LoadAsset<KS::TextAsset>("Dialog/Fuzz.txt", data, size);
    KS::Handle<KS::GameObject> owner(KS::ObjectTracker::GetInstance()->CreateObject<KS::GameObject>(project.Pool()));
    KS::Handle<KS::DialogFlowComponent> flow = owner->AddComponent<KS::DialogFlowComponent>();
    flow->SetScript(asset);
    flow->JumpToLabel(nullptr);
    // Every step takes one block; links may loop, so the walk is bounded.
    for (int step = 0; step < 64 && flow->NextBlock(owner); ++step) {
        flow->RunVariableAssignments(owner);
        flow->SelectBranchOption(0);
    }
    owner->DestroyComponent(0);
    flow.Clear();
    owner.Clear();
    project.Release(asset);
    return 0;
}
