// The desktop app's own settings, kept across launches in the data folder beside the game's
// store (which they leave alone): the host's mute (M, --mute) and the main menu's sound switch,
// which the game itself starts on at every launch.
#pragma once

#include <string>

struct DesktopSettings {
    bool muted = false;    // the host's mute: nothing is heard, whatever the game asks for
    bool menuSound = true; // the main menu's sound switch as the player left it

    // The settings in `path`; the defaults for a missing file, and for each line that does not read
    // (logged once).
    static DesktopSettings load(const std::string& path);
    // Written whole or not at all (a new file renamed over the old one). false (logged) on failure.
    bool save(const std::string& path) const;
};
