/*
 * Turns the play state of the current root into a list of text lines and compares two such lists.
 * Capture writes what belongs to the whole scene first, then goes through the objects by
 * identifier and adds the transform, variables and components of each through one Lines writer.
 * Difference works on sorted copies, so it reports which lines came or went and ignores where they
 * stood. Because lines are compared as text, a change shows only if the formats print it.
 */
#include "sample/PlayState.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>

#include "actions/ActionMonitor.h"
#include "actions/DialogFlowComponent.h"
#include "audio/SoundManager.h"
#include "components/AnimationComponent.h"
#include "components/FlipbookComponent.h"
#include "components/FollowPathComponent.h"
#include "components/FrameAnimationComponent.h"
#include "components/ParticleComponent.h"
#include "components/PhysicsComponent.h"
#include "components/ScreenShakeComponent.h"
#include "components/SoundComponent.h"
#include "components/TextComponent.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "data/VariableDatabase.h"
#include "input/CameraManager.h"
#include "physics/PhysicsBody.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace {

using KS::Handle;

// Formats lines into a vector it refers to but does not own, so the vector must outlive it. The
// prefix goes in front of each added line until another is set.
class Lines {
public:
    explicit Lines(std::vector<std::string>& out) : mOut(out) {}

    // The attribute lets the compiler check the arguments against the format. The positions are 2
    // and 3 because the hidden this pointer counts as 1.
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char text[512];
        va_list arguments;
        va_start(arguments, format);
        // Cuts the text after 511 characters and still ends it with a null. The prefix is joined
        // on afterwards, so it takes no room here.
        std::vsnprintf(text, sizeof(text), format, arguments);
        va_end(arguments);
        mOut.push_back(mPrefix + text);
    }
    void SetPrefix(const std::string& prefix) { mPrefix = prefix; }

    void AddVariables(const char* owner, const Handle<KS::VariableDatabase>& variables)
    {
        // A missing database adds no lines, so callers can pass a handle without checking it
        // first.
        if (!variables.Valid()) {
            return;
        }
        std::vector<KS::VariableRecord> records;
        variables->GetNames(records, true, nullptr);
        for (const KS::VariableRecord& record : records) {
            // %g keeps six significant digits: 0.1234567 is written as 0.123457, and a change too
            // small to alter those digits leaves the line equal.
            Add("%s variable %s = %g", owner, record.name, variables->Get(record.id));
        }
    }

private:
    std::vector<std::string>& mOut;
    std::string mPrefix;
};

// Collects the object's components of type T and runs describe on each. T appears in no parameter,
// so callers must name it, while the type of the lambda is deduced.
template <typename T, typename Describe>
void ForEach(const KS::GameObject& object, Describe describe)
{
    std::vector<Handle<T>> components;
    object.GetComponents(components);
    for (const Handle<T>& component : components) {
        describe(*component);
    }
}

// Adds a line for each component of the types listed here. Two components of one type in the same
// state give two equal lines, and Difference still notices when one of them goes.
void AddComponents(const KS::GameObject& object, Lines& lines)
{
    ForEach<KS::AnimationComponent>(object, [&](const KS::AnimationComponent& tween) {
        // A bool passed through variable arguments becomes an int, so %d prints it as 0 or 1.
        lines.Add("tween time %g paused %d", tween.GetTime(), tween.Paused());
    });
    ForEach<KS::FollowPathComponent>(object, [&](const KS::FollowPathComponent& follower) {
        lines.Add("path follower progress %g paused %d", follower.GetProgress(), follower.Paused());
    });
    ForEach<KS::FrameAnimationComponent>(object, [&](const KS::FrameAnimationComponent& animation) {
        lines.Add("frame animation playing %d sequence %d frame %d time %g", animation.IsPlaying(),
                  animation.GetCurrentSequence(), animation.GetCurrentFrame(), animation.GetTime());
    });
    ForEach<KS::FlipbookComponent>(object, [&](const KS::FlipbookComponent& flipbook) {
        lines.Add("flipbook running %d frame %d time %g", flipbook.IsRunning(), flipbook.GetFrameIndex(),
                  flipbook.GetAccountedTime());
    });
    ForEach<KS::ParticleComponent>(object, [&](const KS::ParticleComponent& emitter) {
        lines.Add("emitter state %d live %d", emitter.GetPlayState(), emitter.GetLiveCount());
    });
    ForEach<KS::ScreenShakeComponent>(object, [&](const KS::ScreenShakeComponent& shake) {
        lines.Add("shake elapsed %g", shake.GetElapsed());
    });
    ForEach<KS::PhysicsComponent>(object, [&](const KS::PhysicsComponent& body) {
        const KS::Vector2 velocity = body.GetVelocity();
        lines.Add("physics body %d velocity (%g, %g)", KS::PhysicsBody::IsValid(body.GetBody()), velocity.x,
                  velocity.y);
    });
    ForEach<KS::SoundComponent>(object, [&](const KS::SoundComponent& sound) {
        lines.Add("sound playing %d", sound.Playing());
    });
    ForEach<KS::TextComponent>(object, [&](const KS::TextComponent& text) {
        lines.Add("text page %d typed %d revealed %d", text.GetCurrentPage(), text.GetTypewriterPosition(),
                  text.GetRevealedCount());
    });
    ForEach<KS::DialogFlowComponent>(object, [&](const KS::DialogFlowComponent& dialog) {
        lines.Add("dialog running %d block %d", dialog.IsRunning(), dialog.GetCurrentBlockIndex());
    });
}

