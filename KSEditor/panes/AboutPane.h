#pragma once

#include <cstddef>
#include <ctime>
#include <string>

#include "shell/Pane.h"

namespace KS {

// The About modal: the product's name, the editor's version, the rights
// line and links to the maker's and the product's web sites; "OK!" closes it.
class AboutPane : public Pane {
public:
    using Clock = std::time_t (*)();

    AboutPane(const char* title, uint32_t identifier) : Pane(title, identifier, false) {}

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;
    // The popup ends inside UpdatePane.
    void EndPane(const EditorUIFrameParameters&) override {}
    bool IsPopup() const override { return true; }

    // Where the rights line's year comes from (the local calendar); null restores the system clock.
    static void SetClock(Clock clock);
    // The links' addresses; the build's by default. An empty one opens nothing.
    static void SetWebSites(const char* maker, const char* product);
    // "\u00a9 2021-<this year>", the rights line before the maker's name.
    static void FormatRights(char* buffer, size_t size);

private:
    static int CurrentYear();
    static void DrawMascot();

    bool mBegun = false;
    static Clock sClock;
    static std::string sMakerWebSite;
    static std::string sProductWebSite;
};

} // namespace KS
