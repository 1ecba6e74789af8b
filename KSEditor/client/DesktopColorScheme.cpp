/*
 * Reads GNOME's colour scheme, double-click time and key repeat through GSettings, looking up
 * schema and key before any value is touched. The watch keeps the last preference it reported and
 * calls its reader again once the interval has passed. The input timings start from their
 * defaults, are overwritten by what can be read, and are then copied into ImGui's IO settings.
 */
#include "client/DesktopColorScheme.h"

#include <gio/gio.h>
#include <imgui.h>

#include <cstring>

namespace KS {

namespace {

// The schema when installed: GSettings aborts on a schema or key that is not.
GSettingsSchema* LookUp(const char* name)
{
    // The source is null where no schemas are installed. TRUE searches the parent sources too; the
    // caller must unref the schema it gets.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    return source != nullptr ? g_settings_schema_source_lookup(source, name, TRUE) : nullptr;
}

// A key's whole number of milliseconds as seconds, when the key exists and holds a sensible one.
void ReadMilliseconds(GSettings* settings, GSettingsSchema* schema, const char* key, float& seconds)
{
    if (!g_settings_schema_has_key(schema, key)) {
        return;
    }
    GVariant* value = g_settings_get_value(settings, key);
    // Stays -1 for a value of another type, which the range test below then refuses.
    int64_t milliseconds = -1;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) {
        milliseconds = g_variant_get_int32(value);
    } else if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) {
        milliseconds = g_variant_get_uint32(value);
    }
    g_variant_unref(value);
    // 400 becomes 0.4 seconds; 0 or 10001 leaves the caller's default in place.
    if (milliseconds > 0 && milliseconds <= 10000) {
        seconds = float(milliseconds) / 1000.0f;
    }
}

} // namespace

bool DesktopColorScheme::PrefersDark()
{
    GSettingsSchema* schema = LookUp("org.gnome.desktop.interface");
    if (schema == nullptr) {
        return false;
    }
    bool dark = false;
    if (g_settings_schema_has_key(schema, "color-scheme")) {
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        gchar* scheme = g_settings_get_string(settings, "color-scheme");
        dark = scheme != nullptr && std::strcmp(scheme, "prefer-dark") == 0;
        g_free(scheme);
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return dark;
}

DesktopColorSchemeWatch::DesktopColorSchemeWatch(Reader read, double intervalSeconds)
    : mRead(read), mInterval(intervalSeconds)
{
}

// Must come before Poll, which compares against the time and preference stored here.
bool DesktopColorSchemeWatch::Start(double now)
{
    mLastRead = now;
    mDark = mRead();
    return mDark;
}

bool DesktopColorSchemeWatch::Poll(double now, bool& dark)
{
    if (now - mLastRead < mInterval) {
        return false;
    }
    // Moved on even when nothing changed; otherwise the reader would run at each call once the
    // first interval was over.
    mLastRead = now;
    const bool read = mRead();
    if (read == mDark) {
        return false;
    }
    dark = mDark = read;
    return true;
}

DesktopInputTimings DesktopInputTimings::Read()
{
    DesktopInputTimings timings;
    // Pairs a key with the member it fills, so one loop serves them all; a missing schema skips
    // just its own row.
    const struct {
        const char* schema;
        const char* key;
        float DesktopInputTimings::*seconds;
    } keys[] = {
        {"org.gnome.desktop.peripherals.mouse", "double-click", &DesktopInputTimings::doubleClickTime},
        {"org.gnome.desktop.peripherals.keyboard", "delay", &DesktopInputTimings::keyRepeatDelay},
        {"org.gnome.desktop.peripherals.keyboard", "repeat-interval", &DesktopInputTimings::keyRepeatInterval},
    };
    for (const auto& key : keys) {
        GSettingsSchema* schema = LookUp(key.schema);
        if (schema == nullptr) {
            continue;
        }
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        ReadMilliseconds(settings, schema, key.key, timings.*key.seconds);
        g_object_unref(settings);
        g_settings_schema_unref(schema);
    }
    return timings;
}

void DesktopInputTimings::ApplyTo(ImGuiIO& io) const
{
    io.MouseDoubleClickTime = doubleClickTime;
    io.MouseDoubleClickMaxDist = kDoubleClickDistance;
    io.KeyRepeatDelay = keyRepeatDelay;
    // ImGui's rate is the time between repeats in seconds, so the interval goes in unconverted.
    io.KeyRepeatRate = keyRepeatInterval;
}

} // namespace KS
