// The persistent store: bool, int and float values by string key, kept in a file in the
// writable directory. Writes go to memory; flush hands a snapshot to one writer thread, which
// writes the file atomically (new file, sync, rename, folder sync), so no crash or power loss
// leaves it unreadable and no caller waits for the disk. Safe to use from several threads.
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
    // Background: flush hands a snapshot of the values to the writer thread and returns at once
    // (true when handed over); flushes that come while it writes are one write of the latest
    // snapshot, and a write that fails is retried until it succeeds. Immediate: flush writes on
    // the calling thread and says whether it did (a failed one is written again by the next
    // flush); for runs that must repeat exactly. Background is the default.
    enum class WriteMode { Background, Immediate };
    void setWriteMode(WriteMode mode); // waits for the writer first
    // false (and one log line) when the store cannot be written at all (never opened, or an
    // unreadable file at its path); in Immediate mode also when the write failed.
    bool flush();
    // Blocks until the writer has written every snapshot handed to it, or its last try failed
    // and it waits to retry; true when everything flushed so far is on disk.
    bool waitForWriter();
    enum class SaveState {
        Saved,   // every flushed snapshot is on disk (or nothing was flushed)
        Pending, // a snapshot waits for the writer or is being written
        Failed,  // the last write failed; it is retried (Background) or written by the next flush;
                 // or the store may not write at all (an unreadable file at its path)
    };
    SaveState saveState() const;
    // Whether a write waits until the file and its folder are on the disk itself (the default):
    // what a power loss cannot take. A simulated device (the scenario runner's) has no power to
    // lose and skips it; the file is still replaced whole, by a rename.
    void setSyncToDisk(bool sync);
    // Writes of the file since the process started (coalesced flushes count once).
    unsigned long writeCount() const;
    // A store file larger than this is moved aside unread: no store is anywhere near it.
    static constexpr long kMaxFileBytes = 1L << 20;
    // Called on the writing thread after every write that wrote the file: a platform whose
    // files live in memory until copied on (a browser's IndexedDB) copies them here.
    using FlushedFn = void (*)(const std::string& path);
    void setOnFlushed(FlushedFn fn);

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
