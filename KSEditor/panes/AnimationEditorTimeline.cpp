// The Timeline window of AnimationEditorPane: the bridge between the
// component's clips and the sequencer. SetupTimeline builds the tracks from
// the component; every frame the sequencer's reports become edits in the
// pane's undo bracket, and UpdateFramesFromTimeline writes back the holds,
// times, orders and removals the sequencer changed. Every index that comes
// from the sequencer, a popup or a payload is checked against the component
// first, since the commands check none.

#include "panes/AnimationEditorPane.h"
#include "panes/SequencerGeometry.h"

#include "shell/Dock.h"
#include "shell/EditorColors.h"
#include "shell/EditorUI.h"
#include "widgets/DragPayloads.h"
#include "widgets/EditField.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/WidgetServices.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace KS {

namespace {

constexpr int kAccentSlot = 5;
// The kind is stamped on each block in SetupTimeline and read back in UpdateFramesFromTimeline,
// where it decides whether a removed block becomes a frame removal or an event removal.
constexpr uint8_t kFrameKind = 1;
constexpr uint8_t kEventKind = 2;
constexpr int kPlayModeCount = 4;
constexpr const char* kPlayModeLabels[kPlayModeCount] = {"Once", "Loop", "Ping Pong", "Clamp"};
// Same order as kPlayModeLabels: both arrays are indexed by the clip's mode value, so a new mode
// needs an entry in each and a larger kPlayModeCount.
constexpr const char* kPlayModeIcons[kPlayModeCount] = {"\xef\x81\xa1", "\xef\x80\xa1", "\xef\x8d\xa2",
                                                        "\xef\x82\x90"}; // U+F061 U+F021 U+F362 U+F090
constexpr const char* kFrameTimeUnits[] = {"Seconds", "FPS"};

// A mode outside 0 to 3 gets the first icon instead of reading past the array.
const char* GetPlayModeIcon(int mode) { return mode >= 0 && mode < kPlayModeCount ? kPlayModeIcons[mode] : kPlayModeIcons[0]; }

} // namespace

// ---------------------------------------------------------------------------
// The window

