// The persistent store and its file.
//
// The file is text, one value a line, so that a person can read it and a damaged file loses only
// the lines that were hit:
//
//   brio-store 1
//   b isFirstLoad 1 <crc>
//   f AdScaleRatio 1 <crc>
//   end 2 <crc>
//
// Every line after the header ends in the CRC-32 (hex) of the text before its last space, so a
// flipped byte or a line cut short is noticed and skipped on its own. The "end" line carries the
// number of value lines: a file cut off at a line boundary is noticed too. Keys are written with
// every byte outside printable ASCII, the space and '%' as %XX; the empty key is a lone "%".
#include "brio/store.h"

#include "brio/base.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace brio {

namespace {

constexpr const char* kMagic = "brio-store";
constexpr int kVersion = 1;
constexpr const char* kTag = "store";

uint32_t crc32(std::string_view s) {
    return brio::crc32(s.data(), s.size());
}

std::string escapeKey(const std::string& key) {
    if (key.empty()) return "%";
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(key.size());
    for (unsigned char c : key) {
        if (c <= ' ' || c >= 0x7F || c == '%') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool unescapeKey(std::string_view in, std::string& out) {
    out.clear();
    if (in == "%") return true;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        if (i + 2 >= in.size()) return false;
        int hi = hexDigit(in[i + 1]), lo = hexDigit(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += char(hi * 16 + lo);
        i += 2;
    }
    return true;
}

std::string formatValue(char type, double number) {
    char buf[64];
    if (type == 'f')
        std::snprintf(buf, sizeof buf, "%.9g", double(float(number)));
    else
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(number));
    return buf;
}

bool parseValue(char type, const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    if (type == 'f') {
        float f = std::strtof(text.c_str(), &end);
        if (*end != 0) return false;
        out = f;
        return true;
    }
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != 0 || errno == ERANGE) return false;
    if (type == 'b') {
        if (v != 0 && v != 1) return false;
    } else if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        return false;
    }
    out = double(v);
    return true;
}

std::string hex8(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

// Splits "body crc" and checks the crc; body is the text the crc covers.
bool checkedBody(std::string_view line, std::string_view& body) {
    size_t sp = line.rfind(' ');
    if (sp == std::string_view::npos || line.size() - sp - 1 != 8) return false;
    uint32_t want = 0;
    for (size_t i = sp + 1; i < line.size(); ++i) {
        int d = hexDigit(line[i]);
        if (d < 0) return false;
        want = want * 16 + uint32_t(d);
    }
    body = line.substr(0, sp);
    return crc32(body) == want;
}

std::vector<std::string> splitSpaces(std::string_view s) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t sp = s.find(' ', start);
        parts.emplace_back(
            s.substr(start, sp == std::string_view::npos ? std::string_view::npos : sp - start));
        if (sp == std::string_view::npos) break;
        start = sp + 1;
    }
    return parts;
}

using Values = std::map<std::string, Store::Value>;

