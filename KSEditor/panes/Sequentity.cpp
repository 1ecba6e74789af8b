/*
 * Draws an editable timeline of tracks inside the current ImGui window and turns mouse input into
 * edits. EventEditor is the entry point for a frame: it eases zoom and pan, fixes the layout in a
 * Frame, draws back to front, then takes the input that sets the targets for the next frame. What
 * must last between frames lives in the SeqRegistry, including the drag, the selection and the
 * requests left for other code. Rows are looked up by key, 0 for frames and 1 for events, and the
 * walk over the tracks in DrawTracks must match the one in DrawLister.
 */
#include "panes/Sequentity.h"

#include "panes/SequencerGeometry.h"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace Sequentity {

namespace {

ImVec4 HSV(float h, float s, float v, float a = 1.0f) { return ImColor::HSV(h, s, v, a).Value; }

// The four theme makers set colours and leave other fields, such as transitionSpeed, as the record
// defines them. They run while globals are initialised, when there may be no ImGui context yet, so
// they must not read the ImGui style or font.
CommonThemeRecord MakeCommonTheme() {
    CommonThemeRecord theme;
    theme.line = HSV(0.0f, 0.0f, 0.3f);
    theme.shadow = ImVec4(0.0f, 0.0f, 0.0f, 0.1f);
    return theme;
}
ListerThemeRecord MakeListerTheme() {
    ListerThemeRecord theme;
    theme.background = HSV(0.0f, 0.0f, 0.188f);
    theme.text = HSV(0.0f, 0.0f, 0.55f);
    return theme;
}
TimelineThemeRecord MakeTimelineTheme() {
    TimelineThemeRecord theme;
    theme.background = HSV(0.0f, 0.0f, 0.25f);
    theme.text = HSV(0.0f, 0.0f, 0.85f);
    theme.majorTick = HSV(0.0f, 0.0f, 0.322f);
    theme.minorTick = HSV(0.0f, 0.0f, 0.314f);
    theme.playheadHead = HSV(0.57f, 0.62f, 0.99f);
    return theme;
}
EditorThemeRecord MakeEditorTheme() {
    EditorThemeRecord theme;
    theme.background = HSV(0.0f, 0.0f, 0.651f);
    theme.text = HSV(0.0f, 0.0f, 0.95f);
    theme.midLine = HSV(0.0f, 0.0f, 0.6f);
    theme.grid = HSV(0.0f, 0.0f, 0.498f);
    theme.grip = ImVec4(0.0f, 0.0f, 0.0f, 0.1f);
    theme.highlight = ImVec4(1.0f, 1.0f, 1.0f, 1.0f);
    theme.accent = HSV(0.58f, 0.85f, 1.0f);
    theme.currentTrack = ImVec4(1.0f, 1.0f, 1.0f, 0.06f);
    theme.frame = ImVec4(1.0f, 1.0f, 1.0f, 1.0f);
    theme.darkOutline = HSV(0.0f, 0.0f, 0.1f);
    theme.handleHover = ImVec4(1.0f, 1.0f, 1.0f, 0.25f);
    theme.playhead = HSV(0.6f, 0.5f, 0.5f);
    return theme;
}

ImVec2 Add(const ImVec2& a, const ImVec2& b) { return ImVec2(a.x + b.x, a.y + b.y); }
ImU32 U32(const ImVec4& c) { return ImGui::ColorConvertFloat4ToU32(c); }
// Replaces the colour's own alpha instead of multiplying it.
ImU32 U32(const ImVec4& c, float alpha) { return U32(ImVec4(c.x, c.y, c.z, alpha)); }
// A k above 1 brightens, with each colour part capped at 1; alpha is left as it is.
ImVec4 Scaled(const ImVec4& c, float k) { return ImVec4(std::min(c.x * k, 1.0f), std::min(c.y * k, 1.0f), std::min(c.z * k, 1.0f), c.w); }

// The flags belong to two different ImGui enums, the second from imgui_internal.h, so both are
// cast to int before they are joined. Allowing overlap lets a button submitted later take the
// pointer from one lying under it.
constexpr ImGuiButtonFlags kOverlapButton = int(ImGuiButtonFlags_MouseButtonLeft) | int(ImGuiButtonFlags_AllowItemOverlap);
constexpr float kMarkerWidth = 12.0f;
// Half the width of the playhead's grab zone: 3.5 points more on each side than its head, which is
// 20 points wide.
constexpr float kPlayheadReach = 13.5f;
// Points of pan per wheel notch, while kListerWheelZoom is points of row height per notch.
constexpr float kWheelPan = 40.0f;
constexpr float kListerWheelZoom = 10.0f;
constexpr float kMinRowZoom = 20.0f;
constexpr float kBadgeGap = 8.0f;
constexpr float kDotRadius = 5.0f;
constexpr float kDotMinBlockWidth = 22.0f;
constexpr float kScrollbarHeight = 10.0f;
constexpr float kMinThumbWidth = 24.0f;

// Covers the share transitionSpeed of the remaining distance in each call: with a share of 0.2,
// going from 0 to 100 gives 20, then 36. The step depends on the number of calls and not on
// elapsed time, so a value should be eased once a frame.
float Glide(float value, float target, float threshold) {
    const float d = target - value;
    return (std::fabs(d) < threshold ? target : value) + d * CommonTheme.transitionSpeed;
}

// An events row is half as high as a frames row: a zoom.y of 40 gives 20 and 40 points. DrawTracks
// and DrawLister both take their heights from here, which keeps labels level with their rows.
float RowHeight(const SeqRegistry& r, const Channel& channel) {
    return std::max(r.zoom.y * (channel.kind == kEventsRow ? 0.5f : 1.0f), 1.0f);
}


// Adds up the lengths of the first count events and leaves out removed ones; a count beyond the
// row's end is harmless.
float LiveLength(const Channel& row, size_t count) {
    float sum = 0.0f;
    for (size_t i = 0; i < count && i < row.events.size(); ++i)
        if (!row.events[i].removed)
            sum += row.events[i].length;
    return sum;
}

// Rebuilds the track's index of marker times, but only when it is marked dirty, so code that
// changes a marker's time or removed flag has to set eventTimesDirty. Removed markers are passed
// along with their flag rather than skipped, which keeps positions in the index equal to positions
// in the row. A track without an events row gets an empty index.
void RebuildEventTimes(Track& track) {
    if (!track.eventTimesDirty)
        return;
    std::vector<float> times;
    std::vector<bool> removed;
    if (const Channel* events = FindChannel(track, 1)) {
        for (const Event& e : events->events) {
            times.push_back(e.time);
            removed.push_back(e.removed);
        }
    }
    track.eventTimes.Build(times, removed);
    track.eventTimesDirty = false;
}

// The per-frame layout every part of one call shares.
struct Frame {
    // W and S are the window's position and size. A is the top left corner of the event area,
    // right of the lister (Lw wide) and below the header (Hh high). R and B are the window's right
    // and bottom edges, and pps is the points per second that drawing and hit tests share.
    ImDrawList* drawList = nullptr;
    ImVec2 W, S, A;
    float Lw = 0.0f, Hh = 0.0f, R = 0.0f, B = 0.0f, pps = 1.0f;
    bool hovered = false;
    ImVec2 mouse;
    // The dragged frame block, captured while its row is drawn.
    bool ghost = false;
    ImVec4 ghostColour;
    ImTextureID ghostImage = nullptr;
    ImVec2 ghostSize, ghostSource, ghostUV0, ghostUV1;
    // Where the row under the drop lies, noted while that row is drawn so that DrawDropFeedback
    // can place its bar without walking the tracks again. Without dropRowSeen the two numbers mean
    // nothing.
    float dropRowTop = 0.0f, dropRowHeight = 0.0f;
    bool dropRowSeen = false;
    // Screen y below the last track, with the pan included; ClampView takes the pan out again to
    // get the content's height.
    float contentBottom = 0.0f;
};

// The thumbnail's source size fitted into the box, centred.
void DrawThumbnail(ImDrawList* dl, ImTextureID image, const ImVec2& source, const ImVec2& uv0, const ImVec2& uv1,
                   const ImVec2& q, float w, float h, ImU32 tint) {
    if (image == nullptr || !(source.x > 0.0f) || !(source.y > 0.0f) || !(w > 0.0f) || !(h > 0.0f))
        return;
    // A box narrower in proportion than the source is filled across its width, any other box over
    // its height. A 200 by 100 source in a 50 by 50 box becomes 50 by 25 and starts 12.5 points
    // down.
    const bool fullWidth = w / h < source.x / source.y;
    const ImVec2 size = fullWidth ? ImVec2(w, w * source.y / source.x) : ImVec2(h * source.x / source.y, h);
    const ImVec2 from(q.x + (w - size.x) * 0.5f, q.y + (h - size.y) * 0.5f);
    dl->AddImage(image, from, Add(from, size), uv0, uv1, tint);
}

// What a row works out about one block before handing it to DrawEvent, which draws frame blocks
// and markers alike.
struct EventLook {
    ImVec4 base;
    bool currentTrack = false;
    bool bodyActive = false; // body hovered or active
    bool tail = false;       // tail handle hovered or active
    // The registry's own selection, kept as track, channel and index, matches this event. It is
    // separate from the event's selected flag, and either one brings the highlight outline.
    bool registrySelected = false;
    float handleWidth = 0.0f;
    float liftTarget = 0.0f;
    const Track* dotsOf = nullptr; // a frames row whose track has an events row
};

// Draws one block at its real place and size, which for a very narrow block differ from its hit
// area. It submits no ImGui item; the caller has already done the hit tests and passes the outcome
// in look. Besides drawing, it changes e.lift and may set the mouse cursor.
void DrawEvent(const Frame& f, Event& e, float x, float y, float w, float h, const EventLook& look) {
    ImDrawList* dl = f.drawList;
    ImVec4 colour = look.base;
    // Blocks outside the current track fade to 35 percent of their alpha, but a selected event is
    // opaque on whichever track it lies.
    if (!look.currentTrack)
        colour.w *= 0.35f;
    if (e.selected)
        colour.w = 1.0f;
    if (look.bodyActive)
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);

