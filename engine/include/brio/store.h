// The persistent store: bool, int and float values by string key, kept in a file in the
// writable directory. Writes go to memory; flush writes the file atomically (new file, sync,
// rename), so no crash or power loss leaves it unreadable. Safe to use from several threads.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace brio {

class Store {
  public:
    static Store& instance();
    // Points the store at a file and loads it. A damaged file is logged once; what can be read
    // is kept. A missing file is an empty store. A file that cannot be read at all (no
    // permission, a directory or a pipe at the path) is logged once and moved aside under a
    // dated name ("PATH.unreadable-YYYYMMDD-HHMMSS"), never overwritten: the store starts empty,
    // and if the file cannot be moved aside, flushes are refused so that it stays as it is.
    // Never blocks, whatever is at the path.
    void open(const std::string& path);
    void close(); // forgets everything in memory (not the file)
    const std::string& path() const;

    bool getBool(const std::string& key, bool def = false) const;
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0) const;
    void setBool(const std::string& key, bool v);
    void setInt(const std::string& key, int v);
    void setFloat(const std::string& key, float v);
    bool has(const std::string& key) const;
    // Several values written under one lock, so that no flush, from whichever thread, sees some
    // of them without the others. An entry with keepPresent leaves a key that is there as it is.
    struct Entry {
        std::string key;
        char type = 'b'; // 'b', 'i' or 'f'
        double number = 0;
        bool keepPresent = false;
    };
    void setAll(const std::vector<Entry>& entries);
    void remove(const std::string& key);
    // Writes the file; false (and one log line) when it could not be written.
    bool flush();

    // A typed look at one stored value, for tools: type is 'b', 'i', 'f' or 0 when absent.
    struct Value {
        char type = 0;
        double number = 0;
    };
    Value peek(const std::string& key) const;
    // Reads a store file without opening it (what a later launch would see). false when it cannot
    // be read at all; `problem` (when given) says what is damaged, "" for a sound file.
    static bool readFile(const std::string& path, std::vector<std::pair<std::string, Value>>& out,
                         std::string* problem = nullptr);
    // Reads a store file's text as a launch would; what is damaged goes into `problem`.
    static void parseText(const std::string& text, std::vector<std::pair<std::string, Value>>& out,
                          std::string& problem);

    ~Store();

  private:
    Store();
    struct Impl;
    Impl* impl_;
};

} // namespace brio