// Parses the text of a store file into `out`; what is wrong with it goes into `problem`
// ("" for a sound file).
void parse(const std::string& text, Values& out, std::string& problem) {
    std::vector<std::string_view> lines;
    std::string_view all(text);
    size_t start = 0;
    bool endsWithNewline = !all.empty() && all.back() == '\n';
    while (start < all.size()) {
        size_t nl = all.find('\n', start);
        if (nl == std::string_view::npos) nl = all.size();
        lines.push_back(all.substr(start, nl - start));
        start = nl + 1;
    }
    if (lines.empty()) {
        problem = "empty file";
        return;
    }
    auto note = [&](const std::string& p) {
        if (problem.empty()) problem = p;
    };
    {
        std::string header = std::string(kMagic) + " " + std::to_string(kVersion);
        std::string_view first = lines[0];
        if (!first.empty() && first.back() == '\r') first.remove_suffix(1); // written on another system
        if (first.substr(0, std::strlen(kMagic) + 1) != std::string(kMagic) + " ")
            note("no header");
        else if (first != header)
            note("header '" + std::string(first) + "' (reading what is known)");
    }
    int valueLines = 0;
    bool sawEnd = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string_view body;
        if (!checkedBody(line, body)) {
            note("bad line " + std::to_string(i + 1));
            continue;
        }
        auto f = splitSpaces(body);
        if (f.size() == 2 && f[0] == "end") {
            if (sawEnd) note("second end line");
            sawEnd = true;
            if (f[1] != std::to_string(valueLines))
                note("value lines missing before line " + std::to_string(i + 1));
            continue;
        }
        if (f.size() != 3 || f[0].size() != 1 || (f[0][0] != 'b' && f[0][0] != 'i' && f[0][0] != 'f')) {
            note("bad line " + std::to_string(i + 1));
            continue;
        }
        std::string key;
        double number = 0;
        if (!unescapeKey(f[1], key) || !parseValue(f[0][0], f[2], number)) {
            note("bad line " + std::to_string(i + 1));
            continue;
        }
        if (sawEnd) note("values after the end line");
        ++valueLines;
        auto [at, fresh] = out.insert_or_assign(key, Store::Value{f[0][0], number});
        (void)at;
        if (!fresh) note("key '" + key + "' again on line " + std::to_string(i + 1) + " (keeping the last)");
    }
    if (!sawEnd)
        note("truncated (no end line)");
    else if (!endsWithNewline)
        note("truncated last line");
}

enum class ReadResult { Read, Missing, Unreadable };

std::string sizeText(long long bytes) {
    char buf[48];
    if (bytes >= (1LL << 20))
        std::snprintf(buf, sizeof buf, "%.1f MB", double(bytes) / double(1 << 20));
    else
        std::snprintf(buf, sizeof buf, "%lld bytes", bytes);
    return buf;
}

// Reads a regular file whole. Opened without blocking and checked before reading: a pipe at the
// path would otherwise hang the launch until something writes to it.
ReadResult readWhole(const std::string& path, std::string& text, std::string& why) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        why = std::strerror(errno);
        return ReadResult::Unreadable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "a directory" : "not a regular file";
        ::close(fd);
        return ReadResult::Unreadable;
    }
    // Checked before anything is read: a store holds a few hundred lines, and a huge file would
    // cost the launch its memory and time.
    if (st.st_size > Store::kMaxFileBytes) {
        why = "it is " + sizeText(st.st_size) + ", more than a store can be (" +
              sizeText(Store::kMaxFileBytes) + "); not read";
        ::close(fd);
        return ReadResult::Unreadable;
    }
    text.clear();
    char buf[8192];
    while (true) {
        if (text.size() > size_t(Store::kMaxFileBytes)) { // grew while it was read
            why = "it grew past " + sizeText(Store::kMaxFileBytes) + " while it was read";
            ::close(fd);
            return ReadResult::Unreadable;
        }
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            return ReadResult::Unreadable;
        }
        if (n == 0) break;
        text.append(buf, size_t(n));
    }
    ::close(fd);
    return ReadResult::Read;
}

// Moves an unreadable store file out of the way, under a name that says when; false when it
// cannot be moved (then nothing may be written over it).
bool moveAside(const std::string& path, std::string& movedTo) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base = path + ".unreadable-" + stamp;
    for (int n = 0; n < 100; ++n) {
        std::string candidate = n == 0 ? base : base + "-" + std::to_string(n);
        struct stat st {};
        if (::lstat(candidate.c_str(), &st) == 0) continue;
        if (::rename(path.c_str(), candidate.c_str()) == 0) {
            movedTo = candidate;
            return true;
        }
        return false;
    }
    return false;
}