    // The lift is kept in the event so that it can ease over several frames. It moves only the
    // picture, up and to the left, while the hit areas stay put, so a rising block does not slip
    // away from the pointer.
    e.lift = Glide(e.lift, look.liftTarget, 0.1f);
    const ImVec2 q(x - e.lift, y - e.lift);
    // The shadow is offset from the lifted corner, so the lift is added back in. With a lift of 5
    // and a shadowFactor of 1 the offset is 12, which puts the shadow 7 points from the resting
    // place.
    const float shadow = 2.0f + (1.0f + EditorTheme.shadowFactor) * e.lift;
    const float rounding = EditorTheme.rounding;
    dl->AddRectFilled(ImVec2(q.x + shadow, q.y + shadow), ImVec2(q.x + w + shadow, q.y + h + shadow),
                      IM_COL32(0, 0, 0, 77), rounding);
    dl->AddRectFilled(q, ImVec2(q.x + w, q.y + h), U32(colour), rounding);
    dl->AddRectFilled(ImVec2(q.x, q.y + h - 5.0f), ImVec2(q.x + w, q.y + h), U32(Scaled(colour, 0.8f)));

    const bool highlighted = look.bodyActive || look.tail || e.selected || look.registrySelected;
    dl->AddRect(q, ImVec2(q.x + w, q.y + h), U32(highlighted ? EditorTheme.highlight : EditorTheme.darkOutline),
                rounding, 0, 1.0f);
    DrawThumbnail(dl, e.image, e.size, e.uvMin, e.uvMax, q, w, h, IM_COL32_WHITE);

    // A dot in the top right corner tells that markers fall within the block's time. It takes the
    // colour of the marker at count.first, and from two markers on it also shows their number. The
    // index check guards the access in case the row and its index differ in size.
    if (look.dotsOf != nullptr && w > kDotMinBlockWidth) {
        const KS::EventTimeIndex::Count count = look.dotsOf->eventTimes.CountIn(e.time, e.length);
        const Channel* events = FindChannel(*look.dotsOf, 1);
        if (count.count > 0 && events != nullptr && size_t(count.first) < events->events.size()) {
            const ImVec2 c(q.x + w - 8.0f, q.y + 8.0f);
            dl->AddCircleFilled(ImVec2(c.x + 1.0f, c.y + 1.0f), kDotRadius, U32(CommonTheme.shadow));
            dl->AddCircleFilled(c, kDotRadius, U32(events->events[size_t(count.first)].color));
            dl->AddCircle(c, kDotRadius, U32(EditorTheme.darkOutline), 0, 1.0f);
            if (count.count > 1) {
                char text[16];
                std::snprintf(text, sizeof text, "%d", count.count);
                dl->AddText(nullptr, ImGui::GetFontSize() * 0.7f, ImVec2(c.x - 2.0f, c.y - 4.0f),
                            U32(EditorTheme.text), text);
            }
        }
    }
    if (look.tail) {
        dl->AddRectFilled(ImVec2(q.x + w - look.handleWidth, q.y), ImVec2(q.x + w, q.y + h),
                          U32(EditorTheme.handleHover));
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    }
    if (look.bodyActive || look.tail) {
        char text[48];
        const float size = ImGui::GetFontSize() * 0.85f;
        if (e.length > 5.0f) {
            std::snprintf(text, sizeof text, "%f", double(e.time));
            dl->AddText(nullptr, size, ImVec2(q.x + 3.0f, q.y + 3.0f), U32(EditorTheme.text), text);
        }
        if (e.length > 30.0f) {
            std::snprintf(text, sizeof text, "%f", double(e.length));
            dl->AddText(nullptr, size, ImVec2(q.x + w - 20.0f, q.y), U32(EditorTheme.text), text);
        }
    }
}

// Drag distance in seconds since the press: 0 until the drag threshold passes.
float DragSeconds(const Frame& f) { return ImGui::GetMouseDragDelta(ImGuiMouseButton_Left).x / f.pps; }

