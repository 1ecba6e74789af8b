#pragma once

#include "panes/EventTimeIndex.h"

#include <imgui.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// An immediate-mode timeline: tracks of up to two rows (a frames row of
// blocks with lengths, an events row of point markers), a time ruler, a
// lister of names and a playhead, zoomed and panned. All state lives in a
// SeqRegistry the caller owns; the widget edits the events it draws (times,
// lengths, order within a row) and reports everything else in the
// registry's "out" fields, which the caller reads and resets. Times are
// seconds, positions and sizes points. Main thread, inside a window.
namespace Sequentity {

struct Event {
    float time = 0.0f;
    float length = 0.0f; // a frames row's block width; may be edited below 0, the caller floors it
    ImVec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    ImTextureID image = nullptr;
    ImVec2 rectMin{0.0f, 0.0f}; // the caller's: sheet pixels of the thumbnail's source
    ImVec2 size{0.0f, 0.0f};    // pixel size of the thumbnail's source, for its aspect
    ImVec2 uvMin{0.0f, 0.0f};
    ImVec2 uvMax{0.0f, 0.0f};
    uint8_t kind = 0; // the caller's tag; the widget does not read it
    int index = -1;   // the caller's; a reorder rewrites it to the new position
    bool removed = false; // set by the caller: left out of sums and drops until it erases the event
    bool selected = false;
    float lift = 0.0f; // glides toward the upper left while dragged
};

enum ChannelKind : uint8_t { kFramesRow = 0, kEventsRow = 1 };

struct Channel {
    std::string label = "Untitled channel";
    ImVec4 color{0.5f, 1.0f, 0.5f, 1.0f};
    uint8_t kind = kFramesRow;
    std::vector<Event> events;
};

struct Track {
    std::string label = "Untitled track";
    std::string badge; // empty: no badge
    ImVec4 color{0.5f, 0.5f, 1.0f, 1.0f};
    std::unordered_map<uint8_t, Channel> channels; // keys 0 and 1 are drawn, in that order
    // The events row's times, sorted for the blocks' event-count dots; rebuilt
    // when dirty (a new track, a marker moved), not once per block.
    KS::EventTimeIndex eventTimes;
    bool eventTimesDirty = true;
};

struct SeqRegistry {
    std::vector<Track> tracks;
    float currentTime = 0.0f;
    float rangeStart = 0.0f;
    float rangeEnd = 10.0f;
    bool scrubbing = false;
    bool draggingPlayhead = false;
    float playheadGrabOffset = 0.0f;
    int clickedTrack = -1; // out: a track label was clicked this frame
    int hoveredTrack = -1; // out: the track whose rows hold the mouse's y
    int dropTrack = -1;
    bool addEventRequest = false; // out: an events row was double-clicked
    int addEventTrack = -1;
    float addEventTime = 0.0f;
    int renameTrack = -1;
    int renameCommit = -1; // out
    char renameBuffer[256] = {};
    int badgeClick = -1;   // out
    int currentTrack = -1; // in: the highlighted track
    int clickedMarkerTrack = -1; // out
    int clickedMarkerIndex = -1;
    bool deselectRequest = false; // out
    int frameMenuTrack = -1;      // out: a frame block was right-clicked
    int frameMenuIndex = -1;
    int dragStarted = 0; // out: 1 a length handle, 2 a frame block, 3 a marker
    bool propertiesVisible = false; // out: a selected marker's screen rectangle
    ImVec2 markerMin{0.0f, 0.0f};
    ImVec2 markerMax{0.0f, 0.0f};
    int pendingMoveFromTrack = -1; // out: a frame block was dropped
    int pendingMoveFromIndex = -1;
    int pendingMoveToIndex = -1;
    int pendingMoveToTrack = -1;
    int draggedFrameIndex = -1;
    int draggedFrameTrack = -1;
    int dropIndex = -1;
    float timelineOriginX = 0.0f; // out: screen x of time 0
    float pixelsPerSecond = 1.0f; // out
    int selectedTrack = -1;
    uint8_t selectedChannel = 3; // 3: none
    int selectedIndex = -1;
    ImVec2 zoom{114.0f, 40.0f}; // x points per second, y a frames row's height
    ImVec2 pan{8.0f, 8.0f};
    ImVec2 targetZoom{114.0f, 40.0f};
    ImVec2 targetPan{15.0f, 20.0f};

    // Drag state of the widget's own.
    float dragTime = 0.0f;
    float dragLength = 0.0f;
};

struct CommonThemeRecord {
    ImVec4 line;
    ImVec4 shadow;
    bool drawShadows = true;
    float borderThickness = 1.0f;
    float transitionSpeed = 0.2f;
};
struct ListerThemeRecord {
    ImVec4 background;
    ImVec4 text;
    float width = 290.0f;
    float buttonWidth = 90.0f;
};
struct TimelineThemeRecord {
    ImVec4 background;
    ImVec4 text;
    ImVec4 majorTick;
    ImVec4 minorTick;
    ImVec4 playheadHead;
    float height = 40.0f;
};
struct EditorThemeRecord {
    ImVec4 background, text, midLine, grid, grip, highlight, accent, currentTrack, frame, darkOutline, handleHover,
        playhead;
    float rounding = 0.0f;
    float spacing = 1.0f;
    float handleMinimum = 10.0f;
    float handleMaximum = 100.0f;
    float lift = 5.0f;
    float shadowFactor = 0.25f;
};

// Process-wide looks, filled at start-up; owners may change fields after.
extern CommonThemeRecord CommonTheme;
extern ListerThemeRecord ListerTheme;
extern TimelineThemeRecord TimelineTheme;
extern EditorThemeRecord EditorTheme;

// Draws the widget into the current window and handles its input; once a frame.
void EventEditor(SeqRegistry& registry);
// The track's channel under the key; null when it has none.
const Channel* FindChannel(const Track& track, uint8_t key);
Channel* FindChannel(Track& track, uint8_t key);
// The track's channel under the key, a copy of channel stored first when absent.
Channel& PushChannel(Track& track, uint8_t key, const Channel& channel);
// Null for any invalid part of the registry's selection.
Event* GetSelectedEvent(SeqRegistry& registry);

} // namespace Sequentity