std::string serialise(const Values& values) {
    std::string out = std::string(kMagic) + " " + std::to_string(kVersion) + "\n";
    for (const auto& [key, v] : values) {
        std::string body =
            std::string(1, v.type) + " " + escapeKey(key) + " " + formatValue(v.type, v.number);
        out += body + " " + hex8(crc32(body)) + "\n";
    }
    std::string end = "end " + std::to_string(values.size());
    out += end + " " + hex8(crc32(end)) + "\n";
    return out;
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Creates the temporary file beside the store, never through what is at its name: whatever is
// left there (a file of a killed write, a symlink, a directory) is removed first, and the file is
// made fresh (O_EXCL) without following a link (O_NOFOLLOW). A name that cannot be cleared gives
// way to a unique one.
int createTemporary(const std::string& path, std::string& tmp, std::string& why) {
    tmp = path + ".tmp";
    if (::unlink(tmp.c_str()) != 0 && (errno == EISDIR || errno == EPERM)) ::rmdir(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || (errno != EEXIST && errno != ELOOP && errno != EISDIR)) {
        if (fd < 0) why = "cannot create " + tmp + ": " + std::strerror(errno);
        return fd;
    }
    std::string unique = path + ".tmp-XXXXXX";
    std::vector<char> name(unique.begin(), unique.end());
    name.push_back('\0');
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        why = "cannot create " + tmp + " (something that cannot be removed is there) nor " + unique + ": " +
              std::strerror(errno);
        return -1;
    }
    ::fchmod(fd, 0644);
    tmp = name.data();
    return fd;
}

// New file, sync, rename over the old one, sync the directory: at every moment either the old
// or the new file is there in full.
bool writeAtomically(const std::string& path, const std::string& data, bool sync, std::string& why) {
    std::string tmp;
    int fd = createTemporary(path, tmp, why);
    if (fd < 0) return false;
    bool ok = writeAll(fd, data) && (!sync || ::fsync(fd) == 0);
    if (!ok) why = "cannot write " + tmp + ": " + std::strerror(errno);
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = "cannot close " + tmp + ": " + std::strerror(errno);
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        why = "cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (!sync) return true;
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        // The rename is done; a directory that cannot be synced (some file systems) is not an error.
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

} // namespace

// Snapshots of the values go to one writer thread. `handed` counts the snapshots handed over and
// `written` the last of them that reached the disk; the writer always writes the latest snapshot,
// so flushes that come while it writes are one write.
struct Store::Impl {
    mutable std::mutex mutex; // the values, the path and the writer's state
    std::mutex fileMutex;     // one writer of the file at a time
    std::string path;
    Values values;
    bool readOnly = false; // an unreadable file is at the path and could not be moved aside
    std::atomic<FlushedFn> onFlushed{nullptr};
    WriteMode mode = WriteMode::Background;

    std::condition_variable wake; // the writer: a snapshot came, or stop
    std::condition_variable done; // the waiters: a write ended
    // The writer, and the process it runs in: a child made by fork has the object but not the
    // thread, and starts one of its own.
    std::unique_ptr<std::thread> writer;
    pid_t writerPid = 0;
    bool writerRuns() const { return writer && writerPid == ::getpid(); }
    bool stop = false;
    bool busy = false;   // the writer holds a snapshot it has not finished with
    bool failed = false; // the last write failed and is to be done again
    uint64_t handed = 0, written = 0;
    std::string snapshot, snapshotPath; // the latest snapshot not yet taken by the writer
    bool haveSnapshot = false;
    std::atomic<unsigned long> writes{0};
    std::atomic<bool> syncs{true};

    // Writes `data` at `p` now; a failure is logged once (the retries say nothing more).
    bool writeNow(const std::string& p, const std::string& data) {
        std::lock_guard fileLock(fileMutex);
        std::string why;
        if (!writeAtomically(p, data, syncs.load(), why)) {
            logOnce("store flush " + p, LogLevel::Error, kTag,
                    why + "; kept in memory and written again later");
            return false;
        }
        ++writes;
        if (FlushedFn fn = onFlushed.load()) fn(p);
        return true;
    }