// Outside the event area and not being dragged: an event draws and submits
// nothing, so a frame costs the blocks in view, not the whole clip.
bool OutOfView(const Frame& f, float left, float right, float top, float bottom, std::initializer_list<const char*> ids) {
    // The ids are hashed with the current ImGui ID stack, so the caller must have pushed the
    // event's own ID first. A block whose area is active is kept even when it has left the view:
    // ImGui drops an active item that is no longer submitted, and the drag would end halfway.
    if (right >= f.A.x && left <= f.R && bottom >= f.A.y && top <= f.B)
        return false;
    const ImGuiID active = ImGui::GetActiveID();
    if (active == 0)
        return true;
    for (const char* id : ids)
        if (ImGui::GetID(id) == active)
            return false;
    return true;
}

// What an event's hit area did this frame.
struct Hit {
    bool activated = false;
    bool active = false;
    bool hovered = false;
};

// The area is submitted only while the pointer is on the event or one of
// its areas is active: the others could not be hovered or pressed, and
// three items a block for every block in view would cost the most.
bool Reachable(const Frame& f, float left, float right, float top, float bottom, std::initializer_list<const char*> ids) {
    // Follows the same rule as OutOfView: the event's ID must be on the stack, and an active area
    // stays reachable when the pointer runs ahead of the block during a drag.
    if (f.hovered && f.mouse.x >= left && f.mouse.x <= right && f.mouse.y >= top && f.mouse.y <= bottom)
        return true;
    const ImGuiID active = ImGui::GetActiveID();
    if (active == 0)
        return false;
    for (const char* id : ids)
        if (ImGui::GetID(id) == active)
            return true;
    return false;
}

bool PlaceButton(const char* id, const ImVec2& at, const ImVec2& size);

// An unreachable area submits no item and answers false for all three states. The states belong to
// the item submitted last, so they are read directly after PlaceButton.
Hit HitArea(bool reachable, const char* id, const ImVec2& at, const ImVec2& size) {
    Hit hit;
    if (!reachable)
        return hit;
    PlaceButton(id, at, size);
    hit.activated = ImGui::IsItemActivated();
    hit.active = ImGui::IsItemActive();
    hit.hovered = ImGui::IsItemHovered();
    return hit;
}

// Puts an invisible button at a screen position and answers whether it was clicked. Sizes are
// raised to at least 1 point because ImGui asserts on an invisible button with a width or height
// of zero.
bool PlaceButton(const char* id, const ImVec2& at, const ImVec2& size) {
    ImGui::SetCursorScreenPos(at);
    const bool pressed = ImGui::InvisibleButton(id, ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)),
                                                kOverlapButton);
    ImGui::SetItemAllowOverlap();
    return pressed;
}

// Draws a track's frame blocks with their badge and applies resizing on the spot. Moving a block
// only begins here: a press on its body records the dragged frame, and HandleFrameDrop finishes
// the move on release. The caller passes running on from row to row so that event IDs do not
// repeat.
void DrawFramesRow(SeqRegistry& r, Frame& f, int t, Track& track, Channel& row, float y, int& running) {
    const float rh = RowHeight(r, row);
    // The drop track was found at the end of the previous frame, by HandleFrameDrop.
    if (t == r.dropTrack) {
        f.dropRowTop = y;
        f.dropRowHeight = rh;
        f.dropRowSeen = true;
    }
    const bool hasEvents = FindChannel(track, 1) != nullptr;
    for (size_t j = 0; j < row.events.size(); ++j) {
        Event& e = row.events[j];
        const int index = int(j);
        // Counted up for blocks out of view too, so scrolling does not change an event's ID in the
        // middle of a drag.
        ImGui::PushID(running++);
        const float x0 = e.time * f.pps;
        const float w = e.length * f.pps;
        // A block narrower than its handles still gets three hit areas of positive width.
        const float hitWidth = std::max(w, 3.0f);
        // Each handle takes a sixth of the width within the theme's limits; if two handles would
        // leave no body, all three areas get a third. With a handleMinimum of 4, a 6 point block
        // first gets handles of 4, and since 8 is more than 6 they become 2 each.
        float hw = std::clamp(w / 6.0f, EditorTheme.handleMinimum, EditorTheme.handleMaximum);
        if (2.0f * hw >= hitWidth)
            hw = hitWidth / 3.0f;
        const float left = r.timelineOriginX + x0;
        // The span begins a whole hit width early, which also covers the area of a very narrow
        // block that is centred and so starts left of it.
        if (OutOfView(f, left - hitWidth, left + hitWidth, y, y + rh, {"##event_head", "##event_tail", "##event"})) {
            ImGui::PopID();
            continue;
        }
        float liftTarget = 0.0f;

        // The hit areas of a block under 3 points wide are centred on it.
        const float hitLeft = left + 0.5f * std::min(w - hitWidth, 0.0f);
        const bool reachable =
            Reachable(f, hitLeft, hitLeft + hitWidth, y, y + rh, {"##event_head", "##event_tail", "##event"});
        const Hit head = HitArea(reachable, "##event_head", ImVec2(hitLeft, y), ImVec2(hw, rh));
        // A press stores the time and length as they are now, and the drag adds its whole distance
        // to these stored values, so nothing builds up from frame to frame. dragStarted is 1 for
        // either handle, 2 for a body and 3 for a marker.
        if (head.activated) {
            r.dragTime = e.time;
            r.dragLength = e.length;
            r.selectedTrack = t, r.selectedChannel = 0, r.selectedIndex = index;
            r.dragStarted = 1;
        }
        if (head.active && !ImGui::GetIO().KeyAlt) {
            const float delta = DragSeconds(f);
            e.time = r.dragTime + delta;
            e.length = r.dragLength + delta;
            liftTarget = 2.5f;
        }
        const Hit tailHit = HitArea(reachable, "##event_tail", ImVec2(hitLeft + hitWidth - hw, y), ImVec2(hw, rh));
        if (tailHit.activated) {
            r.dragTime = e.time;
            r.dragLength = e.length;
            r.selectedTrack = t, r.selectedChannel = 0, r.selectedIndex = index;
            r.dragStarted = 1;
        }
        const bool tail = tailHit.hovered || tailHit.active;
        // While Alt is held the length keeps its last value, though the handle stays active. On
        // letting go of Alt it jumps to the full drag distance, because that is measured from the
        // press.
        if (tailHit.active && !ImGui::GetIO().KeyAlt) {
            e.length = r.dragLength + DragSeconds(f);
            liftTarget = 2.5f;
        }
        // The body lies between the handles and reaches 0.1 points into the tail, so rounding
        // leaves no gap between the two.
        const Hit bodyHit =
            HitArea(reachable, "##event", ImVec2(hitLeft + hw, y), ImVec2(hitWidth - 2.0f * hw + 0.1f, rh));
        const bool body = bodyHit.hovered || bodyHit.active;
        if (bodyHit.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right))
            r.frameMenuTrack = t, r.frameMenuIndex = index;
        // Any press on a body starts a frame drag, a plain click included. HandleFrameDrop ends it
        // on release and makes no move if the block would land where it already is.
        if (bodyHit.activated) {
            r.dragTime = e.time;
            r.dragLength = e.length;
            r.selectedTrack = t, r.selectedChannel = 0, r.selectedIndex = index;
            r.draggedFrameIndex = index, r.draggedFrameTrack = t;
            r.deselectRequest = true;
            r.dragStarted = 2;
        }
        // Copies what the floating picture needs, because DrawDropFeedback runs after the rows and
        // does not look the event up again. The body stays active during the drag, so the block
        // gets here even when scrolled out of view.
        if (r.draggedFrameTrack == t && r.draggedFrameIndex == index) {
            liftTarget = EditorTheme.lift;
            f.ghost = true;
            f.ghostColour = e.color;
            f.ghostImage = e.image;
            f.ghostSource = e.size;
            f.ghostUV0 = e.uvMin, f.ghostUV1 = e.uvMax;
            f.ghostSize = ImVec2(std::max(w, 1.0f), rh);
        }
        EventLook look;
        look.base = EditorTheme.frame;
        look.currentTrack = t == r.currentTrack;
        look.bodyActive = body;
        look.tail = tail;
        look.registrySelected = r.selectedTrack == t && r.selectedChannel == 0 && r.selectedIndex == index;
        look.handleWidth = hw;
        look.liftTarget = liftTarget;
        look.dotsOf = hasEvents ? &track : nullptr;
        DrawEvent(f, e, left, y, std::max(w, 1.0f), rh, look);
        ImGui::PopID();
    }
    if (!track.badge.empty()) {
        const float s = std::max(r.zoom.y, 1.0f);
        // The badge is a square as high as a frames row and stands 8 points behind the summed
        // length of the blocks that are not removed. At 100 points per second and 6 seconds of
        // blocks, it starts 608 points from the timeline's origin.
        const ImVec2 at(r.timelineOriginX + f.pps * LiveLength(row, row.events.size()) + kBadgeGap, y);
        ImGui::PushID(t);
        const bool clicked = PlaceButton("##track_badge", at, ImVec2(s, s));
        const bool hovered = ImGui::IsItemHovered();
        ImGui::PopID();
        if (hovered)
            ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        if (clicked)
            r.badgeClick = t;
        const ImGuiStyle& style = ImGui::GetStyle();
        const ImVec2 end(at.x + s, at.y + s);
        f.drawList->AddRectFilled(at, end, ImGui::GetColorU32(hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button),
                                  style.FrameRounding);
        f.drawList->AddRect(at, end, ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding, 0, 1.0f);
        const ImVec2 text = ImGui::CalcTextSize(track.badge.c_str());
        f.drawList->AddText(ImVec2(at.x + (s - text.x) * 0.5f, at.y + (s - text.y) * 0.5f),
                            ImGui::GetColorU32(ImGuiCol_Text), track.badge.c_str());
    }
}