void AddObject(const KS::GameObject& object, Lines& lines)
{
    const char* name = object.GetName().Valid() ? object.GetName()->CString() : "";
    // The identifier keeps objects of the same name apart: two crates in equal states start their
    // lines with "crate#3: " and "crate#4: ".
    lines.SetPrefix(std::string(name) + "#" + std::to_string(object.GetIdentifier()) + ": ");
    const KS::Vector2 position = object.GetLocalPosition();
    const KS::Vector2 scale = object.GetLocalScale();
    lines.Add("at (%g, %g) turned %g scaled (%g, %g) enabled %d layer %d", position.x, position.y,
              object.GetLocalRotation(), scale.x, scale.y, object.GetEnabled(), object.GetLayer());
    lines.AddVariables("object", object.GetVariables());
    AddComponents(object, lines);
    // Lines added after this object must not carry its name.
    lines.SetPrefix("");
}

} // namespace

std::vector<std::string> PlayState::Capture()
{
    std::vector<std::string> out;
    Lines lines(out);
    const KS::RootServices root = KS::RootServices::Current();
    Handle<KS::Scene> scene = KS::SceneManager::GetCurrentSceneOfRoot(root);
    if (!scene.Valid()) {
        // No scene gives this single line and not an empty list, so a scene that ends between two
        // captures shows up in their difference.
        lines.Add("no scene");
        return out;
    }
    // The cast makes the argument fit %llu, whatever integer type the id has.
    lines.Add("scene %llu with %d objects", static_cast<unsigned long long>(scene.GetUniqueID()),
              scene->GetObjectCount());
    // A service the root does not have adds no line, here and in the blocks below, so one that
    // appears between two captures shows as a new line.
    if (Handle<KS::CameraManager> camera = root.Get<KS::CameraManager>(); camera.Valid()) {
        lines.Add("camera pan (%g, %g) shake (%g, %g) zoom %g", camera->GetPan().x, camera->GetPan().y,
                  camera->GetShakeOffset().x, camera->GetShakeOffset().y, camera->GetZoom());
    }
    if (Handle<KS::ActionMonitor> actions = root.Get<KS::ActionMonitor>(); actions.Valid()) {
        lines.Add("running actions %zu", actions->GetRunningActions().size());
        lines.AddVariables("action", actions->GetVariables());
    }
    if (Handle<KS::SoundManager> sound = root.Get<KS::SoundManager>(); sound.Valid()) {
        int busy = 0;
        for (int32_t channel = 0; channel < KS::SoundManager::kChannelCount; ++channel) {
            // Any state other than kFree counts as in use.
            busy += sound->GetState(channel) != KS::SoundManager::kFree ? 1 : 0;
        }
        lines.Add("sound channels in use %d", busy);
    }
    if (Handle<KS::Project> project = root.Get<KS::Project>(); project.Valid()) {
        lines.AddVariables("project", project->mVariables);
    }
    lines.AddVariables("scene", scene->GetSceneVariables());
    // Sorts a copy of the handles, which leaves the scene's own order alone.
    std::vector<Handle<KS::GameObject>> objects(scene->GetObjects().begin(), scene->GetObjects().end());
    std::sort(objects.begin(), objects.end(), [](const Handle<KS::GameObject>& a, const Handle<KS::GameObject>& b) {
        return a->GetIdentifier() < b->GetIdentifier();
    });
    for (const Handle<KS::GameObject>& object : objects) {
        if (object.Valid()) {
            AddObject(*object, lines);
        }
    }
    return out;
}

// Marks lines found only in before with "- " and those found only in after with "+ ", and gives an
// empty string when both hold the same lines. A changed value shows as a pair: a tween going from
// time 1 to 2 loses its "time 1" line and gains a "time 2" line.
std::string PlayState::Difference(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    std::vector<std::string> sortedBefore(before);
    std::vector<std::string> sortedAfter(after);
    // std::set_difference needs both ranges sorted. It also counts repeats: a line found three
    // times before and once after is reported as gone twice.
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    std::vector<std::string> gone;
    std::vector<std::string> come;
    std::set_difference(sortedBefore.begin(), sortedBefore.end(), sortedAfter.begin(), sortedAfter.end(),
                        std::back_inserter(gone));
    std::set_difference(sortedAfter.begin(), sortedAfter.end(), sortedBefore.begin(), sortedBefore.end(),
                        std::back_inserter(come));
    std::string text;
    for (const std::string& line : gone) {
        text += "- " + line + "\n";
    }
    for (const std::string& line : come) {
        text += "+ " + line + "\n";
    }
    return text;
}