    void run() {
        std::unique_lock lock(mutex);
        // How long the writer waits after a failed write before it tries again: doubling from a
        // twentieth of a second up to two seconds.
        std::chrono::milliseconds retry{0};
        while (true) {
            if (retry.count() > 0 && !stop)
                wake.wait_for(lock, retry, [&] { return stop || haveSnapshot; });
            else
                wake.wait(lock, [&] { return stop || haveSnapshot || failed; });
            if (!haveSnapshot && !failed) {
                if (stop) return;
                retry = std::chrono::milliseconds(0); // the store was opened afresh: nothing to retry
                continue;
            }
            if (haveSnapshot) {
                // A moment for the other keys of the same frame (several values set and flushed one
                // after the other are one write), well inside the time a flush may take.
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(stop ? 0 : 4));
                lock.lock();
            } else {
                // A retry: the latest values, as a flush now would give them.
                snapshot = serialise(values);
                snapshotPath = path;
            }
            const std::string data = std::move(snapshot), p = std::move(snapshotPath);
            const uint64_t gen = handed;
            haveSnapshot = false;
            busy = true;
            lock.unlock();
            const bool ok = !p.empty() && writeNow(p, data);
            lock.lock();
            busy = false;
            if (ok) {
                written = std::max(written, gen);
                failed = written < handed && !haveSnapshot;
                retry = std::chrono::milliseconds(0);
            } else {
                failed = true;
                retry = std::clamp(retry * 2, std::chrono::milliseconds(50), std::chrono::milliseconds(2000));
            }
            done.notify_all();
            if (stop && (!ok || !haveSnapshot)) return; // a last try at the end, no retries
        }
    }

    void startWriter() {
        if (writerRuns()) return;
        if (writer) {
            (void)writer.release(); // the parent's: nothing to join here
            busy = false;
        }
        writer = std::make_unique<std::thread>([this] { run(); });
        writerPid = ::getpid();
    }
    // Lets the writer finish what it was handed (one try) and ends it.
    void stopWriter() {
        {
            std::lock_guard lock(mutex);
            if (!writerRuns()) return;
            stop = true;
        }
        wake.notify_all();
        writer->join();
        writer.reset();
        std::lock_guard lock(mutex);
        stop = false;
    }
};

Store& Store::instance() {
    static Store store;
    return store;
}

Store::Store() : impl_(new Impl) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    impl_->mode = WriteMode::Immediate; // no threads in this build
#endif
}
Store::~Store() {
    impl_->stopWriter();
    delete impl_;
}

void Store::setWriteMode(WriteMode mode) {
    waitForWriter();
    std::lock_guard lock(impl_->mutex);
    impl_->mode = mode;
}

bool Store::waitForWriter() {
    std::unique_lock lock(impl_->mutex);
    // The flush hook runs on the writer, and may read the file it has just written.
    if (impl_->writerRuns() && impl_->writer->get_id() == std::this_thread::get_id()) return !impl_->failed;
    impl_->done.wait(lock, [&] { return !impl_->writerRuns() || (!impl_->busy && !impl_->haveSnapshot); });
    return !impl_->failed && impl_->written >= impl_->handed;
}

Store::SaveState Store::saveState() const {
    std::lock_guard lock(impl_->mutex);
    if (impl_->busy || impl_->haveSnapshot) return SaveState::Pending;
    // A store that may not write over what is at its path saves nothing either.
    if (impl_->failed || impl_->written < impl_->handed || impl_->readOnly) return SaveState::Failed;
    return SaveState::Saved;
}

void Store::setSyncToDisk(bool sync) {
    impl_->syncs.store(sync);
}

unsigned long Store::writeCount() const {
    return impl_->writes.load();
}

void Store::open(const std::string& path) {
    waitForWriter(); // what was flushed to the file before goes there first
    Values loaded;
    std::string text, problem, why;
    const ReadResult read = readWhole(path, text, why);
    if (read == ReadResult::Read) parse(text, loaded, problem);
    bool readOnly = false;
    if (read == ReadResult::Unreadable) {
        std::string movedTo;
        readOnly = !moveAside(path, movedTo);
        logOnce("store unreadable " + path, LogLevel::Error, kTag,
                "cannot read the store file " + path + " (" + why + "); " +
                    (readOnly ? "it cannot be moved aside either, so nothing is written over it"
                              : "moved aside as " + movedTo) +
                    "; starting with an empty store");
    }
    {
        std::lock_guard lock(impl_->mutex);
        impl_->path = path;
        impl_->values = std::move(loaded);
        impl_->readOnly = readOnly;
        impl_->failed = false;
        impl_->written = impl_->handed;
    }
    if (!problem.empty())
        logOnce("store damaged " + path, LogLevel::Warn, kTag,
                "damaged store file " + path + ": " + problem + "; keeping what could be read");
}