// Draws a track's markers over a background as wide as the event area. Markers have a fixed width
// and can only be moved, so each has a single hit area and its length plays no part in the drawing
// position.
void DrawEventsRow(SeqRegistry& r, Frame& f, int t, Track& track, Channel& row, float y, int& running) {
    const float rh = RowHeight(r, row);
    f.drawList->AddRectFilled(ImVec2(f.A.x, y), ImVec2(f.R, y + rh), U32(EditorTheme.background));
    f.drawList->AddRectFilled(ImVec2(f.A.x, y), ImVec2(f.R, y + rh), U32(track.color, 0.1f));
    f.drawList->AddRect(ImVec2(f.A.x, y), ImVec2(f.R, y + rh), U32(EditorTheme.midLine), 0.0f, 0, 1.0f);
    ImGui::PushID(t);
    // Submitted before the markers, so that a marker lying over the row can take the press from
    // it.
    PlaceButton("##event_row", ImVec2(f.A.x, y), ImVec2(f.S.x - f.Lw, rh));
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        r.addEventRequest = true;
        r.addEventTrack = t;
        // Turns the pointer back into a time: 300 points right of the origin at 100 points per
        // second is 3 seconds. Left of the origin the time becomes 0.
        r.addEventTime = std::max((f.mouse.x - r.timelineOriginX) / f.pps, 0.0f);
    } else if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
        r.deselectRequest = true;
    }
    ImGui::PopID();
    for (size_t k = 0; k < row.events.size(); ++k) {
        Event& e = row.events[k];
        const int index = int(k);
        ImGui::PushID(running++);
        // Centres the marker on its time, half its width to either side.
        const float left = r.timelineOriginX + e.time * f.pps - kMarkerWidth * 0.5f;
        if (OutOfView(f, left, left + kMarkerWidth, y, y + rh, {"##event"})) {
            ImGui::PopID();
            continue;
        }
        const bool reachable = Reachable(f, left, left + kMarkerWidth, y, y + rh, {"##event"});
        const Hit hit = HitArea(reachable, "##event", ImVec2(left, y), ImVec2(kMarkerWidth, rh));
        const bool body = hit.hovered || hit.active;
        float liftTarget = 0.0f;
        if (hit.activated) {
            r.dragTime = e.time;
            r.selectedTrack = t, r.selectedChannel = 1, r.selectedIndex = index;
            r.clickedMarkerTrack = t, r.clickedMarkerIndex = index;
            r.dragStarted = 3;
        }
        if (hit.active && !ImGui::GetIO().KeyAlt) {
            const float time = r.dragTime + DragSeconds(f);
            // The index is marked dirty only when the time really changes. This track's index was
            // already refreshed before its rows were drawn, so the dots on the frame blocks follow
            // in the next frame.
            if (time != e.time)
                track.eventTimesDirty = true;
            e.time = time;
            liftTarget = EditorTheme.lift;
        }
        // Gives the screen box of the selected marker. EventEditor clears propertiesVisible at the
        // start of each frame, and a marker out of view does not get here, so the flag goes off
        // when the marker is scrolled away. With several selected, the last one drawn wins.
        if (e.selected) {
            r.propertiesVisible = true;
            r.markerMin = ImVec2(left, y);
            r.markerMax = ImVec2(left + kMarkerWidth, y + rh);
        }
        EventLook look;
        look.base = e.color;
        look.currentTrack = t == r.currentTrack;
        look.bodyActive = body;
        look.registrySelected = r.selectedTrack == t && r.selectedChannel == 1 && r.selectedIndex == index;
        look.liftTarget = liftTarget;
        DrawEvent(f, e, left, y, kMarkerWidth, rh, look);
        ImGui::PopID();
    }
}

// Stacks the rows downwards from the panned top, with frames above events in each track and a gap
// of 2 points after it. DrawLister repeats this walk, so a change to heights, gaps or order must
// be made in both.
void DrawTracks(SeqRegistry& r, Frame& f) {
    float y = f.A.y + r.pan.y;
    int running = 0;
    for (size_t i = 0; i < r.tracks.size(); ++i) {
        const int t = int(i);
        Track& track = r.tracks[i];
        // Must come before the rows, since the frame blocks count their markers through this
        // index.
        RebuildEventTimes(track);
        const float top = y;
        if (t == r.currentTrack) {
            // The band is as high as both rows with their spacing, even if the track has only one
            // of them.
            const float band = std::max(r.zoom.y, 1.0f) + std::max(0.5f * r.zoom.y, 1.0f) + 2.0f * EditorTheme.spacing;
            f.drawList->AddRectFilled(ImVec2(f.A.x, y), ImVec2(f.R, y + band), U32(EditorTheme.currentTrack));
        }
        // The index is pushed along with the label, so tracks that share a name still have
        // separate IDs.
        ImGui::PushID(track.label.c_str());
        ImGui::PushID(t);
        for (uint8_t key = 0; key < 2; ++key) {
            Channel* channel = FindChannel(track, key);
            if (channel == nullptr)
                continue;
            if (channel->kind == kEventsRow)
                DrawEventsRow(r, f, t, track, *channel, y, running);
            else
                DrawFramesRow(r, f, t, track, *channel, y, running);
            y += RowHeight(r, *channel) + EditorTheme.spacing;
        }
        ImGui::PopID();
        ImGui::PopID();
        y += 2.0f;
        // Goes by height alone and includes the gaps, so the tracks join without holes;
        // HandleFrameDrop checks the horizontal position itself.
        if (f.mouse.y >= top && f.mouse.y < y)
            r.hoveredTrack = t;
        if (i + 1 < r.tracks.size())
            f.drawList->AddLine(ImVec2(f.A.x, y - 1.0f), ImVec2(f.R, y - 1.0f), U32(EditorTheme.midLine), 1.0f);
    }
    f.contentBottom = y;
}