void AnimationEditorPane::DrawTimeline(FrameAnimationInfo& info) {
    // Stays zeroed when no valid clip is current; the uses below are guarded by hasClip.
    AnimationSequenceInfo clip{};
    const bool hasClip = IsClip(mCurrentClip);
    if (hasClip)
        GetAnimationSequenceInfo(&clip, mObjectID, mCurrentClip);
    if (!Dock::Begin(TimelineWindow().c_str(), nullptr, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
        Dock::End();
        return;
    }
    // The lister column is not part of the time axis, so its width comes off. The rest is what
    // FitZoom works with when a clip is fitted to the window.
    if (!mFirstFrame)
        mTimelineWidth = ImGui::GetContentRegionAvail().x - Sequentity::ListerTheme.width;

    // The direction of control flips here. While info.playing or mWasPlaying holds, the
    // component's time moves the playhead; otherwise the playhead's time is pushed into the
    // component, so scrubbing shows the matching frame.
    if (hasClip && (info.playing || mWasPlaying)) {
        const int frames = clip.frameCount;
        // PlayheadTime also takes the holds of the two end frames. An empty clip has neither, so
        // zeros are passed and frame 0 or -1 is not asked for.
        const float first = frames > 0 ? GetSequenceHoldTime(mObjectID, mCurrentClip, 0) : 0.0f;
        const float last = frames > 0 ? GetSequenceHoldTime(mObjectID, mCurrentClip, frames - 1) : 0.0f;
        mSequencer.currentTime = SpriteClipEdits::PlayheadTime(info.currentTime, clip.length, clip.mode, first, last);
    } else if (hasClip && clip.frameCount > 0) {
        SetCurrentSequenceTime(mObjectID, mSequencer.currentTime);
    }
    if (hasClip)
        DrawTransport(clip);
    DrawClipButtons(info);

    // Selected events win over a selected frame, so one key press deletes only one kind of thing.
    if (DeletePressed() && IsClip(mCurrentClip) && OwnsKeyboard()) {
        if (!mEventSelection.empty()) {
            DeleteSelectedEvents();
        } else if (Sequentity::Event* selected = Sequentity::GetSelectedEvent(mSequencer)) {
            // The block is only marked here. UpdateFramesFromTimeline, later in this same call,
            // removes the frame from the component, and the undo step has to be open before that.
            OpenUndo("Delete Frame");
            selected->removed = true;
        }
    }

    ImGui::BeginChild("TimeLine_Child", ImVec2(0.0f, 0.0f), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ClaimKeyboard();
    const ImVec4 accent = EditorColors::Get(kAccentSlot);
    Sequentity::EditorTheme.accent = ImVec4(accent.x, accent.y, accent.z, 1.0f);
    mSequencer.currentTrack = mCurrentClip;
    // The flags live on blocks that every rebuild throws away, so they are set again from the
    // index list before the sequencer draws.
    ApplyEventSelectionToTimeline();
    Sequentity::EventEditor(mSequencer);

    const int clipCount = ClipCount();
    // A clicked track takes precedence over the track of the selected block. The upper bound is
    // the component's clip count, since the sequencer's tracks may be out of step with it.
    int switchTo = mSequencer.clickedTrack >= 0 ? mSequencer.clickedTrack : mSequencer.selectedTrack;
    if (switchTo >= 0 && switchTo != mCurrentClip && switchTo < clipCount) {
        SelectSequence(mObjectID, switchTo);
        mCurrentClip = switchTo;
    }

    // A newly selected frame pulls the playhead to its middle, away from the edges it shares with
    // its neighbours: a block at 0.2 s with length 0.1 s gives 0.25 s. Comparing with the last
    // selection makes this happen once per change, so the playhead can be scrubbed afterwards
    // while the frame stays selected.
    Sequentity::Event* selected = Sequentity::GetSelectedEvent(mSequencer);
    if (selected == nullptr) {
        mLastSelectedFrame[0] = mLastSelectedFrame[1] = -1;
    } else if (selected->kind == kFrameKind &&
               (mSequencer.selectedTrack != mLastSelectedFrame[0] || mSequencer.selectedIndex != mLastSelectedFrame[1])) {
        if (!mPlaying)
            mSequencer.currentTime = selected->time + 0.5f * selected->length;
        // Stored during playback too, when the playhead is left alone, so it does not jump to this
        // frame once playback ends.
        mLastSelectedFrame[0] = mSequencer.selectedTrack;
        mLastSelectedFrame[1] = mSequencer.selectedIndex;
    }

    // Reading and clearing in one step makes each report count once. The undo step opens at the
    // start of the drag, ahead of the write-back below that sends the first changed value.
    const int dragStarted = std::exchange(mSequencer.dragStarted, 0);
    if (dragStarted == 1)
        OpenDragUndo("Change Frame Length");
    else if (dragStarted == 2)
        OpenDragUndo("Move Frame");
    else if (dragStarted != 0)
        OpenDragUndo("Move Event");

    // These are consumed even when a popup is open and the click is ignored, so that a click made
    // over a popup does not take effect after it closes.
    const int markerTrack = std::exchange(mSequencer.clickedMarkerTrack, -1);
    const int markerIndex = std::exchange(mSequencer.clickedMarkerIndex, -1);
    const bool deselect = std::exchange(mSequencer.deselectRequest, false);
    // Has to run before the deselect test, because it sets mOverPropertiesBox for this frame.
    // Otherwise a click inside the box could deselect the event being edited.
    DrawEventProperties();
    if (!ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) {
        if (markerIndex >= 0)
            ClickEventSelection(markerTrack, markerIndex);
        else if (deselect && !mOverPropertiesBox)
            DeselectEvents();
    }

    if (std::exchange(mSequencer.addEventRequest, false)) {
        const int track = mSequencer.addEventTrack;
        const float time = mSequencer.addEventTime;
        // Rejects a time that is not a number or is infinite; a negative time is moved to 0 below.
        if (track >= 0 && track < clipCount && std::isfinite(time)) {
            OpenUndo("Add Event");
            AddSequenceFrameEvent(mObjectID, track, 0, std::max(time, 0.0f));
            if (track != mCurrentClip) {
                SelectSequence(mObjectID, track);
                mCurrentClip = track;
            }
            mEventSelectionTrack = track;
            // Takes the new event to be the last one in the clip, so its index is the count minus
            // one. It becomes the sole selection, which makes its properties box eligible to show.
            mEventAnchor = GetNumEventsInSequence(mObjectID, track) - 1;
            mEventSelection.assign(1, mEventAnchor);
            RebuildTimelineKeepingView();
        }
    }
    // The requests are taken before EndChild but acted on after it. ImGui derives a popup's id
    // from the current window, so OpenPopup must be called in the same window as the BeginPopup
    // calls in the two popup functions.
    const int renameCommit = std::exchange(mSequencer.renameCommit, -1);
    const int badgeClick = std::exchange(mSequencer.badgeClick, -1);
    const int menuTrack = std::exchange(mSequencer.frameMenuTrack, -1);
    const int menuIndex = std::exchange(mSequencer.frameMenuIndex, -1);
    ImGui::EndChild();

    if (badgeClick >= 0) {
        mPlayModeTarget = badgeClick;
        ImGui::OpenPopup("Play Mode");
    }
    // The target is copied because the popup stays open over many frames, while the sequencer's
    // request is cleared in the frame it arrives.
    if (menuIndex >= 0) {
        mFrameMenuTarget[0] = menuTrack;
        mFrameMenuTarget[1] = menuIndex;
        ImGui::OpenPopup("Frame");
    }
    DrawPlayModePopup();
    DrawFrameMenu();
    // An empty name is dropped and the clip keeps its old one. The count is read again since the
    // clips may have changed earlier in this call.
    if (renameCommit >= 0 && renameCommit < ClipCount() && mSequencer.renameBuffer[0] != '\0') {
        OpenUndo("Rename Clip");
        RenameSequence(mObjectID, renameCommit, mSequencer.renameBuffer);
        SetupTimeline();
    }
    // Comes after the popups and the Delete key, so lengths and removal marks set on the blocks
    // this frame reach the component in the same frame.
    if (IsClip(mCurrentClip))
        UpdateFramesFromTimeline();
    HandleSpriteDrop();
    Dock::End();
}

void AnimationEditorPane::DrawTransport(const AnimationSequenceInfo& clip) {
    // Clears the fill and border so only the icons show. Both pushes are undone by the
    // PopStyleColor(2) at the end.
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32(0, 0, 0, 0));
    ImGui::AlignTextToFramePadding();
    if (ImGui::SmallButton("\xef\x81\x8b##_play")) // U+F04B
        PlaySequence(mObjectID, mCurrentClip);
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    if (ImGui::SmallButton("\xef\x81\x8d##_stop")) { // U+F04D
        StopFrameAnimation(mObjectID);
        ResetFrameAnimation(mObjectID);
        // The playhead is rewound with the component, since DrawTimeline copies the playhead's
        // time back into it when nothing plays. Pause leaves both where they are.
        mSequencer.currentTime = 0.0f;
    }
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    if (ImGui::SmallButton("\xef\x81\x8c##_pause")) // U+F04C
        StopFrameAnimation(mObjectID);
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    // U+F065 (expand): the icon font has no U+E4BA.
    if (ImGui::SmallButton("\xef\x81\xa5##_fit")) {
        // Fitting needs both parts: the pan goes back to the start and the zoom is chosen for the
        // whole clip length.
        mSequencer.targetPan.x = 0.0f;
        ResizeTimelineToFit(clip.length);
    }
    ImGui::PopStyleColor(2);
    ImGui::SameLine();
}

// ---------------------------------------------------------------------------
// Tracks from the component and back

void AnimationEditorPane::SetupTimeline() {
    // Throws away the tracks and builds one per clip, with a frames row as channel 0 and an events
    // row as channel 1. The playhead and view are reset as well; callers that must keep them use
    // RebuildTimelineKeepingView.
    Sequentity::SeqRegistry& r = mSequencer;
    r.tracks.clear();
    // Selection, pending moves and the dragged frame are indices into the old tracks, so they
    // cannot outlive them. Channel 3 matches neither of the rows built below.
    r.selectedTrack = -1, r.selectedChannel = 3, r.selectedIndex = -1;
    r.pendingMoveFromTrack = r.pendingMoveFromIndex = r.pendingMoveToIndex = r.pendingMoveToTrack = -1;
    r.draggedFrameIndex = r.draggedFrameTrack = -1;
    r.targetPan.x = 0.0f;
    const int clips = ClipCount();
    if (clips < 1) {
        r.rangeEnd = 0.0f;
        return;
    }
    const ImVec4 button = ImGui::GetStyleColorVec4(ImGuiCol_Button);
    const ImVec4 header = ImGui::GetStyleColorVec4(ImGuiCol_HeaderHovered);
    float longest = 0.0f;
    for (int i = 0; i < clips; ++i) {
        AnimationSequenceInfo clip{};
        GetAnimationSequenceInfo(&clip, mObjectID, i);
        Sequentity::Track track;
        track.label = clip.name != nullptr ? clip.name : "";
        track.badge = GetPlayModeIcon(clip.mode);
        track.color = ImColor::HSV(0.0f, 0.5f, 0.75f).Value;
        Sequentity::Channel frames;
        frames.label = "Sprites";
        frames.color = button;
        frames.kind = Sequentity::kFramesRow;
        // Blocks are laid end to end, each starting where the holds before it add up. Holds of
        // 0.1, 0.2 and 0.1 s start at 0, 0.1 and 0.3 s, and the clip's total is 0.4 s.
        float total = 0.0f;
        for (int j = 0; j < clip.frameCount; ++j) {
            FrameRectInfo rect, uvs;
            GetSequenceFrameRect(&rect, mObjectID, i, j);
            GetSequenceFrameRectUVs(&uvs, mObjectID, i, j, mSheet.GetWidth(), mSheet.GetHeight());
            Sequentity::Event e;
            e.time = total;
            e.length = GetSequenceHoldTime(mObjectID, i, j);
            e.color = button;
            e.kind = kFrameKind;
            e.image = mSheet.GetTexture();
            e.rectMin = ImVec2(rect.topLeftX, rect.topLeftY);
            e.size = ImVec2(rect.bottomRightX - rect.topLeftX, rect.bottomRightY - rect.topLeftY);
            e.uvMin = ImVec2(uvs.topLeftX, uvs.topLeftY);
            e.uvMax = ImVec2(uvs.bottomRightX, uvs.bottomRightY);
            // The block's position in the row equals the frame's index in the component.
            // UpdateFramesFromTimeline depends on this when it writes by position.
            e.index = j;
            frames.events.push_back(e);
            total += e.length;
        }
        Sequentity::Channel events;
        events.label = "Events";
        events.color = header;
        events.kind = Sequentity::kEventsRow;
        const int eventCount = GetNumEventsInSequence(mObjectID, i);
        for (int k = 0; k < eventCount; ++k) {
            SequenceFrameEventInfo event{};
            GetSequenceFrameEvent(&event, mObjectID, i, k);
            Sequentity::Event e;
            e.time = event.time;
            // An event is a point in time. This length only gives its block a width and is not
            // written back to the component.
            e.length = mDefaultFrameTime;
            // Named triggers (type 1) get the full header colour; others are darkened to 70
            // percent with the same alpha.
            e.color = event.type == 1 ? header : ImVec4(header.x * 0.7f, header.y * 0.7f, header.z * 0.7f, header.w);
            e.kind = kEventKind;
            e.index = k;
            events.events.push_back(e);
        }
        Sequentity::PushChannel(track, 0, frames);
        Sequentity::PushChannel(track, 1, events);
        r.tracks.push_back(std::move(track));
        // One damaged hold can make a clip's total infinite or not a number, so such a clip has no
        // say in the shared range.
        if (std::isfinite(total))
            longest = std::max(longest, total);
    }
    r.rangeEnd = longest;
    // If no clip has any length, the old playhead and zoom stay, as there is nothing to fit.
    if (longest > 0.0f) {
        r.currentTime = 0.0f;
        if (mTimelineWidth > 0.0f)
            r.targetZoom.x = SequencerGeometry::FitZoom(mTimelineWidth, longest);
    }
}

void AnimationEditorPane::RebuildTimelineKeepingView() {
    // Saves the playhead, zoom and pan around SetupTimeline, which overwrites them. The
    // sequencer's block selection is not restored, because its indices may no longer mean the same
    // block.
    const float time = mSequencer.currentTime;
    const float zoom = mSequencer.targetZoom.x;
    const float pan = mSequencer.targetPan.x;
    SetupTimeline();
    mSequencer.currentTime = time;
    mSequencer.targetZoom.x = zoom;
    mSequencer.targetPan.x = pan;
}

void AnimationEditorPane::ResizeTimelineToFit(float length) {
    if (!std::isfinite(length))
        return;
    // The range is set even for length 0, but the zoom is not, since fitting needs a positive
    // length and a known window width.
    mSequencer.rangeEnd = length;
    if (length > 0.0f && mTimelineWidth > 0.0f)
        mSequencer.targetZoom.x = SequencerGeometry::FitZoom(mTimelineWidth, length);
}

void AnimationEditorPane::UpdateFramesFromTimeline() {
    // Works in a fixed order: moves first, then holds and times, then removals. Each step
    // addresses frames by index, so a step that shifts indices is either followed by a rebuild and
    // return or left to the end.
    Sequentity::SeqRegistry& r = mSequencer;
    const int clips = ClipCount();
    bool changed = false;
    // Tracks out of step with the component are rebuilt, never written.
    if (size_t(clips) != r.tracks.size()) {
        RebuildTimelineKeepingView();
        return;
    }
    // A move counts only when both indices are set and both tracks exist in the component.
    if (r.pendingMoveFromIndex != -1 && r.pendingMoveToIndex != -1 && r.pendingMoveFromTrack >= 0 &&
        r.pendingMoveFromTrack < clips && r.pendingMoveToTrack >= 0 && r.pendingMoveToTrack < clips) {
        const int from = r.pendingMoveFromTrack, to = r.pendingMoveToTrack;
        // Within one clip the destination must be an existing frame, while in another clip it may
        // also equal the frame count, which means after the last. With 4 frames that is 0 to 3
        // here and 0 to 4 in the branch below.
        if (from == to && mEdits.IsFrame(from, r.pendingMoveFromIndex) && mEdits.IsFrame(from, r.pendingMoveToIndex)) {
            MoveSequenceFrame(mObjectID, from, r.pendingMoveFromIndex, r.pendingMoveToIndex);
        } else if (from != to && mEdits.IsFrame(from, r.pendingMoveFromIndex) && r.pendingMoveToIndex >= 0 &&
                   r.pendingMoveToIndex <= GetNumFramesInSequence(mObjectID, to)) {
            MoveSequenceFrameToSequence(mObjectID, from, r.pendingMoveFromIndex, to, r.pendingMoveToIndex);
            changed = true;
        }
    }
    // Cleared whether or not the move was accepted, so a rejected one is not tried again every
    // frame.
    r.pendingMoveFromTrack = r.pendingMoveFromIndex = r.pendingMoveToIndex = r.pendingMoveToTrack = -1;
    // After a move between clips both rows hold the wrong number of blocks. Returning here keeps
    // the loop below from writing holds to the wrong frames. A move within one clip does not take
    // this path; the loop carries on with the blocks as the sequencer left them.
    if (changed) {
        r.selectedTrack = -1, r.selectedChannel = 3, r.selectedIndex = -1;
        DeselectEvents();
        RebuildTimelineKeepingView();
        return;
    }

    float longest = 0.0f;
    for (int i = 0; i < clips; ++i) {
        Sequentity::Track& track = r.tracks[size_t(i)];
        Sequentity::Channel* frames = FindChannel(track, 0);
        Sequentity::Channel* events = FindChannel(track, 1);
        const int frameCount = GetNumFramesInSequence(mObjectID, i);
        const int eventCount = GetNumEventsInSequence(mObjectID, i);
        // Checked before anything on this track is written: with equal counts, each block position
        // is a valid index for the commands below.
        if ((frames != nullptr && frames->events.size() != size_t(frameCount)) ||
            (events != nullptr && events->events.size() != size_t(eventCount))) {
            RebuildTimelineKeepingView();
            return;
        }
        // Start times are recomputed from the holds, so changing one length shifts all later
        // blocks. If the first of two holds grows from 0.1 to 0.3 s, the second block moves from
        // 0.1 to 0.3 s. Blocks marked removed take no time.
        float t = 0.0f;
        if (frames != nullptr) {
            for (size_t j = 0; j < frames->events.size(); ++j) {
                Sequentity::Event& e = frames->events[j];
                if (e.removed)
                    continue;
                // A handle dragged past 0 or a damaged hold: the floor, and never a non-number.
                float hold;
                if (!SpriteClipEdits::ClampHold(e.length, hold))
                    hold = SpriteClipEdits::kMinHoldTime;
                // The corrected length goes back into the block too, so the timeline shows the
                // value the component gets.
                e.length = hold;
                e.time = t;
                t += hold;
                // This loop runs every frame, so the command is sent only for a hold that differs.
                if (GetSequenceHoldTime(mObjectID, i, int(j)) != hold)
                    SetSequenceHoldTime(mObjectID, i, int(j), hold);
            }
        }
        if (events != nullptr) {
            for (size_t k = 0; k < events->events.size(); ++k) {
                // An event whose time is not a finite number is skipped, and the component keeps
                // the time it has.
                Sequentity::Event& e = events->events[k];
                if (e.removed || !std::isfinite(e.time))
                    continue;
                SequenceFrameEventInfo event{};
                GetSequenceFrameEvent(&event, mObjectID, i, int(k));
                if (event.time != e.time)
                    SetSequenceFrameEventTime(mObjectID, i, int(k), e.time);
            }
        }
        // Removal waits until all holds and event times of the track are written, because erasing
        // shifts the positions those loops rely on.
        for (Sequentity::Channel* channel : {frames, events}) {
            if (channel == nullptr)
                continue;
            // Goes from the back so that removals do not disturb the indices still to come. With
            // blocks 2 and 4 marked, 4 goes first and 2 still names the same frame in both the row
            // and the component.
            for (size_t n = channel->events.size(); n-- > 0;) {
                if (!channel->events[n].removed)
                    continue;
                // Copied before the erase, after which this position holds a different block or
                // none.
                const uint8_t kind = channel->events[n].kind;
                channel->events.erase(channel->events.begin() + std::ptrdiff_t(n));
                if (kind == kFrameKind)
                    RemoveSequenceFrame(mObjectID, i, int(n));
                else if (kind == kEventKind)
                    RemoveSequenceEvent(mObjectID, i, int(n));
                changed = true;
            }
        }
        longest = std::max(longest, t);
    }
    r.rangeEnd = longest;
    // The remaining blocks carry old index values and the selection may point at a removed block,
    // so both are dropped and built again.
    if (changed) {
        r.selectedTrack = -1, r.selectedChannel = 3, r.selectedIndex = -1;
        DeselectEvents();
        RebuildTimelineKeepingView();
    }
}

int AnimationEditorPane::GetTimelineSlotFromScreenX(int clip, float x) const {
    // Turns a screen position into an insertion slot: the first frame whose middle lies to the
    // right of it, or the frame count when there is none. With two holds of 0.2 s the middles are
    // at 0.1 and 0.3 s, so 0.25 s gives slot 1 and 0.35 s gives slot 2. An invalid clip gives -1.
    if (!IsClip(clip))
        return -1;
    // The lower limit on the scale prevents a division by zero.
    const float t = (x - mSequencer.timelineOriginX) / std::max(mSequencer.pixelsPerSecond, 0.0001f);
    const int frames = GetNumFramesInSequence(mObjectID, clip);
    float start = 0.0f;
    for (int j = 0; j < frames; ++j) {
        const float hold = GetSequenceHoldTime(mObjectID, clip, j);
        if (t < start + hold * 0.5f)
            return j;
        start += hold;
    }
    return frames;
}

float AnimationEditorPane::GetFrameTimeForSequence(int clip) const {
    // Takes the hold of the clip's last frame, and the default frame time when the clip is empty
    // or invalid.
    const int frames = IsClip(clip) ? GetNumFramesInSequence(mObjectID, clip) : 0;
    return frames > 0 ? GetSequenceHoldTime(mObjectID, clip, frames - 1) : mDefaultFrameTime;
}

void AnimationEditorPane::AddCellsToSequence(int clip, const std::vector<int>& cells, int slot) {
    // Opens no undo step itself, so callers must have done so. They pass slot -1 when no position
    // was pointed at; a drop on a track passes the slot under the mouse. The rebuild resets the
    // timeline's selection and, if any clip has length, its view.
    mEdits.AddCells(clip, mCells.cells, cells, slot, mDefaultFrameTime);
    MarkCellsDirty();
    SetupTimeline();
}

// ---------------------------------------------------------------------------
// Clip buttons and the "Add Clip" dialog

void AnimationEditorPane::DrawClipButtons(FrameAnimationInfo& info) {
    // The row is right-aligned, so its total width is added up before anything is drawn. The
    // conditions here must match those that draw the buttons below.
    const ImGuiStyle& style = ImGui::GetStyle();
    const bool hasClip = IsClip(mCurrentClip);
    const bool addSelected = hasClip && !mCells.selection.empty();
    auto width = [&style](const char* label) { return ImGui::CalcTextSize(label).x + 2.0f * style.FramePadding.x; };
    float total = width("Add Clip");
    // Two gaps belong to the three buttons Add, Duplicate and Delete; "Add Selected" brings its
    // own gap.
    if (hasClip)
        total += width("Duplicate Clip") + width("Delete Clip") + 2.0f * style.ItemSpacing.x;
    if (addSelected)
        total += width("Add Selected") + style.ItemSpacing.x;
    const float x = ImGui::GetCursorPosX();
    // In a narrow window the row would slide left over the transport buttons, so it starts at
    // least one gap after the cursor. With the cursor at 100 and 400 free, a row of 300 starts at
    // 200, while a row of 450 would start at 50 and is held back.
    ImGui::SetCursorPosX(std::max(x + ImGui::GetContentRegionAvail().x - total, x + style.ItemSpacing.x));
    if (addSelected) {
        if (SimpleWidgets::Button("Add Selected")) {
            OpenUndo("Add Frames");
            AddCellsToSequence(mCurrentClip, mCells.selection, -1);
            // Only after the cells are added, because the selection itself was passed by
            // reference.
            mCells.DeselectAll();
        }
        ImGui::SameLine();
    }
    if (SimpleWidgets::Button("Add Clip")) {
        // Marks the dialog as opened by the button, so the new clip starts without frames.
        mAddingFromDrop = false;
        ShowAddClipDialog();
    }
    if (!hasClip)
        return;
    ImGui::SameLine();
    if (SimpleWidgets::Button("Duplicate Clip"))
        DuplicateCurrentClip();
    ImGui::SameLine();
    if (SimpleWidgets::Button("Delete Clip"))
        DeleteCurrentClip(info);
}

void AnimationEditorPane::DeleteCurrentClip(FrameAnimationInfo& info) {
    OpenUndo("Delete Clip");
    if (!mEdits.DeleteClip(mCurrentClip))
        return;
    const int clips = ClipCount();
    // The last remaining clip becomes current, whichever was deleted. Deleting the only clip gives
    // -1.
    mCurrentClip = clips - 1;
    if (clips > 0) {
        SelectSequence(mObjectID, mCurrentClip);
        SetupTimeline();
    } else {
        mSequencer.tracks.clear();
        mSequencer.rangeEnd = 0.0f;
    }
    mSequencer.currentTime = 0.0f;
    // The caller's info was filled before the deletion, so its clip index and count are corrected
    // here for whoever reads it later in the frame.
    info.currentSequence = mCurrentClip;
    info.sequenceCount = clips;
}

void AnimationEditorPane::DuplicateCurrentClip() {
    OpenUndo("Duplicate Clip");
    // A negative result means no copy was made, and the current clip and timeline stay as they
    // were.
    const int copy = mEdits.DuplicateClip(mCurrentClip);
    if (copy < 0)
        return;
    mCurrentClip = copy;
    SetupTimeline();
    mSequencer.currentTime = 0.0f;
}

void AnimationEditorPane::ShowAddClipDialog() {
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (editor == nullptr)
        return;
    mNewClipName[0] = '\0';
    // The answer arrives in a later frame, when the pane may be gone. The callback therefore looks
    // up the pane by object id and calls into it only if it is still this one.
    editor->ShowModalDialog("Add Clip", "OK", [objectID = mObjectID, self = this](const ModalDialog::ReturnValues& answer) {
        if (FindEditorPane(objectID) == self)
            self->AddClipDialogClosed(answer);
    });
    ModalDialog& dialog = editor->GetModalDialog();
    dialog.AddButton("Cancel");
    dialog.SetContent(&AnimationEditorPane::DrawAddClipContent, this);
    dialog.SetSize(500.0f, 210.0f);
}

void AnimationEditorPane::DrawAddClipContent(void* data) {
    // A static function because the dialog takes a plain function pointer; the pane comes back
    // through the data pointer given to SetContent.
    auto* pane = static_cast<AnimationEditorPane*>(data);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Name:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(200.0f);
    EditField::TextInput("##_animName", EditField::kContinuous, pane->mNewClipName, sizeof pane->mNewClipName);
    pane->DrawFrameTimeField();
}

void AnimationEditorPane::DrawFrameTimeField() {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Frame Time:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(100.0f);
    // The default frame time is kept in seconds whichever unit is shown; the unit affects only
    // this field. At 0.04 s the field reads 0.040 or 25.000.
    if (mFrameTimeUnit == 1) {
        float fps = 1.0f / mDefaultFrameTime;
        if (ImGui::InputFloat("##_deffps", &fps, 0.0f, 0.0f, "%.3f")) {
            float seconds;
            // A rate the conversion refuses leaves the old default in place.
            if (SpriteClipEdits::FrameTimeFromFramesPerSecond(fps, seconds)) {
                mDefaultFrameTime = seconds;
            }
        }
    } else {
        float seconds = mDefaultFrameTime;
        if (ImGui::InputFloat("##_defframetime", &seconds, 0.0f, 0.0f, "%.3f") && std::isfinite(seconds)) {
            // The bounds of a typed rate: from 1 ms to 100 s.
            mDefaultFrameTime = std::clamp(seconds, SpriteClipEdits::kMinHoldTime, 1.0f / SpriteClipEdits::kMinFramesPerSecond);
        }
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(150.0f);
    // The combo edits a copy, and the result is limited to 0 or 1 before it is stored, since it
    // indexes kFrameTimeUnits on the next draw.
    int unit = mFrameTimeUnit;
    if (SimpleWidgets::EditableModernCombo("##_frameTimeUnit", kFrameTimeUnits[unit], &unit, kFrameTimeUnits, 2, -1,
                                           false))
        mFrameTimeUnit = uint8_t(std::clamp(unit, 0, 1));
}

void AnimationEditorPane::AddClipDialogClosed(const ModalDialog::ReturnValues& answer) {
    // Button 0 is the OK button named in ShowAddClipDialog. Other answers skip to the clean-up
    // below.
    if (answer.button == 0) {
        OpenUndo("Add Clip");
        const int clip = mEdits.AddClip(mNewClipName);
        if (clip >= 0) {
            mCurrentClip = clip;
            SetupTimeline();
            mSequencer.currentTime = 0.0f;
            // A new clip has no length to fit, so the view is zoomed to two default frames: 0.2 s
            // at a default of 0.1 s. If dropped cells are added next, SetupTimeline fits the view
            // again to the longest clip.
            ResizeTimelineToFit(2.0f * mDefaultFrameTime);
            if (mAddingFromDrop)
                AddCellsToSequence(clip, mPendingCells, -1);
        }
    }
    // Cleared on Cancel as well, so sprites from an abandoned drop do not end up in the next clip
    // that is added.
    mPendingCells.clear();
    mAddingFromDrop = false;
    AbsorbOwnEdits();
}

// ---------------------------------------------------------------------------
// Popups

void AnimationEditorPane::DrawPlayModePopup() {
    if (!ImGui::BeginPopup("Play Mode"))
        return;
    // Checked on every draw, as the clip can disappear while the popup is open.
    if (IsClip(mPlayModeTarget)) {
        AnimationSequenceInfo clip{};
        GetAnimationSequenceInfo(&clip, mObjectID, mPlayModeTarget);
        for (int mode = 0; mode < kPlayModeCount; ++mode) {
            char label[64];
            std::snprintf(label, sizeof label, "%s  %s", kPlayModeIcons[mode], kPlayModeLabels[mode]);
            if (SimpleWidgets::MenuItem(label, nullptr, clip.mode == mode)) {
                OpenUndo("Change Loop Type");
                mEdits.SetPlayMode(mPlayModeTarget, mode);
                // Only the icons change, so they are updated in place. A full rebuild would reset
                // the playhead, zoom and selection.
                RefreshTrackBadges();
                ImGui::CloseCurrentPopup();
            }
        }
    }
    ImGui::EndPopup();
}

void AnimationEditorPane::RefreshTrackBadges() {
    // Takes track i to stand for clip i, as SetupTimeline builds them.
    for (size_t i = 0; i < mSequencer.tracks.size(); ++i) {
        AnimationSequenceInfo clip{};
        GetAnimationSequenceInfo(&clip, mObjectID, int(i));
        mSequencer.tracks[i].badge = GetPlayModeIcon(clip.mode);
    }
}

void AnimationEditorPane::DrawFrameMenu() {
    if (!ImGui::BeginPopup("Frame"))
        return;
    // The menu edits the timeline's blocks and not the component; UpdateFramesFromTimeline carries
    // the changes over later in the same frame. The target is looked up again on each draw,
    // because a rebuild replaces the blocks.
    const int t = mFrameMenuTarget[0], j = mFrameMenuTarget[1];
    Sequentity::Channel* frames =
        t >= 0 && size_t(t) < mSequencer.tracks.size() ? FindChannel(mSequencer.tracks[size_t(t)], 0) : nullptr;
    if (frames != nullptr && j >= 0 && size_t(j) < frames->events.size()) {
        Sequentity::Event& block = frames->events[size_t(j)];
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Length");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(150.0f);
        // The field edits a copy, so a value that ClampHold refuses does not reach the block.
        float length = block.length;
        if (ImGui::InputFloat("##_frameLength", &length, 0.005f, 0.05f, "%.3f")) {
            float hold;
            if (SpriteClipEdits::ClampHold(length, hold)) {
                OpenUndo("Change Frame Length");
                block.length = hold;
            }
        }
        ImGui::Separator();
        if (SimpleWidgets::MenuItem("Apply to All Frames")) {
            OpenUndo("Change Frame Lengths");
            // Covers the frames of this clip only; the start times follow when the holds are
            // written back.
            for (Sequentity::Event& e : frames->events)
                e.length = block.length;
            ImGui::CloseCurrentPopup();
        }
        if (SimpleWidgets::MenuItem("Remove Frame")) {
            OpenUndo("Delete Frame");
            // Marking instead of erasing keeps the references to the row and block valid for the
            // rest of the menu.
            block.removed = true;
            ImGui::CloseCurrentPopup();
        }
    }
    ImGui::EndPopup();
}

// ---------------------------------------------------------------------------
// Frame events

void AnimationEditorPane::ClickEventSelection(int clip, int index) {
    const ImGuiIO& io = ImGui::GetIO();
    const bool multi = io.KeyCtrl || io.KeySuper;
    // Shift selects everything between the anchor and the clicked event, both included, and leaves
    // the anchor in place. With anchor 2, a Shift click on 5 selects 2 to 5, and another on 1 then
    // selects 1 and 2. Without an anchor in this clip, it acts as a click without Shift.
    if (io.KeyShift && mEventAnchor >= 0 && clip == mEventSelectionTrack) {
        mEventSelection.clear();
        for (int i = std::min(mEventAnchor, index); i <= std::max(mEventAnchor, index); ++i)
            mEventSelection.push_back(i);
        return;
    }
    // A selection belongs to one clip, so a click in another clip starts over.
    if (clip != mEventSelectionTrack) {
        mEventSelection.clear();
        mEventSelectionTrack = clip;
        mEventAnchor = -1;
    }
    if (multi) {
        // Ctrl or Super toggles the event: a second click on it takes it out again.
        const auto found = std::find(mEventSelection.begin(), mEventSelection.end(), index);
        if (found != mEventSelection.end())
            mEventSelection.erase(found);
        else
            mEventSelection.push_back(index);
    } else {
        mEventSelection.assign(1, index);
    }
    // The anchor moves even when the click has just deselected this event, so the next Shift range
    // starts here.
    mEventAnchor = index;
}

void AnimationEditorPane::DeselectEvents() {
    mEventSelection.clear();
    mEventSelectionTrack = -1;
    mEventAnchor = -1;
}

void AnimationEditorPane::ApplyEventSelectionToTimeline() {
    // The index list is the source and the flags on the blocks are a copy of it. All flags are
    // cleared first, so events that left the selection lose theirs even when nothing is selected
    // now.
    for (Sequentity::Track& track : mSequencer.tracks)
        if (Sequentity::Channel* events = FindChannel(track, 1))
            for (Sequentity::Event& e : events->events)
                e.selected = false;
    if (mEventSelectionTrack < 0 || size_t(mEventSelectionTrack) >= mSequencer.tracks.size())
        return;
    if (Sequentity::Channel* events = FindChannel(mSequencer.tracks[size_t(mEventSelectionTrack)], 1))
        for (int index : mEventSelection)
            if (index >= 0 && size_t(index) < events->events.size())
                events->events[size_t(index)].selected = true;
}

void AnimationEditorPane::DeleteSelectedEvents() {
    // Marks the blocks and leaves the removal to UpdateFramesFromTimeline, which takes them from
    // the back. The order in which the events were clicked therefore does not matter.
    OpenUndo("Delete Events");
    if (mEventSelectionTrack >= 0 && size_t(mEventSelectionTrack) < mSequencer.tracks.size())
        if (Sequentity::Channel* events = FindChannel(mSequencer.tracks[size_t(mEventSelectionTrack)], 1))
            for (int index : mEventSelection)
                if (index >= 0 && size_t(index) < events->events.size())
                    events->events[size_t(index)].removed = true;
    // The indices will name other events once the marked ones are gone.
    DeselectEvents();
}

void AnimationEditorPane::DrawEventProperties() {
    // Reset ahead of the early return, so that a box no longer shown cannot go on blocking the
    // deselect click in DrawTimeline.
    mOverPropertiesBox = false;
    const int clip = mEventSelectionTrack;
    // The box is for exactly one event, whose index is checked against the component because the
    // event may have been removed since it was selected.
    if (mEventSelection.size() != 1 || !IsClip(clip) || mEventSelection[0] < 0 ||
        mEventSelection[0] >= GetNumEventsInSequence(mObjectID, clip) || !mSequencer.propertiesVisible)
        return;
    const int index = mEventSelection[0];
    SequenceFrameEventInfo event{};
    GetSequenceFrameEvent(&event, mObjectID, clip, index);
    const ImGuiStyle& style = ImGui::GetStyle();
    // Room for three rows, plus 12 for the 6 pixels of padding above and below that are pushed
    // further down.
    const float height = 3.0f * (ImGui::GetFrameHeight() + style.ItemSpacing.y) + 12.0f;
    const ImVec2 windowPos = ImGui::GetWindowPos(), windowSize = ImGui::GetWindowSize();
    const ImVec2 markerMin = mSequencer.markerMin, markerMax = mSequencer.markerMax;
    // Centred over the marker, half of the 300 pixel width to each side, and above it if there is
    // room. With the marker's top at 200 and a height of 90 the box would start at 102; if the
    // window begins at 120 that is too high, so it goes below the marker.
    float x = std::max(windowPos.x + 8.0f, (markerMin.x + markerMax.x) * 0.5f - 150.0f);
    float y = markerMin.y - height - 8.0f;
    if (y < windowPos.y + 8.0f)
        y = markerMax.y + 8.0f;
    // Keeps the box 8 pixels inside the right and bottom edges. In a window smaller than the box
    // the inner max wins, so it starts at the window's left or top edge and not outside it.
    x = std::min(x, std::max(windowPos.x, windowPos.x + windowSize.x - 300.0f - 8.0f));
    y = std::min(y, std::max(windowPos.y, windowPos.y + windowSize.y - height - 8.0f));
    mOverPropertiesBox = ImGui::IsMouseHoveringRect(ImVec2(x, y), ImVec2(x + 300.0f, y + height));
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 4.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6.0f, 6.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImGui::GetStyleColorVec4(ImGuiCol_PopupBg));
    if (ImGui::BeginChild("##_eventProperties", ImVec2(300.0f, height), true,
                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
        static const char* const kTypes[] = {"Trigger", "Named Trigger"};
        // A type other than 1 is shown as a plain trigger, which also keeps the index within
        // kTypes.
        int type = event.type == 1 ? 1 : 0;
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Type");
        ImGui::SameLine();
        if (SimpleWidgets::EditableModernCombo("##_0_combo", kTypes[type], &type, kTypes, 2, -1, false)) {
            OpenUndo("Change Event");
            event.type = type;
            // Sends back the whole event as it was read, with only the type changed, so its other
            // fields keep their values.
            SetSequenceFrameEvent(mObjectID, clip, index, event);
        }
        if (event.type == 1) {
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted("Trigger name");
            ImGui::SameLine();
            // An editable copy; a missing name becomes an empty string.
            std::string text = event.text != nullptr ? event.text : "";
            if (EditField::TextInput("##_2_text", EditField::kOnCommit, text)) {
                OpenUndo("Change Event");
                // The event points into the local string, so the command has to be called while
                // that string is still alive.
                event.text = text.c_str();
                SetSequenceFrameEvent(mObjectID, clip, index, event);
            }
        }
    }
    // ImGui requires EndChild whatever BeginChild returned, so it stands outside the block, as do
    // the pops that match the four pushes.
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
}

// ---------------------------------------------------------------------------
// Sprites dropped from the library

void AnimationEditorPane::HandleSpriteDrop() {
    // The drop target is the timeline's area, where the sequencer drew.
    const ImVec2 from = ImGui::GetWindowPos();
    const ImRect area(from, ImVec2(from.x + ImGui::GetWindowSize().x, from.y + ImGui::GetWindowSize().y));
    if (!ImGui::BeginDragDropTargetCustom(area, ImGui::GetID("##_timelineDrop")))
        return;
    const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(DragPayloads::kAnimationSprite);
    ImGui::EndDragDropTarget();
    // Only this pane's library: a cell index means nothing on another object's sheet.
    if (payload == nullptr || payload->DataSize != int(sizeof(int32_t)) || !mDraggingSprite)
        return;
    // Copied out byte by byte, because the payload is an untyped buffer with no promise of
    // alignment.
    int32_t dropped;
    std::memcpy(&dropped, payload->Data, sizeof dropped);
    std::vector<int> cells;
    const bool valid = dropped >= 0 && size_t(dropped) < mCells.cells.size();
    // Dragging a cell that is part of the selection brings the whole selection; an unselected cell
    // comes alone. An index outside the sheet leaves the list empty.
    if (valid && (mCells.cells[size_t(dropped)].flags & ImImageSpriteCell::kSelected))
        cells = mCells.selection;
    else if (valid)
        cells.assign(1, dropped);
    const int track = mSequencer.hoveredTrack;
    // With no current clip, or away from any track, the sprites have no clip to go to. They wait
    // in mPendingCells while the dialog asks for a new clip, and AddClipDialogClosed adds them.
    if (!IsClip(mCurrentClip) || track < 0 || !IsClip(track)) {
        mPendingCells = cells;
        ShowAddClipDialog();
        mAddingFromDrop = true;
        return;
    }
    // The slot comes from the mouse position over the hovered track, which need not be the current
    // clip.
    const int slot = GetTimelineSlotFromScreenX(track, ImGui::GetIO().MousePos.x);
    OpenUndo("Add Frames");
    AddCellsToSequence(track, cells, slot);
    mAddingFromDrop = false;
}

} // namespace KS
