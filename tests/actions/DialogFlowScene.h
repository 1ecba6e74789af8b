#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/ActionLibraryComponent.h"
#include "actions/ActionSequence.h"
#include "actions/ActionTestSupport.h"
#include "actions/DialogAction.h"
#include "actions/DialogFlowComponent.h"
#include "components/TextBoxRoot.h"
#include "core/StringObject.h"
#include "data/TextAsset.h"
#include "data/VariableDatabase.h"
#include "input/InputCodes.h"
#include "input/InputManager.h"

// A running game with a dialog flow "Teller" whose script is a text asset made
// here, a text box "Box" that shows whole pages at once, and an action library
// "Library"; frames run through Scene::RunFrame and the player's clicks go in
// through the input manager as a host feeds them.
class DialogFlowScene {
public:
    DialogFlowScene()
    {
        ActionTest::RegisterTestActions();
        mFont = mRoot.LatinFont();
        mBox = mRoot.AddTextBox(mFont, 20, {600.0f, 200.0f}, &mBoxObject);
        mBox->SetTypeOut(false);
        mBoxObject->GetName()->Set("Box");
        mLibraryObject = AddObject("Library");
        mLibrary = mLibraryObject->AddComponent<KS::ActionLibraryComponent>();
        mTeller = AddObject("Teller");
        mFlow = mTeller->AddComponent<KS::DialogFlowComponent>();
        mFlow->GetTextBox()->SetValue(mBoxObject->GetIdentifier());
        mFlow->AddActionLibrary(mLibraryObject->GetIdentifier());
        mScript = mRoot.Make<KS::TextAsset>();
    }

    TextBoxRoot& Root() { return mRoot; }
    const TextBoxRoot& Root() const { return mRoot; }
    KS::InputManager& Input() const { return *mRoot.Root().Get<KS::InputManager>(); }
    KS::VariableDatabase& Variables() const { return *mRoot.Scene().GetSceneVariables(); }

    KS::Handle<KS::GameObject> AddObject(const char* name) const
    {
        KS::Handle<KS::GameObject> object = mRoot.Make<KS::GameObject>();
        object->GetName()->Set(name);
        mRoot.Scene().AddObject(object);
        return object;
    }

    // The script's text given to the asset, then the asset to the flow, which parses it.
    void Load(const std::string& script)
    {
        mScript->SetText(KS::StringObject::CreateFromStdString(script, mRoot.Pool()));
        mFlow->SetScript(mScript);
    }

    KS::ActionLibraryComponent& Library() const { return *mLibrary; }
    // A library command whose counting action finishes after that many updates.
    KS::Handle<ActionTest::CountingAction> AddCommand(const char* name, int32_t finishAfter)
    {
        EXPECT_TRUE(mLibrary->AddAction(name));
        KS::Handle<KS::ActionSequence> sequence = mLibrary->GetAction(name);
        KS::Handle<ActionTest::CountingAction> action =
            KS::HandleCast<ActionTest::CountingAction>(sequence->AddAction(ActionTest::CountingAction::kType));
        action->mFinishAfter = finishAfter;
        action->mBlocking = true;
        action->mLabel = name;
        action->mLog = &mLog;
        return action;
    }

    // A sequence holding one control dialog action aimed at the teller.
    KS::Handle<KS::ActionSequence> Control(int32_t operation, double choice = 0.0, const char* label = nullptr) const
    {
        KS::Handle<KS::ActionSequence> sequence = mRoot.Make<KS::ActionSequence>();
        KS::Handle<KS::DialogAction> action =
            KS::HandleCast<KS::DialogAction>(sequence->AddAction(KS::DialogAction::kTypeIdentifier));
        EXPECT_TRUE(action.Valid());
        action->GetTarget()->SetValue(mTeller->GetIdentifier());
        action->SetOperation(operation);
        action->GetChoice() = KS::ValueReference(choice);
        if (label != nullptr) {
            action->SetLabel(label);
        }
        return sequence;
    }
    // Runs it as a script of the game does, at once.
    void Run(const KS::Handle<KS::ActionSequence>& sequence) const
    {
        mRoot.Monitor().RunAction(sequence, "", mTeller, KS::kDebugTagClick);
    }

    void Frame() const
    {
        mRoot.Scene().RunFrame();
        Input().EndFrame();
    }
    void Frames(int count) const
    {
        for (int i = 0; i < count; ++i) {
            Frame();
        }
    }
    // A press in one frame and its release in the next.
    void Click() const
    {
        Input().MouseDownEvent(0.0f, 0.0f, KS::kMouseLeft);
        Frame();
        Input().MouseUpEvent(0.0f, 0.0f, false, KS::kMouseLeft);
        Frame();
    }

    const std::string& Shown() const { return mBox->GetText(); }
    const KS::DialogFlowComponent& Flow() const { return *mFlow; }
    KS::DialogFlowComponent& Flow() { return *mFlow; }
    KS::GameObject& Teller() const { return *mTeller; }
    KS::TextComponent& Box() const { return *mBox; }
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log;
        log.swap(mLog);
        return log;
    }

private:
    TextBoxRoot mRoot;
    KS::Handle<KS::FontAsset> mFont;
    KS::Handle<KS::GameObject> mBoxObject;
    KS::Handle<KS::TextComponent> mBox;
    KS::Handle<KS::GameObject> mLibraryObject;
    KS::Handle<KS::ActionLibraryComponent> mLibrary;
    KS::Handle<KS::GameObject> mTeller;
    KS::Handle<KS::DialogFlowComponent> mFlow;
    KS::Handle<KS::TextAsset> mScript;
    std::vector<std::string> mLog;
};