void DrawDropFeedback(SeqRegistry& r, const Frame& f) {
    if (r.draggedFrameIndex < 0)
        return;
    // The drop place dates from the previous frame, so it is checked against the tracks as they
    // are now.
    if (r.dropIndex >= 0 && r.dropTrack >= 0 && size_t(r.dropTrack) < r.tracks.size() && f.dropRowSeen) {
        if (const Channel* row = FindChannel(r.tracks[size_t(r.dropTrack)], 0)) {
            float sum = 0.0f;
            for (size_t i = 0; i < size_t(r.dropIndex) && i < row->events.size(); ++i)
                sum += row->events[i].length;
            // The bar stands where the block would be inserted: with lengths of 2 and 4 seconds,
            // drop index 1 puts it at 2 seconds and index 2 at 6.
            const float x = r.timelineOriginX + f.pps * sum;
            f.drawList->AddRectFilled(ImVec2(x - 1.5f, f.dropRowTop - 4.0f),
                                      ImVec2(x + 1.5f, f.dropRowTop + f.dropRowHeight + 4.0f), U32(EditorTheme.accent));
        }
    }
    if (f.ghost) {
        // The foreground list lies above all windows and is not clipped to this one, so the
        // dragged picture stays whole beyond the editor's edge.
        ImDrawList* fg = ImGui::GetForegroundDrawList();
        const ImVec2 from(f.mouse.x - f.ghostSize.x * 0.5f, f.mouse.y - f.ghostSize.y * 0.5f);
        const ImVec2 to = Add(from, f.ghostSize);
        fg->AddRectFilled(from, to, U32(f.ghostColour, 0.55f), EditorTheme.rounding);
        DrawThumbnail(fg, f.ghostImage, f.ghostSource, f.ghostUV0, f.ghostUV1, from, f.ghostSize.x, f.ghostSize.y,
                      IM_COL32(255, 255, 255, 140));
        fg->AddRect(from, to, U32(EditorTheme.accent), EditorTheme.rounding, 0, 1.0f);
    }
}

// Drawn after the tracks so that it covers blocks panned up under it. It takes the same ruler and
// ticks as DrawGrid, which keeps labels and grid lines in step.
void DrawHeader(const SeqRegistry& r, const Frame& f, const KS::SequencerGeometry::Ruler& ruler,
                const KS::SequencerGeometry::Ticks& ticks) {
    ImDrawList* dl = f.drawList;
    const float right = f.A.x + f.S.x;
    if (CommonTheme.drawShadows) {
        dl->AddRectFilled(ImVec2(f.A.x, f.W.y), ImVec2(right, f.W.y + f.Hh + 3.0f), IM_COL32(0, 0, 0, 25));
        dl->AddRectFilled(ImVec2(f.A.x, f.W.y), ImVec2(right, f.W.y + f.Hh + 2.0f), IM_COL32(0, 0, 0, 51));
    }
    dl->AddRectFilled(ImVec2(f.A.x, f.W.y), ImVec2(right, f.W.y + f.Hh), U32(TimelineTheme.background));
    dl->AddLine(ImVec2(f.A.x, f.W.y + f.Hh), ImVec2(right, f.W.y + f.Hh), U32(CommonTheme.line),
                CommonTheme.borderThickness);
    const float spacing = float(ruler.step) * f.pps;
    for (int n = 0; n < ticks.count; ++n) {
        // The position and the label both come from the tick's index, not from a running sum, so
        // errors do not add up along the ruler. With a step of 0.5, index 3 reads "1.5".
        const double i = ticks.first + n;
        const float x = f.A.x + r.pan.x + float(i) * spacing;
        dl->AddLine(ImVec2(x, f.W.y), ImVec2(x, f.W.y + f.Hh - 1.0f), U32(TimelineTheme.majorTick));
        char label[32];
        std::snprintf(label, sizeof label, "%.*f", ruler.decimals, i * ruler.step);
        dl->AddText(nullptr, ImGui::GetFontSize() * 0.85f, ImVec2(x + 5.0f, f.W.y), U32(TimelineTheme.text), label);
        // Four lighter lines cut the space to the next labelled tick into five equal parts.
        for (int k = 1; k < 5; ++k) {
            const float minor = x + float(k) * spacing / 5.0f;
            dl->AddLine(ImVec2(minor, f.W.y + f.Hh * 0.5f), ImVec2(minor, f.W.y + f.Hh - 1.0f),
                        U32(TimelineTheme.minorTick));
        }
    }
}

// Fills the background of the whole event area, so it has to run before anything else is drawn
// there.
void DrawGrid(const SeqRegistry& r, const Frame& f, const KS::SequencerGeometry::Ruler& ruler,
              const KS::SequencerGeometry::Ticks& ticks) {
    ImDrawList* dl = f.drawList;
    dl->AddRectFilled(f.A, Add(f.W, f.S), U32(EditorTheme.background));
    const float spacing = float(ruler.step) * f.pps;
    for (int n = 0; n < ticks.count; ++n) {
        const float x = f.A.x + r.pan.x + float(ticks.first + n) * spacing;
        dl->AddLine(ImVec2(x, f.A.y), ImVec2(x, f.A.y + f.S.y), U32(EditorTheme.grid), 1.0f);
        for (int k = 1; k < 5; ++k) {
            const float minor = x + float(k) * spacing / 5.0f;
            dl->AddLine(ImVec2(minor, f.A.y), ImVec2(minor, f.A.y + f.S.y), U32(EditorTheme.midLine), 1.0f);
        }
    }
}

