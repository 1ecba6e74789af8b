/*
 * Applies one stored command to the animating components of a target object. Run resolves the
 * target, walks its components and passes each sprite animation, tween, flipbook or particle
 * emitter to the Apply overload for its type, which ignores commands it has no case for. The same
 * settings travel through the archive, where Deserialize accepts two layouts, and through editor
 * cells, whose clip list points into members of the action. Init comes first, because the older
 * layout is loaded into the reference it creates.
 */
#include "actions/SetAnimationFrameAction.h"

#include "actions/ActionArchive.h"
#include "actions/ActionClock.h"
#include "actions/ActionFields.h"
#include "actions/DesignerNumber.h"
#include "assets/FlipbookAsset.h"
#include "components/AnimationComponent.h"
#include "components/ComponentArchive.h"
#include "components/FlipbookComponent.h"
#include "components/FrameAnimationComponent.h"
#include "components/ParticleComponent.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/StringObject.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"

namespace KS {

// Indexed by Command value, in the editor's option list as well as in GetSummary, so the order
// must follow the enum.
const char* const SetAnimationFrameAction::sAnimCommandNames[kCommandCount] = {
    "Set Frame", "Pause", "Play", "Rewind", "Stop", "Queue Next Clip", "Set Time", "Play If Not Already Playing"};

namespace {

// One index picks both a cell and its entry in kFields, so the two orders must stay the same.
enum Cell : int32_t { kCellTarget, kCellCommand, kCellFrame, kCellTime, kCellClip, kCellCount };

constexpr int32_t kFrameShown[] = {SetAnimationFrameAction::kSetFrame};
constexpr int32_t kTimeShown[] = {SetAnimationFrameAction::kSetTime};

constexpr FieldInfo kFields[kCellCount] = {
    {.id = 'SETO', .label = "Target object", .type = FieldType::kObjectReference},
    {.id = 'ANLP', .label = "Animation Command", .type = FieldType::kStringList,
     .options = SetAnimationFrameAction::sAnimCommandNames, .optionCount = SetAnimationFrameAction::kCommandCount},
    ShownIf({.id = 'SEAF', .label = "Frame", .type = FieldType::kInteger}, 'ANLP', kFrameShown),
    ShownIf({.id = 'SEAT', .label = "Time", .type = FieldType::kFloat}, 'ANLP', kTimeShown),
    {.id = 'ANSL', .label = "Clip", .type = FieldType::kDynamicStringList},
};

// The older record: the target's u64 reference value, then the frame.
constexpr size_t kRecordSize = 24;
// The target takes bytes 0 to 7, which leaves 16 of the 24 bytes for the frame value.
constexpr size_t kRecordFrame = 8;

} // namespace

const ActionDescription SetAnimationFrameAction::sDescription('STAF', "Allows animations to be controlled.", kFields);

void SetAnimationFrameAction::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mFrame = ValueReference(0.0);
    mTime = ValueReference(0.0);
    mCommand = kPlay;
    mClip = -1;
}

void SetAnimationFrameAction::Shutdown()
{
    mTarget.Clear();
    Action::Shutdown();
}

int32_t SetAnimationFrameAction::FrameIndex() const
{
    // The frame is a value reference read as a number when needed, so a fractional result is cut:
    // 2.9 selects frame 2.
    return TruncateToInt32(mFrame.Get(GetPool()));
}

void SetAnimationFrameAction::Run()
{
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    // Read once before the walk, so that two flipbooks on the same object are given the same start
    // time.
    const float clockTime = GetActionClockTime(*this);
    if (!target.Valid()) {
        return;
    }
    // A command may add or remove components: the list is read afresh at each step.
    for (int32_t i = 0; i < target->GetComponentCount(); ++i) {
        // The handle is copied: a reference into the list could dangle once a command adds or
        // removes a component.
        const Handle<GameComponent> component = target->GetComponentList()[size_t(i)];
        if (!component.Valid()) {
            continue;
        }
        // The identifier is what justifies each static_cast below, so a case must pair a type's
        // own identifier with that type.
        switch (component->GetTypeIdentifier()) {
        case FrameAnimationComponent::kTypeIdentifier:
            Apply(static_cast<FrameAnimationComponent&>(*component));
            break;
        case AnimationComponent::kTypeIdentifier:
            Apply(static_cast<AnimationComponent&>(*component));
            break;
        case FlipbookComponent::kTypeIdentifier:
            Apply(static_cast<FlipbookComponent&>(*component), clockTime);
            break;
        case ParticleComponent::kTypeIdentifier:
            Apply(static_cast<ParticleComponent&>(*component));
            break;
        default:
            break;
        }
    }
}