void Store::close() {
    waitForWriter();
    std::lock_guard lock(impl_->mutex);
    impl_->failed = false;
    impl_->written = impl_->handed;
    impl_->path.clear();
    impl_->values.clear();
    impl_->readOnly = false;
}

const std::string& Store::path() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->path;
}

Store::Value Store::peek(const std::string& key) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->values.find(key);
    return it == impl_->values.end() ? Value{} : it->second;
}

bool Store::has(const std::string& key) const {
    return peek(key).type != 0;
}

bool Store::getBool(const std::string& key, bool def) const {
    Value v = peek(key);
    return v.type ? v.number != 0 : def;
}

int Store::getInt(const std::string& key, int def) const {
    Value v = peek(key);
    if (!v.type) return def;
    if (std::isnan(v.number)) return def; // a float NaN has no integer reading
    double n = std::trunc(v.number);
    if (n < double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (n > double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return int(n);
}

float Store::getFloat(const std::string& key, float def) const {
    Value v = peek(key);
    return v.type ? float(v.number) : def;
}

void Store::setBool(const std::string& key, bool v) {
    std::lock_guard lock(impl_->mutex);
    impl_->values[key] = Value{'b', v ? 1.0 : 0.0};
}

void Store::setInt(const std::string& key, int v) {
    std::lock_guard lock(impl_->mutex);
    impl_->values[key] = Value{'i', double(v)};
}

void Store::setFloat(const std::string& key, float v) {
    std::lock_guard lock(impl_->mutex);
    impl_->values[key] = Value{'f', double(v)};
}

void Store::setAll(const std::vector<Entry>& entries) {
    std::lock_guard lock(impl_->mutex);
    for (const Entry& e : entries) {
        if (e.keepPresent && impl_->values.count(e.key)) continue;
        impl_->values[e.key] = Value{e.type, e.number};
    }
}

void Store::remove(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    impl_->values.erase(key);
}

bool Store::flush() {
    Impl& m = *impl_;
    std::unique_lock lock(m.mutex);
    if (m.path.empty()) {
        lock.unlock();
        logOnce("store flush unopened", LogLevel::Error, kTag, "flush of a store that was never opened");
        return false;
    }
    if (m.readOnly) return false; // said once when it was opened
    const uint64_t gen = ++m.handed;
    if (m.mode == WriteMode::Immediate) {
        const std::string path = m.path, data = serialise(m.values);
        lock.unlock();
        const bool ok = m.writeNow(path, data);
        lock.lock();
        if (ok) m.written = std::max(m.written, gen);
        m.failed = m.written < m.handed;
        return ok;
    }
    // The snapshot is taken here, so that what is written is what was set before this flush.
    m.snapshot = serialise(m.values);
    m.snapshotPath = m.path;
    m.haveSnapshot = true;
    m.startWriter();
    lock.unlock();
    m.wake.notify_one();
    return true;
}

void Store::setOnFlushed(FlushedFn fn) {
    impl_->onFlushed.store(fn);
}

bool Store::readFile(const std::string& path, std::vector<std::pair<std::string, Value>>& out,
                     std::string* problemOut) {
    out.clear();
    // What a later launch would see: the writes already handed over are part of it.
    if (path == instance().path()) instance().waitForWriter();
    std::string text, problem, why;
    if (problemOut) problemOut->clear();
    if (readWhole(path, text, why) != ReadResult::Read) return false;
    parseText(text, out, problem);
    if (problemOut) *problemOut = problem;
    if (!problem.empty())
        logOnce("store damaged " + path, LogLevel::Warn, kTag,
                "damaged store file " + path + ": " + problem + "; keeping what could be read");
    return true;
}

void Store::parseText(const std::string& text, std::vector<std::pair<std::string, Value>>& out,
                      std::string& problem) {
    Values values;
    problem.clear();
    parse(text, values, problem);
    out.assign(values.begin(), values.end());
}

} // namespace brio