void DrawPlayhead(const SeqRegistry& r, const Frame& f, bool hovered) {
    ImDrawList* dl = f.drawList;
    const float p = f.A.x + r.pan.x + r.currentTime * f.pps;
    const float y = f.A.y;
    dl->AddLine(ImVec2(p, y), ImVec2(p, f.B), U32(EditorTheme.playhead), 2.0f);
    // A five-cornered shape whose tip touches the top of the event area and whose body stands in
    // the header. The offsets serve the two shadow copies drawn beneath it.
    auto head = [&](float dx, float dy) {
        return std::array<ImVec2, 5>{ImVec2(p + dx, y + dy), ImVec2(p + 10.0f + dx, y - 10.0f + dy),
                                     ImVec2(p + 10.0f + dx, y - 20.0f + dy), ImVec2(p - 10.0f + dx, y - 20.0f + dy),
                                     ImVec2(p - 10.0f + dx, y - 10.0f + dy)};
    };
    for (float offset : {1.0f, 3.0f}) {
        auto shadow = head(offset, offset);
        dl->AddConvexPolyFilled(shadow.data(), 5, U32(CommonTheme.shadow));
    }
    auto shape = head(0.0f, 0.0f);
    const ImVec4 colour =
        hovered || r.draggingPlayhead ? Scaled(TimelineTheme.playheadHead, 1.2f) : TimelineTheme.playheadHead;
    dl->AddConvexPolyFilled(shape.data(), 5, U32(colour));
    dl->AddPolyline(shape.data(), 5, U32(Scaled(TimelineTheme.playheadHead, 1.25f)), ImDrawFlags_Closed, 1.0f);
    for (float dx : {-2.0f, 2.0f})
        dl->AddLine(ImVec2(p + dx, y - 6.0f), ImVec2(p + dx, y - 16.0f), U32(EditorTheme.grip));
}

// Draws the track names with their click and rename handling, at the same heights as DrawTracks.
// It runs after the event area is drawn, so its background covers whatever reached past the left
// edge.
void DrawLister(SeqRegistry& r, const Frame& f) {
    ImDrawList* dl = f.drawList;
    if (CommonTheme.drawShadows) {
        dl->AddRectFilled(ImVec2(f.W.x, f.A.y), ImVec2(f.W.x + f.Lw + 3.0f, f.A.y + f.S.y), IM_COL32(0, 0, 0, 25));
        dl->AddRectFilled(ImVec2(f.W.x, f.A.y), ImVec2(f.W.x + f.Lw + 2.0f, f.A.y + f.S.y), IM_COL32(0, 0, 0, 51));
    }
    dl->AddRectFilled(ImVec2(f.W.x, f.A.y), ImVec2(f.W.x + f.Lw, f.A.y + f.S.y), ImGui::GetColorU32(ImGuiCol_TitleBg));
    dl->AddLine(ImVec2(f.W.x + f.Lw, f.A.y), ImVec2(f.W.x + f.Lw, f.A.y + f.S.y), U32(CommonTheme.line));
    float y = f.A.y + r.pan.y;
    for (size_t i = 0; i < r.tracks.size(); ++i) {
        const int t = int(i);
        Track& track = r.tracks[i];
        for (uint8_t key = 0; key < 2; ++key) {
            const Channel* channel = FindChannel(track, key);
            if (channel == nullptr)
                continue;
            const float rh = RowHeight(r, *channel);
            const bool frames = channel->kind == kFramesRow;
            // Even numbers go to frames rows and odd ones to events rows, so the IDs of two rows
            // cannot meet.
            ImGui::PushID(2 * t + (frames ? 0 : 1));
            if (frames && r.renameTrack == t) {
                ImGui::SetCursorScreenPos(ImVec2(f.W.x, y + 2.0f));
                ImGui::SetNextItemWidth(f.Lw - 4.0f);
                // Asks for focus only while no item is active: the field gets the keyboard when it
                // appears, and typing is not disturbed by a new request in each frame.
                if (!ImGui::IsAnyItemActive())
                    ImGui::SetKeyboardFocusHere();
                const bool entered = ImGui::InputText("##track_rename", r.renameBuffer, sizeof r.renameBuffer,
                                                      ImGuiInputTextFlags_EnterReturnsTrue);
                // Enter and losing focus both finish the rename. The label itself is not changed
                // here; renameCommit names the track and the new text stays in renameBuffer.
                if (entered || ImGui::IsItemDeactivated()) {
                    r.renameCommit = t;
                    r.renameTrack = -1;
                }
            } else {
                const float scale = frames ? 1.0f : 0.85f;
                const char* text = frames ? track.label.c_str() : channel->label.c_str();
                const ImVec2 size = ImGui::CalcTextSize(text);
                const ImVec2 at(f.W.x + f.Lw - size.x * scale - 7.0f, y + rh * 0.5f - 0.5f * size.y * scale);
                const ImU32 colour = frames && t == r.currentTrack ? ImGui::GetColorU32(ImGuiCol_Text)
                                                                   : U32(ListerTheme.text);
                dl->AddText(nullptr, ImGui::GetFontSize() * scale, at, colour, text);
            }
            if (frames && r.renameTrack != t) {
                const bool clicked = PlaceButton("##track_label", ImVec2(f.W.x, y), ImVec2(f.Lw, rh));
                const bool hovered = ImGui::IsItemHovered();
                if (hovered)
                    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
                if (clicked)
                    r.clickedTrack = t;
                // The field replaces the label from the next frame on. A name longer than the
                // buffer is cut to fit and still ends in a zero.
                if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
                    r.renameTrack = t;
                    std::snprintf(r.renameBuffer, sizeof r.renameBuffer, "%s", track.label.c_str());
                }
            }
            ImGui::PopID();
            y += rh + EditorTheme.spacing;
        }
        y += 2.0f;
    }
    // The corner above the names is filled last, to cover names that were panned up into the
    // header's height.
    dl->AddRectFilled(f.W, ImVec2(f.W.x + f.Lw + 1.0f, f.W.y + f.Hh), U32(ListerTheme.background));
    dl->AddLine(ImVec2(f.W.x + f.Lw, f.W.y), ImVec2(f.W.x + f.Lw, f.W.y + f.Hh), U32(CommonTheme.line));
    dl->AddLine(ImVec2(f.W.x, f.W.y + f.Hh), ImVec2(f.W.x + f.Lw + 1.0f, f.W.y + f.Hh), U32(CommonTheme.line));
}

