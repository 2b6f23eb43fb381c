/*
 * Reads and writes two on/off switches as a small text file of `key on` and `key off` lines. load
 * starts from the defaults and changes just the fields it can read, and save writes both keys in
 * the form load takes back. The file's `sound` is the opposite of the muted field: `sound off`
 * gives muted = true.
 */
#include "DesktopSettings.h"

#include <brio/base.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kTag = "settings";

bool onOff(const std::string& word, bool& out) {
    if (word == "on")
        out = true;
    else if (word == "off")
        out = false;
    else
        return false;
    return true;
}

} // namespace

DesktopSettings DesktopSettings::load(const std::string& path) {
    DesktopSettings s;
    std::ifstream in(path);
    if (!in) return s;
    std::string line;
    int number = 0;
    // At most 100 lines are read, comments and blanks included; when a key is repeated, the last
    // readable line wins.
    while (number < 100 && std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string key, value, rest;
        // A third word lands in rest and spoils the line: `sound on now` changes nothing.
        words >> key >> value >> rest;
        bool sound = true;
        const bool read = onOff(value, sound) && rest.empty();
        if (read && key == "sound")
            s.muted = !sound;
        else if (read && key == "menuSound")
            s.menuSound = sound;
        else
            brio::logOnce("settings " + path, brio::LogLevel::Warn, kTag,
                          path + ":" + std::to_string(number) + ": not a setting, left at its default");
    }
    return s;
}

bool DesktopSettings::save(const std::string& path) const {
    const std::string tmp = path + ".tmp";
    // A leftover temporary file would make the exclusive "wx" open below fail.
    std::remove(tmp.c_str());
    FILE* f = std::fopen(tmp.c_str(), "wx");
    if (!f) {
        brio::log(brio::LogLevel::Warn, kTag, "cannot write " + tmp + ": " + std::strerror(errno));
        return false;
    }
    const std::string text =
        std::string("# The desktop app's settings (M mutes; the menu's Sound button).\n") + "sound " +
        (muted ? "off" : "on") + "\nmenuSound " + (menuSound ? "on" : "off") + "\n";
    bool ok = std::fputs(text.c_str(), f) >= 0;
    ok = std::fflush(f) == 0 && ok;
    // Kept here because fclose may change errno.
    const int err = errno;
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(tmp.c_str(), path.c_str()) == 0) return true;
    brio::log(brio::LogLevel::Warn, kTag, "cannot write " + path + ": " + std::strerror(ok ? errno : err));
    std::remove(tmp.c_str());
    return false;
}
