/*
 * Plays sounds on a fixed table of channel slots, controlled from the main thread while the
 * device's thread mixes them. A slot is filled by AllocateChannel, published as kPlaying or
 * kQueued, decoded and added to the output by MixAllChannels, marked kFinished there and emptied
 * by ReleaseChannel. The threads share the slots' atomic fields, and the state tells which side
 * may touch the rest. Step, run from Update, retires finished slots, copies volumes and pitches
 * into the atomics the mixer reads, moves fades and, without a started device, mixes silently.
 * Init must run before playing anything, Shutdown after.
 */
#include "audio/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "core/RootServices.h"
#include "core/Log.h"
#include "audio/MP3Encoder.h"
#include "core/TimeManager.h"

namespace KS {

// Indexed by SampleType, so the order must follow the enum's values.
const char* const SoundManager::sSampleTypeNames[kSampleTypeCount] = {"Sound Effect", "Music", "Voice"};

namespace {

// A fade ends this close to its target.
constexpr float kFadeEpsilon = 0.00001f;
// Below this speed a channel no longer advances and counts as ended.
constexpr float kMinimumPitch = 0.001f;
// A whole buffer per output frame; a faster speed would overflow the read position.
constexpr double kMaximumPitch = double(SoundManager::kBufferFrames);

} // namespace

// The comparison comes before the conversion, so the result stays within 0 to 1 for every input:
// 1.7 gives 1, -0.2 gives 0.
float SoundManager::Clamp01(double value)
{
    // NaN gives 0.
    return value > 0.0 ? float(std::min(value, 1.0)) : 0.0f;
}

void SoundManager::Init()
{
    mDevice.reset(SoundDevice::Create());
    FreeAllSlots();
    // Entries 0 and 1 are the unnamed exclusive channels; GetExclusiveChannel appends behind them,
    // which is why the first name gets index 2.
    mExclusiveChannels.assign(2, -1);
    mExclusiveNames.clear();
    for (int32_t type = 0; type < kSampleTypeCount; ++type) {
        mTypeVolumes[type].store(1.0f);
        mTypeVolumeReferences[type] = ValueReference(1.0);
    }
    mMasterVolume.store(1.0f);
    mMasterVolumeReference = ValueReference(1.0);
    mNameScratch = StringObject::CreateFromCString("", GetPool());
    mSilentlyPaused = false;
    mSilentFrames = 0.0;
    // Started last, because the callback may run from here on and reads the slots and volumes set
    // up above.
    mDeviceStarted = mDevice->Start(kOutputChannels, kSampleRate, &MixCallback, this);
}

void SoundManager::Shutdown()
{
    // Queued channels are released here, while playing ones get a stop request when a device is
    // running. Whatever the mixer has not finished by then is emptied by FreeAllSlots below.
    StopAll();
    // Stopping the device waits for a running callback, so the decoders are free to close.
    if (mDevice != nullptr) {
        mDevice->Stop();
        mDevice.reset();
    }
    // DeviceStarted tests this flag before it looks at mDevice, so clearing it keeps later calls
    // from reaching through the pointer reset above.
    mDeviceStarted = false;
    FreeAllSlots();
    mExclusiveNames.clear();
    mNameScratch.Clear();
}

// Empties the slots whatever their state and starts no follow-ons, unlike ReleaseChannel. It
// closes decoders without asking the mixer, so no callback may be running.
void SoundManager::FreeAllSlots()
{
    for (Sample& sample : mChannels) {
        sample.decoder.Close();
        sample.sound.Clear();
        sample.next.store(-1);
        sample.state.store(kFree);
    }
}

int32_t SoundManager::Play(const Handle<SoundAsset>& sound, SampleType type)
{
    int32_t channel = AllocateChannel(sound, type);
    if (channel >= 0) {
        // The release store publishes the plain fields AllocateChannel filled; the mixer's acquire
        // load of kPlaying then sees them complete. Fields written after this line could be read
        // half set.
        mChannels[channel].state.store(kPlaying, std::memory_order_release);
    }
    return channel;
}

// Leaves the slot kFree on success, so the mixer ignores it until the caller stores a state. The
// caller must do so before allocating again, or the next search finds the same slot.
int32_t SoundManager::AllocateChannel(const Handle<SoundAsset>& sound, SampleType type)
{
    if (!sound.Valid()) {
        KS_ERROR("Sound not played: no sound asset");
        return -1;
    }
    if (type < 0 || type >= kSampleTypeCount) {
        KS_ERROR("Sound %s not played: no sample type %d", sound->GetPath(), int(type));
        return -1;
    }
    int32_t channel = 0;
    while (channel < kChannelCount && mChannels[channel].state.load(std::memory_order_acquire) != kFree) {
        ++channel;
    }
    // Finished slots count as busy until the next RetireFinishedSamples, so a full table can clear
    // itself at the following Update.
    if (channel == kChannelCount) {
        KS_LOG("Sound %s not played: all %d channels are busy", sound->GetPath(), kChannelCount);
        return -1;
    }
    Sample& sample = mChannels[channel];
    if (!sample.decoder.Open(sound->GetEncodedData(), sound->GetPath())) {
        // Bytes that do not decode are a failed load: said once, not tried
        // again every frame, and whatever waits on the sound goes on.
        sound->SetLoadFailed(true);
        sound->Discard();
        return -1;
    }
    // A slot can carry an old stop request, since Stop also marks free channels. Left set, it
    // would make the mixer finish the new sound before its first frame.
    sample.stop.store(false);
    sample.paused.store(false);
    sample.looping.store(false);
    sample.sound = sound;
    // Counted only once the decoder has opened, so a failed attempt does not change the generation
    // a holder compares with.
    ++sample.generation;
    sample.mixVolume.store(1.0f);
    sample.mixPitch.store(1.0f);
    sample.volume = ValueReference(1.0);
    sample.targetVolume = ValueReference(1.0);
    sample.pitch = ValueReference(1.0);
    sample.fadeRate = 0.0f;
    sample.sampleType = type;
    // A negative gain marks the first block: MixChannel then starts at the full gain instead of
    // ramping up to it.
    sample.lastGain = -1.0f;
    sample.stopWhenFaded = false;
    sample.next.store(-1);
    sample.readFraction = 0.0f;
    // With nothing buffered and the source not ended, the mixer's first AdvanceSource call decodes
    // the opening frames. Decoding therefore starts in the mix, not here.
    sample.sourceEnded = false;
    sample.framesBuffered = 0;
    sample.readIndex = 0;
    return channel;
}

// Allocates first and links second, so when the new sound cannot be opened an earlier follow-on
// stays in place.
int32_t SoundManager::SetNextSound(const Handle<SoundAsset>& sound, int32_t channel, SampleType type)
{
    if (!ValidChannel(channel)) {
        return -1;
    }
    int32_t follower = AllocateChannel(sound, type);
    if (follower < 0) {
        return -1;
    }
    Sample& predecessor = mChannels[channel];
    // A stopped channel hands nothing over: what should follow it starts now.
    if (predecessor.stop.load()) {
        mChannels[follower].state.store(kPlaying, std::memory_order_release);
        return follower;
    }
    // The state must be kQueued before the link is visible: the mixer starts a follow-on by
    // exchanging kQueued for kPlaying and would skip one that is still kFree.
    mChannels[follower].state.store(kQueued);
    int32_t replaced = predecessor.next.exchange(follower);
    // A channel has room for one follow-on, so a newer one replaces the older, which is released
    // together with whatever was queued behind it.
    if (ValidChannel(replaced)) {
        ReleaseIfQueued(replaced);
    }
    // The mixer marks a channel finished before it takes the follow-on, so one
    // of the two sides sees the other: when the channel has already ended,
    // whoever unlinks the follow-on starts it.
    int32_t state = predecessor.state.load();
    if (state == kFree || state == kFinished) {
        int32_t linked = follower;
        // This fails when the mixer has already taken the link, and the mixer then starts the
        // follow-on itself. The exchange above and this state check use the default sequential
        // ordering, as FinishSample does; a weaker order could let both sides miss each other.
        if (predecessor.next.compare_exchange_strong(linked, -1)) {
            int32_t queued = kQueued;
            mChannels[follower].state.compare_exchange_strong(queued, kPlaying);
        }
    }
    return follower;
}

void SoundManager::Stop(int32_t channel)
{
    if (!ValidChannel(channel)) {
        return;
    }
    if (!ReleaseIfQueued(channel)) {
        Sample& sample = mChannels[channel];
        // A request rather than a release, because the mixer may be reading this slot's decoder
        // and buffer right now. It marks the slot finished in its next block, and
        // RetireFinishedSamples empties it.
        sample.stop.store(true);
        sample.paused.store(false);
        // What was queued behind a stopped sound never plays.
        int32_t follower = sample.next.exchange(-1);
        if (ValidChannel(follower)) {
            ReleaseIfQueued(follower);
        }
        // Only the mixer finishes a playing channel; without a device nothing
        // else touches the slot, so it is free again at once.
        if (!DeviceStarted() && sample.state.load() != kFree) {
            ReleaseChannel(channel);
        }
    }
    // Done at once, even if the mixer has yet to see the stop, so the next PlayExclusive does not
    // cross-fade from a sound that is going away.
    ClearExclusiveChannel(channel);
}

void SoundManager::StopAll()
{
    // A queued channel may already have been released along with its predecessor; stopping it
    // again just marks a free slot, and AllocateChannel resets that mark.
    for (int32_t channel = 0; channel < kChannelCount; ++channel) {
        Stop(channel);
    }
}

// Works down the chain: with A, B and C queued one behind another, releasing B cuts A's link to it
// and releases C as well, while A stays.
bool SoundManager::ReleaseIfQueued(int32_t channel)
{
    int32_t queued = kQueued;
    // The claim races the mixer starting the channel; only one side wins.
    if (!mChannels[channel].state.compare_exchange_strong(queued, kFree)) {
        return false;
    }
    // The slot already reads kFree, but allocation happens on this same thread, so nothing can
    // reuse it before the clean-up below is complete.
    UnlinkFollower(channel);
    int32_t follower = mChannels[channel].next.exchange(-1);
    if (ValidChannel(follower)) {
        ReleaseIfQueued(follower);
    }
    ReleaseChannel(channel);
    return true;
}

void SoundManager::UnlinkFollower(int32_t channel)
{
    for (Sample& sample : mChannels) {
        int32_t linked = channel;
        sample.next.compare_exchange_strong(linked, -1);
    }
}

void SoundManager::ReleaseChannel(int32_t channel)
{
    Sample& sample = mChannels[channel];
    ClearExclusiveChannel(channel);
    // A follow-on still linked here lost the race with this release (the mixer
    // marks the channel finished before taking it): it starts now instead.
    int32_t follower = sample.next.exchange(-1);
    if (ValidChannel(follower)) {
        int32_t queued = kQueued;
        mChannels[follower].state.compare_exchange_strong(queued, kPlaying);
    }
    // The decoder is closed and the sound dropped before kFree is stored, because that store hands
    // the slot back for reuse.
    sample.decoder.Close();
    sample.sound.Clear();
    sample.stop.store(false);
    sample.state.store(kFree, std::memory_order_release);
}

void SoundManager::ClearExclusiveChannel(int32_t channel)
{
    auto found = std::find(mExclusiveChannels.begin(), mExclusiveChannels.end(), channel);
    if (found != mExclusiveChannels.end()) {
        *found = -1;
    }
}

bool SoundManager::Playing(int32_t channel) const
{
    // A channel with a pending stop already counts as not playing, although its state is still
    // kPlaying. A paused channel does count as playing.
    return ValidChannel(channel) && mChannels[channel].state.load() == kPlaying && !mChannels[channel].stop.load();
}

int32_t SoundManager::GetState(int32_t channel) const
{
    return ValidChannel(channel) ? mChannels[channel].state.load() : -1;
}

uint32_t SoundManager::GetGeneration(int32_t channel) const
{
    return ValidChannel(channel) ? mChannels[channel].generation : 0;
}

void SoundManager::Pause(int32_t channel)
{
    if (ValidChannel(channel)) {
        // The state stays kPlaying and the read position is kept, so Resume continues at the same
        // frame. A queued channel can be paused too; it then takes its turn but holds at its first
        // frame.
        mChannels[channel].paused.store(true);
    }
}

void SoundManager::Resume(int32_t channel)
{
    if (ValidChannel(channel)) {
        mChannels[channel].paused.store(false);
    }
}

bool SoundManager::Paused(int32_t channel) const
{
    return ValidChannel(channel) && mChannels[channel].paused.load();
}

void SoundManager::SetLooping(int32_t channel, bool looping)
{
    if (ValidChannel(channel)) {
        mChannels[channel].looping.store(looping);
    }
}

// Ends any running fade. The mixer's copy is written here as well, so the change is heard before
// the next Step reads the reference again.
void SoundManager::SetVolume(int32_t channel, const ValueReference& volume)
{
    if (!ValidChannel(channel)) {
        return;
    }
    Sample& sample = mChannels[channel];
    sample.mixVolume.store(Clamp01(volume.Get(GetPool())));
    sample.volume = volume;
    sample.targetVolume = volume;
    sample.fadeRate = 0.0f;
}

// Step reads the target anew while a fade runs, so this redirects the fade at its existing rate.
// With no fade running the volume does not move, but PlayExclusive passes this target on to the
// sound that replaces this one.
void SoundManager::SetTargetVolume(int32_t channel, const ValueReference& target)
{
    if (ValidChannel(channel)) {
        mChannels[channel].targetVolume = target;
    }
}

void SoundManager::SetPitch(int32_t channel, const ValueReference& pitch)
{
    if (ValidChannel(channel)) {
        // The mixer's copy is written in Step, so a new pitch is heard from the next Update on.
        mChannels[channel].pitch = pitch;
    }
}

void SoundManager::SetMasterVolume(const ValueReference& volume)
{
    mMasterVolume.store(Clamp01(volume.Get(GetPool())));
    mMasterVolumeReference = volume;
}

void SoundManager::SetSampleTypeVolume(SampleType type, const ValueReference& volume)
{
    if (type < 0 || type >= kSampleTypeCount) {
        return;
    }
    mTypeVolumes[type].store(Clamp01(volume.Get(GetPool())));
    mTypeVolumeReferences[type] = volume;
}

void SoundManager::FadeToVolume(int32_t channel, const ValueReference& target, float seconds)
{
    Sample& sample = mChannels[channel];
    float goal = Clamp01(target.Get(GetPool()));
    double current = sample.volume.Get(GetPool());
    if (seconds > 0.0f) {
        if (current - goal != 0.0) {
            sample.targetVolume = target;
            // Stored as a rate, so uneven frame times still end the fade on time: from 1.0 to 0.0
            // over 0.5 seconds gives 2.0 per second, and a frame of 0.016 seconds moves the volume
            // by 0.032.
            sample.fadeRate = float(std::fabs(current - goal) / seconds);
        }
    } else if (seconds == 0.0f) {
        sample.mixVolume.store(goal);
        sample.volume.Set(goal, GetPool());
        sample.targetVolume = target;
        sample.fadeRate = 0.0f;
    }
}

void SoundManager::CrossFade(int32_t from, int32_t to, const ValueReference& target, float seconds)
{
    if (!ValidChannel(from) || !ValidChannel(to) || from == to || mChannels[from].state.load() != kPlaying ||
        mChannels[to].state.load() != kPlaying) {
        return;
    }
    FadeToVolume(from, ValueReference(0.0), seconds);
    // The fade itself does not stop the channel; Step does so once the rate is back to 0 and the
    // volume has reached 0.
    mChannels[from].stopWhenFaded = true;
    FadeToVolume(to, target, seconds);
}

int32_t SoundManager::GetExclusiveChannel(const char* name)
{
    // The scratch string serves as the lookup key, so asking for a known name creates no new
    // string.
    mNameScratch->Set(name);
    auto found = mExclusiveNames.find(mNameScratch);
    if (found != mExclusiveNames.end()) {
        return found->second;
    }
    int32_t index = int32_t(mExclusiveChannels.size());
    mExclusiveChannels.push_back(-1);
    // The map gets its own string: the next call overwrites the scratch, which would change a key
    // already in the tree.
    mExclusiveNames.emplace(StringObject::CreateFromCString(name, GetPool()), index);
    return index;
}

int32_t SoundManager::PlayExclusive(const Handle<SoundAsset>& sound, SampleType type, int32_t exclusive, float seconds)
{
    if (exclusive < 0 || size_t(exclusive) >= mExclusiveChannels.size()) {
        KS_ERROR("Sound not played: no exclusive channel %d", exclusive);
        return -1;
    }
    int32_t current = mExclusiveChannels[size_t(exclusive)];
    // The new sound is started before the old one is touched, so when it cannot play, the old one
    // continues and keeps its place.
    int32_t started = Play(sound, type);
    if (ValidChannel(current)) {
        if (ValidChannel(started)) {
            // The new sound starts at 1.0 and heads for the old one's target while the old one fades out.
            ValueReference target = mChannels[current].targetVolume;
            CrossFade(current, started, target, seconds);
            mExclusiveChannels[size_t(exclusive)] = started;
        }
    } else {
        mExclusiveChannels[size_t(exclusive)] = started;
        if (ValidChannel(started)) {
            FadeToVolume(started, ValueReference(1.0), seconds);
        }
    }
    return mExclusiveChannels[size_t(exclusive)];
}

int32_t SoundManager::StartExclusive(const Handle<SoundAsset>& sound, SampleType type, int32_t exclusive,
                                     float seconds)
{
    const int32_t before = GetExclusiveSlotChannel(exclusive);
    const int32_t after = PlayExclusive(sound, type, exclusive, seconds);
    // PlayExclusive answers the old channel when the new sound failed, so an unchanged number
    // means nothing started. A new sound cannot get the old number, because a channel still listed
    // here has not been released and its slot is not free.
    return after != before ? after : -1;
}

int32_t SoundManager::GetExclusiveSlotChannel(int32_t exclusive) const
{
    if (exclusive < 0 || size_t(exclusive) >= mExclusiveChannels.size()) {
        return -1;
    }
    return mExclusiveChannels[size_t(exclusive)];
}

void SoundManager::StopExclusive(int32_t exclusive, float seconds)
{
    if (exclusive < 0 || size_t(exclusive) >= mExclusiveChannels.size()) {
        return;
    }
    int32_t channel = mExclusiveChannels[size_t(exclusive)];
    if (!ValidChannel(channel)) {
        return;
    }
    FadeToVolume(channel, ValueReference(0.0), seconds);
    mChannels[channel].stopWhenFaded = true;
    mExclusiveChannels[size_t(exclusive)] = -1;
}

void SoundManager::Update()
{
    // Stays 0 when the root or its time manager is missing; references are still refreshed and
    // finished channels retired, but fades and silent mixing stand still.
    float seconds = 0.0f;
    RootServices root(GetPool());
    if (root.Valid() && root.Get<TimeManager>().Valid()) {
        seconds = root.Get<TimeManager>()->GetFrameDelta();
    }
    Step(seconds);
}

void SoundManager::Step(float seconds)
{
    // Runs first, so slots that ended since the last frame are free before the loops below look at
    // them.
    RetireFinishedSamples();
    const int32_t pool = GetPool();
    for (Sample& sample : mChannels) {
        // Queued slots are refreshed too, so a follow-on the mixer starts between two Updates
        // already has its volume and pitch.
        if (sample.state.load() == kFree) {
            continue;
        }
        sample.mixVolume.store(Clamp01(sample.volume.Get(pool)));
        double pitch = sample.pitch.Get(pool);
        // The comparison turns a negative or NaN pitch into 0, which MixPCMFrames treats as the
        // end of the sound.
        sample.mixPitch.store(pitch > 0.0 ? float(std::min(pitch, kMaximumPitch)) : 0.0f);
    }
    for (int32_t channel = 0; channel < kChannelCount; ++channel) {
        Sample& sample = mChannels[channel];
        if (sample.state.load() != kPlaying) {
            continue;
        }
        if (sample.fadeRate > 0.0f) {
            RunFade(sample, seconds);
        }
        // The last test keeps Stop from being repeated in the frames before the mixer has acted on
        // the request.
        if (sample.stopWhenFaded && sample.fadeRate == 0.0f && sample.mixVolume.load() <= 0.0f &&
            !sample.stop.load()) {
            Stop(channel);
        }
    }
    for (int32_t type = 0; type < kSampleTypeCount; ++type) {
        mTypeVolumes[type].store(Clamp01(mTypeVolumeReferences[type].Get(pool)));
    }
    mMasterVolume.store(Clamp01(mMasterVolumeReference.Get(pool)));
    MixSilently(seconds);
}

void SoundManager::MixSilently(float seconds)
{
    // A frame longer than this (a stall, a debugger) mixes only this much.
    constexpr double kLongestStep = 4.0;
    if (DeviceStarted() || mSilentlyPaused || !(seconds > 0.0f)) {
        return;
    }
    // The fraction is carried over so that silent time does not drift: 600.5 wanted frames mix
    // 600, in blocks of 256, 256 and 88, and leave 0.5 for the next call.
    const double wanted = std::min(double(seconds), kLongestStep) * double(kSampleRate) + mSilentFrames;
    unsigned frames = unsigned(wanted);
    mSilentFrames = wanted - double(frames);
    float buffer[kBufferFrames * kOutputChannels];
    while (frames > 0) {
        const unsigned block = std::min(frames, unsigned(kBufferFrames));
        // The mixer adds to what the buffer holds, so it must be zeroed before each block.
        std::fill(buffer, buffer + block * kOutputChannels, 0.0f);
        MixAllChannels(buffer, block);
        frames -= block;
    }
}

void SoundManager::RunFade(Sample& sample, float seconds)
{
    float volume = sample.mixVolume.load();
    float target = Clamp01(sample.targetVolume.Get(GetPool()));
    float step = sample.fadeRate * seconds;
    if (volume > target) {
        // Limited to the target, so a long frame cannot carry the volume past it and make it swing
        // back.
        volume = std::max(volume - step, target);
    } else if (volume < target) {
        volume = std::min(volume + step, target);
    }
    if (std::fabs(volume - target) < kFadeEpsilon) {
        sample.fadeRate = 0.0f;
        volume = target;
    }
    sample.mixVolume.store(volume);
    // Written back to the reference as well, because the next Step refreshes mixVolume from it;
    // otherwise the fade would restart from its old volume in each frame.
    sample.volume.Set(volume, GetPool());
}

void SoundManager::RetireFinishedSamples()
{
    for (int32_t channel = 0; channel < kChannelCount; ++channel) {
        if (mChannels[channel].state.load(std::memory_order_acquire) == kFinished) {
            ReleaseChannel(channel);
        }
    }
}

void SoundManager::PauseAllSound()
{
    if (DeviceStarted()) {
        mDevice->Pause();
    }
    // Set even with a device, so that if the device fails while paused, silent mixing stays held
    // until ResumeAllSound.
    mSilentlyPaused = true;
}

void SoundManager::ResumeAllSound()
{
    if (DeviceStarted()) {
        mDevice->Resume();
    }
    mSilentlyPaused = false;
}

void SoundManager::MixCallback(void* user, float* out, unsigned frames)
{
    static_cast<SoundManager*>(user)->MixAllChannels(out, frames);
}

void SoundManager::MixAllChannels(float* out, unsigned frames)
{
    const float master = mMasterVolume.load(std::memory_order_relaxed);
    PendingStarts pending;
    for (Sample& sample : mChannels) {
        if (sample.state.load(std::memory_order_acquire) != kPlaying) {
            continue;
        }
        // Tested before the pause, so a paused channel can still be stopped. No follow-on is taken
        // here, as Stop has already unlinked it.
        if (sample.stop.load()) {
            sample.state.store(kFinished, std::memory_order_release);
            continue;
        }
        if (sample.paused.load()) {
            continue;
        }
        unsigned mixed = MixChannel(sample, out, frames, master);
        if (mixed < frames) {
            FinishSample(sample, mixed, pending);
        }
    }
    // Follow-ons start on the frame at which their predecessor ended; entries
    // appended while this runs are taken too.
    for (int32_t index = 0; index < pending.count; ++index) {
        const PendingStart start = pending.entries[index];
        Sample& sample = mChannels[start.channel];
        int32_t queued = kQueued;
        if (!sample.state.compare_exchange_strong(queued, kPlaying, std::memory_order_acq_rel)) {
            continue;  // stopped by the main thread meanwhile
        }
        if (sample.paused.load()) {
            continue;
        }
        // A follow-on gets just the rest of the block, so a shortfall is measured against that,
        // and the offset of its end counts from the start of the whole block.
        unsigned wanted = frames - start.offset;
        unsigned mixed = MixChannel(sample, out + size_t(start.offset) * kOutputChannels, wanted, master);
        if (mixed < wanted) {
            FinishSample(sample, start.offset + mixed, pending);
        }
    }
    float* end = out + size_t(frames) * kOutputChannels;
    for (float* value = out; value != end; ++value) {
        *value = std::clamp(*value, -1.0f, 1.0f);
    }
}

void SoundManager::FinishSample(Sample& sample, unsigned offset, PendingStarts& pending)
{
    // Stored before the link is taken, in the default sequential order: SetNextSound links first
    // and reads the state second, so at least one side notices the other.
    sample.state.store(kFinished);
    // With the list full the follow-on stays linked, and its release starts it.
    if (pending.count < kChannelCount) {
        int32_t follower = sample.next.exchange(-1);
        if (ValidChannel(follower)) {
            pending.entries[pending.count++] = PendingStart{follower, offset};
        }
    }
}

float SoundManager::GainOf(const Sample& sample, float master) const
{
    return sample.mixVolume.load(std::memory_order_relaxed) *
           mTypeVolumes[sample.sampleType].load(std::memory_order_relaxed) * master;
}

unsigned SoundManager::MixChannel(Sample& sample, float* out, unsigned frames, float master)
{
    float gain = GainOf(sample, master);
    if (sample.lastGain < 0.0f) {
        sample.lastGain = gain;
    }
    // The block ramps from the gain the previous block ended on to the current one, so a volume
    // change is spread over a block.
    unsigned mixed = MixPCMFrames(sample, out, frames, sample.lastGain, gain);
    sample.lastGain = gain;
    return mixed;
}

namespace {

// Adds frames interleaved stereo frames of source into out at a gain ramped
// from gain by step per frame; the gain of each frame is computed, not
// summed, so the loop has no carried dependency and vectorises.
void AddRamped(const float* __restrict source, float* __restrict out, unsigned frames, float gain, float step)
{
    for (unsigned frame = 0; frame < frames; ++frame) {
        const float g = gain + step * float(frame);
        out[frame * 2] += source[frame * 2] * g;
        out[frame * 2 + 1] += source[frame * 2 + 1] * g;
    }
}

} // namespace

// Returns fewer than frames when the sound runs out. One that ends exactly on the block's edge
// returns the full count; the next block then gets 0, and its follow-on starts at offset 0, still
// without a gap.
unsigned SoundManager::MixPCMFrames(Sample& sample, float* out, unsigned frames, float startGain, float endGain)
{
    const float pitch = sample.mixPitch.load(std::memory_order_relaxed);
    if (pitch < kMinimumPitch || frames == 0 || !AdvanceSource(sample, 0)) {
        return 0;
    }
    // Ramped across the block so that volume changes do not click.
    const float gainStep = (endGain - startGain) / float(frames);
    unsigned frame = 0;
    while (frame < frames) {
        const float gain = startGain + gainStep * float(frame);
        // At the file's own speed and on a whole frame, the buffered frames are added as they are, in one run.
        if (pitch == 1.0f && sample.readFraction == 0.0f) {
            // Stops one short of the last buffered frame, so the refill can keep that frame for
            // interpolation. The subtraction cannot wrap, since readIndex is below framesBuffered
            // whenever AdvanceSource has returned true.
            const unsigned run = std::min(frames - frame, sample.framesBuffered - 1 - sample.readIndex);
            if (run > 0) {
                AddRamped(sample.buffer + size_t(sample.readIndex) * kOutputChannels,
                          out + size_t(frame) * kOutputChannels, run, gain, gainStep);
                frame += run;
                if (!AdvanceSource(sample, run)) {
                    return frame;
                }
                continue;
            }
        }
        const float* current = sample.buffer + size_t(sample.readIndex) * kOutputChannels;
        // The final frame of an ended source has no neighbour, so it is blended with itself and
        // keeps its value.
        const float* following = sample.readIndex + 1 < sample.framesBuffered ? current + kOutputChannels : current;
        float* target = out + size_t(frame) * kOutputChannels;
        for (int32_t side = 0; side < kOutputChannels; ++side) {
            // Linear interpolation: at fraction 0.25 between samples 0.4 and 0.8 the result is
            // 0.5, before the gain.
            target[side] += (current[side] + (following[side] - current[side]) * sample.readFraction) * gain;
        }
        ++frame;
        sample.readFraction += pitch;
        // The whole part moves the read position and the rest stays as the fraction: 0.75 plus a
        // pitch of 1.5 is 2.25, a step of 2 frames with 0.25 left.
        float whole = std::floor(sample.readFraction);
        sample.readFraction -= whole;
        if (whole > 0.0f) {
            // Within the buffer only the read position moves; a refill is AdvanceSource's.
            const uint32_t step = uint32_t(whole);
            if (sample.readIndex + step + 1 < sample.framesBuffered) {
                sample.readIndex += step;
            } else if (!AdvanceSource(sample, step)) {
                return frame;
            }
        }
    }
    return frames;
}

// Moves the read position and refills the buffer until the current frame and its successor are
// both buffered or the source ends. False means no frame is left to play. A step of 0 just makes
// sure there is data.
bool SoundManager::AdvanceSource(Sample& sample, uint32_t frames)
{
    sample.readIndex += frames;
    while (!sample.sourceEnded && sample.readIndex + 1 >= sample.framesBuffered) {
        uint32_t kept = 0;
        // Keeping the last frame lets interpolation run across the refill.
        if (sample.framesBuffered > 0 && sample.readIndex == sample.framesBuffered - 1) {
            std::copy_n(sample.buffer + size_t(sample.readIndex) * kOutputChannels, kOutputChannels, sample.buffer);
            sample.readIndex = 0;
            kept = 1;
        } else {
            // Everything buffered has been passed, and what remains is the distance into the next
            // refill: position 257 with 256 frames buffered becomes frame 1.
            sample.readIndex -= sample.framesBuffered;
        }
        float* free = sample.buffer + size_t(kept) * kOutputChannels;
        uint32_t decoded = sample.decoder.ReadFrames(free, kBufferFrames - kept);
        // Looping is looked at only when the decoder runs dry, so it can be switched during
        // playback. A sound that yields nothing even after the rewind ends here instead of looping
        // forever.
        if (decoded == 0 && sample.looping.load() && sample.decoder.SeekToStart()) {
            decoded = sample.decoder.ReadFrames(free, kBufferFrames - kept);
        }
        // When the source ends with a kept frame, this is 1, so that last frame is still played
        // before the next advance returns false.
        sample.framesBuffered = kept + decoded;
        sample.sourceEnded = decoded == 0;
    }
    return sample.readIndex < sample.framesBuffered;
}

ByteBuffer SoundManager::EncodeAsMP3(const Handle<SoundAsset>& sound)
{
    if (!sound.Valid()) {
        KS_ERROR("Sound not encoded as MP3: no sound asset");
        return ByteBuffer();
    }
    // Works from the asset's encoded data, so channel volume, pitch and fades do not affect the
    // result.
    return MP3Encoder::Encode(sound->GetEncodedData(), sound->GetPath());
}

} // namespace KS