// Runs after the rows have submitted their items, so a press on a block already counts as active
// here and neither deselects nor pans. Zoom and pan change only as targets, which EventEditor
// eases towards in later frames.
void HandleInput(SeqRegistry& r, const Frame& f, bool playheadHovered) {
    const ImGuiIO& io = ImGui::GetIO();
    const bool anyActive = ImGui::IsAnyItemActive();
    const bool inTimeline = f.hovered && f.mouse.x >= f.A.x && f.mouse.x < f.R && f.mouse.y >= f.W.y && f.mouse.y < f.B;
    const bool overLister = f.hovered && f.mouse.x < f.A.x && f.mouse.y >= f.A.y;
    const bool overHeader = f.hovered && f.mouse.x >= f.A.x && f.mouse.y >= f.W.y && f.mouse.y < f.W.y + f.Hh;
    if (inTimeline && !anyActive && ImGui::IsMouseClicked(ImGuiMouseButton_Left))
        r.deselectRequest = true;
    if ((inTimeline || overLister) && !anyActive) {
        // The order of the cases decides what the wheel does: with the middle button held it pans,
        // over the lister it sets the row height, over the header it zooms in time, and elsewhere
        // it scrolls. The header is part of the timeline area, so its case has to come before
        // plain scrolling.
        if (ImGui::IsMouseDown(ImGuiMouseButton_Middle)) {
            r.targetPan.x += io.MouseWheelH * kWheelPan + io.MouseDelta.x;
            r.targetPan.y += io.MouseWheel * kWheelPan + io.MouseDelta.y;
        } else if (overLister && io.MouseWheel != 0.0f) {
            ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
            r.targetZoom.y = std::max(r.targetZoom.y + io.MouseWheel * kListerWheelZoom, kMinRowZoom);
        } else if (overHeader && io.MouseWheel != 0.0f) {
            const float minZoom = KS::SequencerGeometry::MinZoom(f.S.x - f.Lw, r.rangeEnd);
            KS::SequencerGeometry::WheelZoom(io.MouseWheel, f.mouse.x - f.A.x, minZoom, r.targetZoom.x, r.targetPan.x);
        } else if (io.MouseWheel != 0.0f) {
            r.targetPan.y += io.MouseWheel * kWheelPan;
        } else if (io.MouseWheelH != 0.0f) {
            r.targetPan.x += io.MouseWheelH * kWheelPan;
        }
    }
    // The reverse of the drawing formula: with the area at 200, a pan of -100 and 100 points per
    // second, a pointer at 400 is at 3 seconds.
    const float timeAtMouse = (f.mouse.x - f.A.x - r.pan.x) / f.pps;
    if (playheadHovered && !anyActive) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
            r.draggingPlayhead = true;
            // Keeps the playhead from jumping to the pointer when grabbed off centre. Grabbed at
            // 4.05 with the playhead at 4.0, the offset is -0.05, and a pointer at 6.05 then gives
            // 6.0.
            r.playheadGrabOffset = r.currentTime - timeAtMouse;
        }
    }
    // Needs no hover, so the drag goes on outside the window. The upper limit is raised to at
    // least rangeStart because std::clamp is undefined when its limits are reversed.
    if (r.draggingPlayhead && ImGui::IsMouseDown(ImGuiMouseButton_Left))
        r.currentTime = std::clamp(timeAtMouse + r.playheadGrabOffset, r.rangeStart, std::max(r.rangeStart, r.rangeEnd));
    // A press in the header away from the playhead brings the playhead to the pointer and lets it
    // follow from there.
    if (overHeader && !playheadHovered && !anyActive) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !r.draggingPlayhead)
            r.scrubbing = true;
    }
    if (r.scrubbing && ImGui::IsMouseDown(ImGuiMouseButton_Left))
        r.currentTime = std::clamp(timeAtMouse, r.rangeStart, std::max(r.rangeStart, r.rangeEnd));
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left))
        r.scrubbing = r.draggingPlayhead = false;
}

// Works out where the dragged block would land, for the feedback drawn in the next frame, and
// completes the move once the button is up. It needs hoveredTrack, so it must run after
// DrawTracks.
void HandleFrameDrop(SeqRegistry& r, const Frame& f) {
    if (r.draggedFrameIndex < 0 || r.draggedFrameTrack < 0 || size_t(r.draggedFrameTrack) >= r.tracks.size())
        return;
    const int target = r.hoveredTrack >= 0 ? r.hoveredTrack : r.draggedFrameTrack;
    Channel* row = FindChannel(r.tracks[size_t(target)], 0);
    if (row == nullptr)
        return;
    if (r.hoveredTrack >= 0 && f.mouse.x >= f.A.x && f.mouse.x < f.R && f.mouse.y >= f.A.y && f.mouse.y < f.B) {
        const float t = (f.mouse.x - f.A.x - r.pan.x) / f.pps;
        float s = 0.0f;
        int k = 0;
        // A block is passed once the pointer is beyond its middle. With lengths of 2 and 4
        // seconds, a pointer at 3 is past the first middle at 1 but not the second at 4, so the
        // index is 1. Removed blocks take up no time here, yet k remains an index into the whole
        // row.
        for (size_t i = 0; i < row->events.size(); ++i) {
            const Event& e = row->events[i];
            if (e.removed)
                continue;
            if (t >= s + e.length * 0.5f)
                k = int(i) + 1;
            s += e.length;
        }
        r.dropIndex = std::min(k, int(row->events.size()));
        r.dropTrack = target;
    } else {
        // Outside the event area there is no drop place, so letting go there cancels the move.
        r.dropIndex = r.dropTrack = -1;
    }
    if (ImGui::IsMouseDown(ImGuiMouseButton_Left))
        return;
    Channel* own = FindChannel(r.tracks[size_t(r.draggedFrameTrack)], 0);
    const int from = r.draggedFrameIndex;
    if (r.dropIndex != -1 && own != nullptr && size_t(from) < own->events.size()) {
        if (target == r.draggedFrameTrack) {
            // Taking the block out first shifts the later ones down by one: from index 1 to drop
            // place 3, it ends up at index 2. Dropping it just before or just after itself gives
            // its old index and changes nothing.
            const int to = r.dropIndex > from ? r.dropIndex - 1 : r.dropIndex;
            if (to != from && to >= 0 && size_t(to) < own->events.size()) {
                // Copied before the erase, which would leave a reference into the row pointing at
                // another event.
                Event moved = own->events[size_t(from)];
                own->events.erase(own->events.begin() + from);
                own->events.insert(own->events.begin() + to, moved);
                // Lays the blocks end to end again from time 0 and renumbers them in their new
                // order.
                float time = 0.0f;
                for (size_t i = 0; i < own->events.size(); ++i) {
                    own->events[i].time = time;
                    own->events[i].index = int(i);
                    time += own->events[i].length;
                }
                // Within one track the row has already been reordered here, and these fields
                // report the finished move with its final index.
                r.pendingMoveFromTrack = r.pendingMoveToTrack = r.draggedFrameTrack;
                r.pendingMoveFromIndex = from;
                r.pendingMoveToIndex = to;
                r.selectedTrack = r.draggedFrameTrack, r.selectedChannel = 0, r.selectedIndex = to;
            }
        } else {
            // A move to another track is only recorded; neither row changes here. The target index
            // is the place to insert at, with no correction needed, since the block leaves a
            // different row.
            r.pendingMoveFromTrack = r.draggedFrameTrack;
            r.pendingMoveFromIndex = from;
            r.pendingMoveToIndex = r.dropIndex;
            r.pendingMoveToTrack = target;
        }
    }
    // Ends the drag whether or not a move came of it, so the next press starts afresh.
    r.draggedFrameIndex = r.draggedFrameTrack = r.dropIndex = r.dropTrack = -1;
}

// Runs after the input handlers so that this frame's changes are limited before EventEditor eases
// towards them. The zoom comes first, because the content's width and with it the pan limits
// depend on it.
void ClampView(SeqRegistry& r, const Frame& f) {
    const float minZoom = KS::SequencerGeometry::MinZoom(f.S.x - f.Lw, r.rangeEnd);
    r.targetZoom.x = std::clamp(r.targetZoom.x, minZoom, KS::SequencerGeometry::kMaxZoom);
    const float contentWidth = r.rangeEnd * r.targetZoom.x;
    // The pan is part of both terms and cancels out, which leaves the height of the tracks alone.
    const float contentHeight = f.contentBottom - (f.A.y + r.pan.y);
    const float visibleWidth = std::max(f.S.x - f.Lw, 1.0f);
    const float visibleHeight = std::max(f.S.y - f.Hh, 1.0f);
    r.targetPan.x = KS::SequencerGeometry::ClampPan(r.targetPan.x, visibleWidth, std::max(contentWidth, 1.0f));
    r.targetPan.y = KS::SequencerGeometry::ClampPan(r.targetPan.y, visibleHeight, contentHeight);
}