void SetAnimationFrameAction::Apply(FrameAnimationComponent& animation) const
{
    switch (mCommand) {
    case kSetFrame:
        animation.SetCurrentFrameIndex(FrameIndex());
        break;
    case kPause:
        animation.Pause();
        break;
    case kPlay:
        // A negative clip means none was chosen, so Play is called without an index and the
        // component decides what to play.
        mClip < 0 ? animation.Play() : animation.Play(mClip);
        break;
    case kRewind:
        animation.SetCurrentFrameIndex(0);
        break;
    case kStop:
        animation.Stop();
        break;
    case kQueueNextClip:
        animation.SetQueuedSequence(mClip);
        break;
    case kSetTime:
        animation.SetCurrentSequenceTime(float(mTime.Get(GetPool())));
        break;
    case kPlayIfNotPlaying:
        // With a clip chosen, the test is whether it is the current sequence. If mClip is 2 and
        // sequence 2 is current, nothing is called; if sequence 1 is current, Play(2) is. Without
        // a clip this is the same as Play.
        if (mClip < 0) {
            animation.Play();
        } else if (mClip != animation.GetCurrentSequence()) {
            animation.Play(mClip);
        }
        break;
    default:
        break;
    }
}

void SetAnimationFrameAction::Apply(AnimationComponent& tween) const
{
    // Set Frame and Queue Next Clip have no case here and leave a tween as it was.
    switch (mCommand) {
    case kPause:
        tween.Pause();
        break;
    case kPlay:
        tween.Play();
        break;
    case kRewind:
        tween.Rewind();
        break;
    case kStop:
        tween.Stop();
        break;
    case kSetTime:
        tween.SetTime(float(mTime.Get(GetPool())));
        break;
    case kPlayIfNotPlaying:
        // A paused tween counts as playing.
        if (!tween.Playing()) {
            tween.Play();
        }
        break;
    default:
        break;
    }
}

void SetAnimationFrameAction::Apply(FlipbookComponent& flipbook, float clockTime) const
{
    // Flipbooks take neither frame, clip nor time commands; those end in the default branch.
    switch (mCommand) {
    case kPause:
        flipbook.Pause();
        break;
    case kPlay:
        flipbook.Play(clockTime);
        break;
    case kRewind:
        flipbook.Reset();
        break;
    case kStop:
        flipbook.Stop();
        break;
    case kPlayIfNotPlaying: {
        const Handle<FlipbookAsset>& asset = flipbook.GetAsset();
        const size_t frames = asset.Valid() ? asset->GetFrameCount() : 0;
        // A flipbook counts as playing only with a start time of at least 0 and a frame index
        // inside its asset. With 8 frames, index 7 is left alone, while 8 or -1 starts it again.
        // Without an asset the frame count is 0, so no index passes and Play is called.
        if (flipbook.GetStartTime() < 0.0f || flipbook.GetFrameIndex() < 0 ||
            size_t(flipbook.GetFrameIndex()) >= frames) {
            flipbook.Play(clockTime);
        }
        break;
    }
    default:
        break;
    }
}

void SetAnimationFrameAction::Apply(ParticleComponent& emitter) const
{
    switch (mCommand) {
    case kPause:
        emitter.Pause();
        break;
    case kPlay:
        emitter.Play();
        break;
    case kRewind:
        emitter.Rewind();
        break;
    case kStop:
        emitter.Stop();
        break;
    case kPlayIfNotPlaying:
        // Only a paused emitter receives a call, so one that is already emitting isn't disturbed.
        if (emitter.IsPaused()) {
            emitter.Play();
        }
        break;
    default:
        break;
    }
}

int32_t SetAnimationFrameAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    // A negative entry means the base class wrote none, so there is no parent for the children;
    // the value still goes back to the caller.
    if (entry >= 0) {
        ActionArchive::WriteObject(*archive, 'SETO', entry, mTarget);
        ActionArchive::WriteChoice(*archive, 'ANLP', entry, mCommand);
        AddChildReference(*archive, 'SEAF', entry, mFrame);
        ActionArchive::WriteChoice(*archive, 'ANSL', entry, mClip);
        AddChildReference(*archive, 'SEAT', entry, mTime);
    }
    return entry;
}

void SetAnimationFrameAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const Archive& a = *archive;
    const int32_t pool = GetPool();
    // The presence of this child decides the layout, so Serialize must go on writing 'SETO' or its
    // entries would be taken for the older record.
    if (a.FindChildIDByType('SETO', entry) >= 0) {
        ReadChildObjectReference(a, 'SETO', entry, mTarget);
        // The fallback is Set Frame, not the Play that Init sets, which agrees with the command
        // given to the older record below.
        mCommand = ActionArchive::ReadChoice(a, 'ANLP', entry, kSetFrame);
        mFrame = ReadChildReference(a, 'SEAF', entry, 0.0, pool);
        mClip = ActionArchive::ReadChoice(a, 'ANSL', entry, -1);
        mTime = ReadChildReference(a, 'SEAT', entry, 0.0, pool);
        return;
    }
    const uint8_t* record = GetArchivePayload(a, entry, kRecordSize);
    // Without a payload to read, the action keeps the settings it had.
    if (record == nullptr) {
        return;
    }
    if (mTarget.Valid()) {
        mTarget->SetValue(LoadLittleEndian64(record));
    }
    const ValueReference::Info frame = ValueReference::Info::Load(record + kRecordFrame);
    mFrame.DeserializeFromInfo(&frame, pool);
    // The older record carries no time, command or clip. Fixed values replace whatever the action
    // held, so that it acts as a plain Set Frame.
    mTime = ValueReference(0.0);
    mCommand = kSetFrame;
    mClip = -1;
}

Handle<StringObject> SetAnimationFrameAction::GetSummary()
{
    const char* name = GetGameObjectReferenceName(mTarget);
    if (mCommand == kSetTime) {
        return FormatSummary("Set animation on %s to time %g", name, mTime.Get(GetPool()));
    }
    if (mCommand == kSetFrame) {
        return FormatSummary("Set animation on %s to frame %d", name, FrameIndex());
    }
    const bool known = mCommand >= 0 && mCommand < kCommandCount;
    return FormatSummary("%s animation on %s", known ? sAnimCommandNames[mCommand] : "????", name);
}

void SetAnimationFrameAction::FillFields(FieldInstance* cells)
{
    cells[kCellTarget].value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    cells[kCellCommand].value.intValue = mCommand;
    mFrame.InitFieldInstance(cells[kCellFrame], kFields[kCellFrame]);
    mTime.InitFieldInstance(cells[kCellTime], kFields[kCellTime]);

    // The clip cell will point into these two members, so the options handed out by one call are
    // gone once the next call clears them.
    mClipNames.clear();
    mClipOptions.clear();
    FieldInstance& clip = cells[kCellClip];
    clip.dynamicOptions = nullptr;
    clip.dynamicOptionsSize = 0;
    const Handle<GameObject> target = cells[kCellTarget].value.objectID != -1 ? ResolveGameObjectReference(mTarget)
                                                                               : Handle<GameObject>();
    const Handle<FrameAnimationComponent> animation =
        target.Valid() ? target->GetComponent<FrameAnimationComponent>() : Handle<FrameAnimationComponent>();
    for (int32_t i = 0; animation.Valid() && i < animation->GetSequenceCount(); ++i) {
        const Handle<StringObject>& sequenceName = animation->GetSequence(i)->name;
        // A sequence without a name still gets an empty entry; skipping it would shift later
        // options away from their sequence numbers.
        mClipNames.emplace_back(sequenceName.Valid() ? sequenceName->CString() : "");
    }
    // Pointers are taken only after the last name is added, since a growing vector moves its
    // strings and would leave earlier pointers dangling.
    for (const std::string& clipName : mClipNames) {
        mClipOptions.push_back(clipName.c_str());
    }
    clip.value.intValue = -1;
    if (!mClipOptions.empty()) {
        // With clips listed, an mClip of -1 shows as entry 0. With none listed, the cell keeps -1,
        // which ApplyFields stores as no clip.
        clip.value.intValue = mClip >= 0 ? mClip : 0;
        clip.dynamicOptions = mClipOptions.data();
        // The size is in bytes, not entries: three clips give 24 with 8-byte pointers.
        clip.dynamicOptionsSize = int32_t(mClipOptions.size() * sizeof(const char*));
    }
}

void SetAnimationFrameAction::ApplyFields(const FieldInstance* cells)
{
    SetGameObjectReferenceFromObjectID(mTarget, cells[kCellTarget].value.objectID);
    mCommand = cells[kCellCommand].value.intValue;
    mFrame.UpdateByFieldInstance(cells[kCellFrame], kFields[kCellFrame], GetPool());
    mTime.UpdateByFieldInstance(cells[kCellTime], kFields[kCellTime], GetPool());
    mClip = cells[kCellClip].value.intValue;
}

} // namespace KS
