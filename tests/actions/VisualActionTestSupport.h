#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "components/InteractionScene.h"
#include "core/Archive.h"
#include "core/ByteBuffer.h"
#include "core/DebugManager.h"
#include "core/RootServices.h"
#include "core/TempFolder.h"

// A running game for the visual actions over a fresh project folder:
// sequences are started between the host's frames, as an event receiver
// starts them, and the frames run through the host interface with a fixed
// delta of 0.25 s.
class VisualActionTest : public ::testing::Test {
protected:
    static constexpr float kDelta = SceneTest::kFixedDelta;

    template <typename T>
    T& Root() const
    {
        return *KS::RootServices(mScene.Pool()).Get<T>();
    }
    KS::Handle<KS::ActionSequence> NewSequence() const { return mScene.Make<KS::ActionSequence>(); }
    template <typename T>
    KS::Handle<T> Append(const KS::Handle<KS::ActionSequence>& sequence) const
    {
        return KS::HandleCast<T>(sequence->AddAction(T::kTypeIdentifier));
    }
    void Start(const KS::Handle<KS::ActionSequence>& sequence,
               const KS::Handle<KS::GameObject>& owner = KS::Handle<KS::GameObject>()) const
    {
        Root<KS::ActionMonitor>().RunAction(sequence, "Test", owner, KS::kDebugTagTrigger);
    }
    // A copy made by storing the action and reading it into a new one.
    template <typename T>
    KS::Handle<T> RoundTrip(const KS::Handle<T>& action) const
    {
        KS::Handle<KS::Archive> archive = mScene.Make<KS::Archive>();
        return Read<T>(archive, action->Serialize(archive, -1, false));
    }
    template <typename T>
    KS::Handle<T> Read(const KS::Handle<KS::Archive>& archive, int32_t entry) const
    {
        KS::Handle<T> copy = Append<T>(NewSequence());
        copy->Deserialize(archive, entry);
        return copy;
    }

    // A file of the project folder.
    void Write(const std::string& name, const KS::ByteBuffer& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(mFolder / name).parent_path());
        std::ofstream(mFolder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.Data()), std::streamsize(bytes.Size()));
    }
    // A designer debug log inside the project folder.
    void GiveDebugLog() const
    {
        mScene.Add<KS::DebugManager>()->SetDebugFileName((mFolder / "debug").c_str());
    }
    std::vector<std::string> DebugLines() const
    {
        std::vector<std::string> lines;
        KS::DebugManager& debug = Root<KS::DebugManager>();
        for (int32_t i = 0; i < debug.GetTotalLogCount(); ++i) {
            lines.emplace_back(debug.GetLogTextAbsolute(i));
        }
        return lines;
    }

    TempFolder mFolder;
    InteractionScene mScene{KS::AppRoot::kModePlayer, 1280, 720, mFolder.Path() + "/"};
};