void DrawScrollbar(SeqRegistry& r, const Frame& f) {
    const float visible = std::max(f.S.x - f.Lw, 1.0f);
    const float content = std::max(r.rangeEnd * f.pps, 1.0f);
    // Content that fits the view needs no bar, and from here on content is larger than visible.
    if (!(content > visible))
        return;
    ImDrawList* dl = f.drawList;
    dl->AddRectFilled(ImVec2(f.A.x, f.B - kScrollbarHeight), ImVec2(f.A.x + visible, f.B), U32(CommonTheme.shadow), 5.0f);
    // The thumb takes the visible share of the bar. With 400 of 1000 points visible it is 160
    // wide, and a pan of -300 out of a room of 600 puts it halfway, 120 points along.
    const float thumb = std::max(std::min(visible / content, 1.0f) * visible, kMinThumbWidth);
    const float room = std::max(content - visible, 1.0f);
    const float x = f.A.x + std::clamp(-r.pan.x / room, 0.0f, 1.0f) * (visible - thumb);
    PlaceButton("##hscroll", ImVec2(x, f.B - kScrollbarHeight), ImVec2(thumb, kScrollbarHeight));
    const bool live = ImGui::IsItemHovered() || ImGui::IsItemActive();
    const float dx = ImGui::GetIO().MouseDelta.x;
    // The reverse of the placing above: 24 points of drag over the 240 free points move the
    // content by 60. This comes after ClampView, which limits the new target in the next frame.
    if (ImGui::IsItemActive() && dx != 0.0f)
        r.targetPan.x -= dx / std::max(visible - thumb, 1.0f) * room;
    dl->AddRectFilled(ImVec2(x, f.B - kScrollbarHeight), ImVec2(x + thumb, f.B),
                      U32(live ? EditorTheme.highlight : EditorTheme.midLine), 5.0f);
}

} // namespace

CommonThemeRecord CommonTheme = MakeCommonTheme();
ListerThemeRecord ListerTheme = MakeListerTheme();
TimelineThemeRecord TimelineTheme = MakeTimelineTheme();
EditorThemeRecord EditorTheme = MakeEditorTheme();

// Call it between ImGui's Begin and End of the window it should fill, since position, size, draw
// list and hover all come from the current window.
void EventEditor(SeqRegistry& r) {
    Frame f;
    f.drawList = ImGui::GetWindowDrawList();
    f.W = ImGui::GetWindowPos();
    f.S = ImGui::GetWindowSize();
    f.Lw = ListerTheme.width;
    f.Hh = TimelineTheme.height;
    f.A = ImVec2(f.W.x + f.Lw, f.W.y + f.Hh);
    f.R = f.W.x + f.S.x;
    f.B = f.W.y + f.S.y;
    f.mouse = ImGui::GetIO().MousePos;
    f.hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows);

    // Eased before anything is measured, so that the ruler, rows, playhead and hit tests of this
    // frame all work with the same zoom and pan.
    r.zoom.x = Glide(r.zoom.x, r.targetZoom.x, 0.1f);
    r.zoom.y = Glide(r.zoom.y, r.targetZoom.y, 0.1f);
    r.pan.x = Glide(r.pan.x, r.targetPan.x, 1.0f);
    r.pan.y = Glide(r.pan.y, r.targetPan.y, 1.0f);
    // The lower limit keeps the divisions by pps valid before the zoom has reached a usable value.
    f.pps = std::max(r.zoom.x, 2.0f);
    r.timelineOriginX = f.A.x + r.pan.x;
    r.pixelsPerSecond = f.pps;
    // These answers hold for one frame and are cleared before the rows can set them.
    // deselectRequest, addEventRequest and renameCommit are not cleared here and stay set until
    // other code resets them.
    r.clickedTrack = r.hoveredTrack = r.badgeClick = -1;
    r.propertiesVisible = false;

    const KS::SequencerGeometry::Ruler ruler = KS::SequencerGeometry::RulerFor(f.pps);
    const KS::SequencerGeometry::Ticks ticks = KS::SequencerGeometry::VisibleTicks(ruler, f.pps, r.pan.x, f.S.x - f.Lw);
    // The same position as in DrawPlayhead. The playhead can be grabbed along its whole line, but
    // HandleInput lets a block pressed beneath it go first.
    const float p = f.A.x + r.pan.x + r.currentTime * f.pps;
    const bool playheadHovered = f.hovered && f.mouse.x >= p - kPlayheadReach && f.mouse.x <= p + kPlayheadReach &&
                                 f.mouse.y >= f.A.y - 20.0f && f.mouse.y <= f.B;

    // The order of drawing is the order of layers, from the grid at the back to the lister in
    // front, and the input steps follow because they use what the drawing found, such as
    // hoveredTrack and contentBottom.
    DrawGrid(r, f, ruler, ticks);
    DrawTracks(r, f);
    DrawDropFeedback(r, f);
    DrawHeader(r, f, ruler, ticks);
    // Shades the time before rangeStart and after rangeEnd, over the blocks but below the header.
    f.drawList->AddRectFilled(f.A, ImVec2(f.A.x + r.pan.x + r.rangeStart * f.pps, f.A.y + f.S.y), IM_COL32(0, 0, 0, 77));
    f.drawList->AddRectFilled(ImVec2(std::max(f.A.x + r.pan.x + r.rangeEnd * f.pps, f.A.x), f.A.y),
                              ImVec2(f.A.x + f.S.x, f.A.y + f.S.y), IM_COL32(0, 0, 0, 77));
    DrawPlayhead(r, f, playheadHovered);
    DrawLister(r, f);
    HandleInput(r, f, playheadHovered);
    HandleFrameDrop(r, f);
    ClampView(r, f);
    DrawScrollbar(r, f);
}

// Answers null when the track has no such row. It uses find because indexing the map would add an
// empty row.
const Channel* FindChannel(const Track& track, uint8_t key) {
    const auto found = track.channels.find(key);
    return found == track.channels.end() ? nullptr : &found->second;
}
Channel* FindChannel(Track& track, uint8_t key) {
    const auto found = track.channels.find(key);
    return found == track.channels.end() ? nullptr : &found->second;
}

// Keeps an existing row under the same key and returns it unchanged, so the given channel is then
// ignored. The index of marker times is marked dirty either way.
Channel& PushChannel(Track& track, uint8_t key, const Channel& channel) {
    track.eventTimesDirty = true;
    return track.channels.try_emplace(key, channel).first->second;
}

// Follows the registry's selection, not the events' selected flags, and answers null when any part
// of it no longer fits the tracks. The pointer leads into the row's vector, so it must not be kept
// across a change to that row.
Event* GetSelectedEvent(SeqRegistry& r) {
    if (r.selectedTrack < 0 || size_t(r.selectedTrack) >= r.tracks.size() || r.selectedIndex < 0)
        return nullptr;
    Channel* channel = FindChannel(r.tracks[size_t(r.selectedTrack)], r.selectedChannel);
    if (channel == nullptr || size_t(r.selectedIndex) >= channel->events.size())
        return nullptr;
    return &channel->events[size_t(r.selectedIndex)];
}

} // namespace Sequentity
