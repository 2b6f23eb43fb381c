/*
 * Drives the process-wide brio::Store through its public calls and checks the result both in
 * memory and in the bytes of its file. The StoreTest fixture gives each test a folder of its own
 * and a log sink that collects the store's messages, so a test can demand silence or exactly one
 * message. It sets Immediate mode, where flush itself returns the outcome of the write;
 * StoreWriterTest goes back to Background mode, where flush hands over and waitForWriter or
 * saveState gives the outcome. Since the store is one shared instance, its mode, sink, hook and
 * open file outlive a test unless they are put back.
 */
#include "brio/base.h"
#include "brio/store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using brio::Store;

namespace {

// Shared by every test because the sink is a plain function without state of its own. SetUp
// empties it, and tests that count messages per case empty it again.
std::vector<std::string> g_storeLogs;
void collectStoreLogs(brio::LogLevel, std::string_view tag, std::string_view message) {
    if (tag == "store") g_storeLogs.emplace_back(message);
}

// Binary mode keeps '\r' and zero bytes as they are on disk. A file that cannot be opened gives an
// empty string rather than an error.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A string literal with its embedded zero bytes.
template <size_t N> std::string bytes(const char (&s)[N]) {
    // N counts the terminating zero, hence N - 1. The garbage inserted further down is 14 bytes
    // long; a std::string built from the bare pointer would stop at its embedded zero after 11.
    return std::string(s, N - 1);
}

// Replaces the whole content. The stream closes on return, so the caller can open the file at
// once, but the parent folder has to exist already.
void writeText(const fs::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << s;
}

// Wraps each test in a fresh folder and a known state of the shared store and log. file_ is only a
// path at first: no file is there until a test flushes or writes one.
class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's folders.
        dir_ = fs::temp_directory_path() / ("brio-store-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "store.txt";
        g_storeLogs.clear();
        // Messages that are logged once are remembered for the whole process. Without this reset,
        // a failure already reported by an earlier test would stay silent here and the message
        // counts would be wrong.
        brio::resetLogOnce();
        brio::setLogQuiet(true);
        brio::setLogSink(collectStoreLogs);
        // The file format and its failures, seen at each flush; the writer thread has tests of its own.
        Store::instance().setWriteMode(Store::WriteMode::Immediate);
    }
    // The store is closed while its folder still exists and before the mode changes; the folder
    // goes last. The mode, the sink and the quiet flag are set back because they belong to the
    // process, not to the fixture.
    void TearDown() override {
        Store::instance().close();
        Store::instance().setWriteMode(Store::WriteMode::Background);
        brio::setLogSink(nullptr);
        brio::setLogQuiet(false);
        fs::remove_all(dir_);
    }
    Store& store() { return Store::instance(); }
    fs::path dir_, file_;
};

// Keys that a naive line format would break: separators, the escape character, line breaks,
// the empty key and bytes outside ASCII.
const std::vector<std::string> kAwkwardKeys = {"isFirstLoad", "HandSpa_3", "with space", "100%", "%41",
                                               "two\nlines",  "tab\there", "",           "über", "a b c d"};

TEST_F(StoreTest, ValuesOfEveryTypeSurviveAFlushAndAReopen) {
    store().open(file_.string());
    // Gives each key a different number, from -20 for index 0 to 43 for index 9, so two keys mixed
    // up by the escaping would show as a wrong value.
    for (size_t i = 0; i < kAwkwardKeys.size(); ++i)
        store().setInt(kAwkwardKeys[i], int(i) * 7 - 20);
    // Overwrites the -20 just stored under the same key, so the key changes its type from int to
    // bool. The type check after the reopen relies on this.
    store().setBool("isFirstLoad", true);
    store().setBool("off", false);
    store().setInt("min", INT_MIN);
    store().setInt("max", INT_MAX);
    store().setFloat("AdScaleRatio", 1.0f);
    // The smallest normal float, and below it a third, which has no exact binary form. Both are
    // later compared for exact equality, so the text in the file must carry enough digits to give
    // back the same float.
    store().setFloat("tiny", 1.17549435e-38f);
    store().setFloat("third", 1.0f / 3);
    store().setFloat("negative", -2.5e7f);
    ASSERT_TRUE(store().flush());

    store().close();
    EXPECT_FALSE(store().has("isFirstLoad")) << "close forgets what is in memory";

    store().open(file_.string());
    // Starts at 1 because key 0 now holds a bool.
    for (size_t i = 1; i < kAwkwardKeys.size(); ++i)
        EXPECT_EQ(store().getInt(kAwkwardKeys[i]), int(i) * 7 - 20) << "key '" << kAwkwardKeys[i] << "'";
    EXPECT_TRUE(store().getBool("isFirstLoad"));
    EXPECT_EQ(store().peek("isFirstLoad").type, 'b');
    EXPECT_TRUE(store().has("off"));
    // The default passed here is the opposite of the stored value, so a lost key would give true
    // and fail.
    EXPECT_FALSE(store().getBool("off", true));
    EXPECT_EQ(store().getInt("min"), INT_MIN);
    EXPECT_EQ(store().getInt("max"), INT_MAX);
    EXPECT_EQ(store().peek("max").type, 'i');
    EXPECT_EQ(store().getFloat("AdScaleRatio"), 1.0f);
    EXPECT_EQ(store().getFloat("tiny"), 1.17549435e-38f);
    EXPECT_EQ(store().getFloat("third"), 1.0f / 3);
    EXPECT_EQ(store().getFloat("negative"), -2.5e7f);
    EXPECT_EQ(store().peek("third").type, 'f');
    // The streamed text is evaluated only when the expectation fails, that is when the list has an
    // element, so front() is never called on an empty list.
    EXPECT_TRUE(g_storeLogs.empty()) << g_storeLogs.front();

    std::vector<std::pair<std::string, Store::Value>> seen;
    ASSERT_TRUE(Store::readFile(file_.string(), seen));
    // Ten awkward keys plus off, min, max, AdScaleRatio, tiny, third and negative make 17 entries.
    EXPECT_EQ(seen.size(), kAwkwardKeys.size() + 7); // isFirstLoad is among the awkward keys
}

TEST_F(StoreTest, AbsentKeysGiveTheCallersDefault) {
    store().open((dir_ / "never-written").string());
    EXPECT_FALSE(store().has("HandSpa_5"));
    EXPECT_FALSE(store().getBool("HandSpa_5"));
    EXPECT_TRUE(store().getBool("HandSpa_5", true));
    EXPECT_EQ(store().getInt("x", 42), 42);
    EXPECT_EQ(store().getFloat("AdScaleRatio"), 0.0f);
    // Type 0 marks a key that has no value; stored values carry 'b', 'i' or 'f'.
    EXPECT_EQ(store().peek("x").type, 0);
    EXPECT_TRUE(g_storeLogs.empty()) << "a missing file is an empty store, not a damaged one";

    store().setInt("x", 1);
    store().remove("x");
    EXPECT_EQ(store().getInt("x", 42), 42);
}

TEST_F(StoreTest, OpeningAnotherFileStartsFromThatFileAlone) {
    store().open(file_.string());
    store().setBool("first", true);
    ASSERT_TRUE(store().flush());
    // Opens the second file without closing the first: open itself has to drop the values in
    // memory, or "first" would leak into the new file at the next flush.
    store().open((dir_ / "other.txt").string());
    EXPECT_FALSE(store().has("first"));
    EXPECT_EQ(store().path(), (dir_ / "other.txt").string());
    store().setBool("second", true);
    ASSERT_TRUE(store().flush());
    store().open(file_.string());
    EXPECT_TRUE(store().getBool("first"));
    EXPECT_FALSE(store().has("second"));
}

// Writes one good file, then feeds a damaged copy per case to the store. Each value line carries
// its own check sum, so damage costs the lines it touches and not the rest.
TEST_F(StoreTest, DamagedFilesKeepEveryReadableValueAndLogOnce) {
    // The file as written, then damaged in one way per case.
    store().open(file_.string());
    store().setBool("alpha", true);
    store().setInt("beta", 12345);
    store().setFloat("gamma", 0.25f);
    store().setBool("delta", true);
    ASSERT_TRUE(store().flush());
    store().close();
    const std::string good = readText(file_);

    // Gives the start of a key's line and the position just after its line break, as offsets into
    // the good text. The spaces around the key keep it from matching inside another word. The key
    // must be in the file, as a failed find is not handled.
    auto lineOf = [&](const std::string& key) {
        size_t at = good.find(" " + key + " ");
        size_t start = good.rfind('\n', at) + 1;
        return std::make_pair(start, good.find('\n', at) + 1);
    };

    struct Case {
        const char* what;
        std::function<std::string()> damage;
        std::vector<std::string> kept;
        std::vector<std::string> lost;
    };
    // The kept and lost lists rely on the file being in key order: alpha, beta, delta, gamma,
    // although gamma was set before delta. A cut five bytes into delta's line therefore loses
    // gamma too, and a cut after gamma's line loses only the end line.
    const std::vector<Case> cases = {
        {"cut in the middle of a line",
         [&] { return good.substr(0, lineOf("delta").first + 5); },
         {"alpha", "beta"},
         {"delta", "gamma"}},
        {"cut at a line boundary (end line lost)",
         [&] { return good.substr(0, lineOf("gamma").second); },
         {"alpha", "beta", "delta", "gamma"},
         {}},
        {"a digit changed in one value",
         [&] {
             std::string s = good;
             // Turns 12345 into 92345 while the line's check sum stays, so the line must be
             // dropped rather than read as a wrong number.
             s[s.find("12345")] = '9';
             return s;
         },
         {"alpha", "delta", "gamma"},
         {"beta"}},
        {"garbage bytes in the middle",
         [&] {
             std::string s = good;
             // Goes in exactly at the start of beta's line and ends with line breaks, so beta's
             // own line stays whole and must still be read.
             s.insert(lineOf("beta").first, bytes("\x01\xff\xfe garbage\x00\n\n"));
             return s;
         },
         {"alpha", "beta", "delta", "gamma"},
         {}},
        {"header overwritten",
         [&] { return "\x7f\x45LF\n" + good.substr(good.find('\n') + 1); },
         {"alpha", "beta", "delta", "gamma"},
         {}},
        {"nothing but garbage", [] { return bytes("\x89PNG\r\n\x1a\n\x00\x00 not a store"); }, {}, {"alpha"}},
        {"empty file", [] { return std::string(); }, {}, {"alpha"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(file_, c.damage());
        g_storeLogs.clear();
        // Both the list and the once-only memory are reset for each case, so the count below
        // belongs to this case alone.
        brio::resetLogOnce();
        store().open(file_.string());
        // The damaged file is opened twice on purpose: the second open meets the same damage and
        // must add no message.
        store().close();
        store().open(file_.string());
        for (const auto& k : c.kept)
            EXPECT_TRUE(store().has(k)) << k;
        for (const auto& k : c.lost)
            EXPECT_FALSE(store().has(k)) << k;
        // In some cases beta is rightly gone, so the value is checked only where the key survived.
        // A survivor with a changed value is still a failure.
        if (store().has("beta")) {
            EXPECT_EQ(store().getInt("beta"), 12345);
        }
        if (store().has("gamma")) {
            EXPECT_EQ(store().getFloat("gamma"), 0.25f);
        }
        EXPECT_EQ(g_storeLogs.size(), 1u) << "damage is logged once, however often the file is read";

        std::vector<std::pair<std::string, Store::Value>> seen;
        // Damage is no read failure: even pure garbage gives true, with no entries. The size check
        // also rules out entries made up from the garbage.
        EXPECT_TRUE(Store::readFile(file_.string(), seen));
        EXPECT_EQ(seen.size(), c.kept.size());
        store().close();
    }
}

TEST_F(StoreTest, ACrashBeforeTheRenameLeavesTheOldFileInForce) {
    store().open(file_.string());
    store().setInt("level", 3);
    ASSERT_TRUE(store().flush());
    // The next flush got as far as a half-written new file, then the process died.
    writeText(file_.string() + ".tmp", "brio-store 1\ni level 4 ");
    store().close();

    std::vector<std::pair<std::string, Store::Value>> seen;
    ASSERT_TRUE(Store::readFile(file_.string(), seen));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "level");
    EXPECT_EQ(seen[0].second.number, 3);

    store().open(file_.string());
    EXPECT_EQ(store().getInt("level"), 3);
    EXPECT_TRUE(g_storeLogs.empty());
    store().setInt("level", 5);
    ASSERT_TRUE(store().flush()) << "a leftover temporary file does not block the next flush";
    EXPECT_FALSE(fs::exists(file_.string() + ".tmp"));
    // The vector still holds the entry read earlier, so finding 5 in the first slot also requires
    // readFile to replace the contents rather than append to them.
    ASSERT_TRUE(Store::readFile(file_.string(), seen));
    EXPECT_EQ(seen[0].second.number, 5);
}

TEST_F(StoreTest, AFlushThatCannotWriteReportsFalseAndLogsOnce) {
    store().open((dir_ / "no-such-dir" / "store.txt").string());
    store().setBool("x", true);
    // In Immediate mode the missing folder shows in the return value. The second call fails the
    // same way but must not log again.
    EXPECT_FALSE(store().flush());
    EXPECT_FALSE(store().flush());
    EXPECT_EQ(g_storeLogs.size(), 1u);
    EXPECT_TRUE(store().getBool("x")) << "the value stays in memory";
}

// The hook a browser copies the file on with: it runs once per flush that wrote the file, after
// the file holds the new values, and never for a flush that failed.
std::vector<std::string> g_flushed;
// Reads the file back from inside the hook and records its path with the number of values found,
// so a hook that ran before the new file was in place would record a wrong count.
void noteFlushed(const std::string& path) {
    std::vector<std::pair<std::string, Store::Value>> seen;
    const bool readable = Store::readFile(path, seen);
    g_flushed.push_back(path + (readable ? "" : " (unreadable)") + " " + std::to_string(seen.size()));
}

TEST_F(StoreTest, TheFlushHookRunsAfterEveryFlushThatWrote) {
    g_flushed.clear();
    store().setOnFlushed(noteFlushed);
    store().open(file_.string());
    store().setBool("HandSpa_1", false);
    ASSERT_TRUE(store().flush());
    store().setBool("HandSpa_2", true);
    ASSERT_TRUE(store().flush());
    const std::string bad = (dir_ / "no-such-dir" / "store.txt").string();
    store().open(bad);
    EXPECT_FALSE(store().flush());
    // The hook is taken off before the last flush, which succeeds and must add no entry. The two
    // expected entries thus come from the first two flushes, with one and then two values in the
    // file. TearDown does not clear the hook, so this also keeps it from later tests.
    store().setOnFlushed(nullptr);
    store().open(file_.string());
    ASSERT_TRUE(store().flush());
    const std::vector<std::string> expected = {file_.string() + " 1", file_.string() + " 2"};
    EXPECT_EQ(g_flushed, expected);
}

// One thread sets and flushes while this one reads both memory and file. The counter only rises,
// so a reader that ever sees it drop has been given an old value.
TEST_F(StoreTest, AnotherThreadWritesAndFlushesWhileTheGameReads) {
    store().open(file_.string());
    store().setBool("FullScreenAdStatus", false);
    ASSERT_TRUE(store().flush());
    constexpr int kWrites = 200;
    std::atomic<bool> done{false};
    std::thread host([&] {
        for (int i = 1; i <= kWrites; ++i) {
            store().setInt("counter", i);
            store().setBool("FullScreenAdStatus", i % 2 == 0);
            store().setFloat("AdScaleRatio", float(i) / 4);
            store().flush();
        }
        done = true;
    });
    int last = 0;
    while (!done) {
        int now = store().getInt("counter");
        EXPECT_GE(now, last) << "values only move forward";
        last = now;
        store().getBool("FullScreenAdStatus");
        std::vector<std::pair<std::string, Store::Value>> seen;
        EXPECT_TRUE(Store::readFile(file_.string(), seen)) << "the file is readable at every moment";
    }
    host.join();
    EXPECT_EQ(store().getInt("counter"), kWrites);
    store().close();
    store().open(file_.string());
    EXPECT_EQ(store().getInt("counter"), kWrites);
    // The last float written is 200 / 4 = 50. Quarters have an exact binary form, so the equality
    // is exact.
    EXPECT_EQ(store().getFloat("AdScaleRatio"), kWrites / 4.0f);
    EXPECT_TRUE(g_storeLogs.empty()) << g_storeLogs.front();
}

TEST_F(StoreTest, AFileWithWindowsLineEndsReadsWithoutComplaint) {
    store().open(file_.string());
    store().setBool("isFirstLoad", true);
    store().setInt("count", 3);
    store().setFloat("AdScaleRatio", 1.5f);
    ASSERT_TRUE(store().flush());
    store().close();
    std::string crlf;
    for (char c : readText(file_)) {
        // Puts '\r' before every '\n', as an editor on Windows might. The check sums were made
        // without it, so the reader has to leave it out before it compares them.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    writeText(file_, crlf);

    store().open(file_.string());
    EXPECT_TRUE(store().getBool("isFirstLoad"));
    EXPECT_EQ(store().getInt("count"), 3);
    EXPECT_EQ(store().getFloat("AdScaleRatio"), 1.5f);
    EXPECT_TRUE(g_storeLogs.empty()) << g_storeLogs.front();
}

// What is at the store's path when the game cannot read it: each is logged once, kept under a
// dated name and never written over, and the launch neither blocks nor fails.
TEST_F(StoreTest, AnUnreadableFileIsMovedAsideNeverReplaced) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::function<bool(const fs::path&)> kept; // the moved-aside thing is still what it was
    };
    // Each case makes the obstacle and later proves that it was kept. In the last one the header
    // line is 13 bytes, so the file is kMaxFileBytes + 13 bytes long and just over the limit.
    const Case cases[] = {
        {"a directory",
         [](const fs::path& p) {
             fs::create_directories(p);
             writeText(p / "inside", "mine");
         },
         [](const fs::path& p) { return fs::is_directory(p) && readText(p / "inside") == "mine"; }},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         [](const fs::path& p) { return fs::is_fifo(p); }},
        {"a file without read permission",
         [](const fs::path& p) {
             writeText(p, "brio-store 1\nsecret\n");
             fs::permissions(p, fs::perms::none);
         },
         [](const fs::path& p) {
             // The test gives itself read access to look inside. It runs both before and after the
             // store's flush, and repeating it changes nothing.
             fs::permissions(p, fs::perms::owner_read);
             return readText(p) == "brio-store 1\nsecret\n";
         }},
        // Not parsed at all: a file of newlines this size once took a minute and gigabytes.
        {"a file larger than any store",
         [](const fs::path& p) { writeText(p, "brio-store 1\n" + std::string(Store::kMaxFileBytes, '\n')); },
         [](const fs::path& p) { return fs::file_size(p) == size_t(Store::kMaxFileBytes) + 13; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "a file without read permission" && ::geteuid() == 0)
            continue; // the superuser reads every file
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        g_storeLogs.clear();
        brio::resetLogOnce();
        c.make(file_);

        // Opening must come back by itself; should it block, a writer that comes and goes lets
        // it go on, so that the failure is reported rather than the test hanging.
        auto opened = std::async(std::launch::async, [&] { store().open(file_.string()); });
        if (opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Opening a FIFO for reading waits until a writer appears. This non-blocking open for
            // writing succeeds only if a reader is waiting and then releases it; otherwise it
            // fails at once and there is nothing to close. Leaving without it would hang as well,
            // because the future of std::async waits in its destructor.
            int fd = ::open(file_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            opened.wait();
            ADD_FAILURE() << "opening the store blocked";
        }
        EXPECT_EQ(g_storeLogs.size(), 1u);
        std::vector<fs::path> aside;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind("store.txt.unreadable-", 0) == 0)
                aside.push_back(e.path());
        ASSERT_EQ(aside.size(), 1u) << "moved aside under a dated name";
        // Only the length is compared, since the date differs on each run: 21 characters up to the
        // dash and 15 for the date and time, 36 in all.
        EXPECT_EQ(aside[0].filename().string().size(),
                  std::string("store.txt.unreadable-20261225-120000").size());
        EXPECT_TRUE(c.kept(aside[0]));

        // The store goes on, empty, and its first flush leaves the moved file alone.
        EXPECT_FALSE(store().has("isFirstLoad"));
        store().setBool("isFirstLoad", true);
        EXPECT_TRUE(store().flush());
        EXPECT_TRUE(c.kept(aside[0]));
        // Reopening shows that the new file is an ordinary one: the value comes back and the
        // message count stays at one.
        store().close();
        store().open(file_.string());
        EXPECT_TRUE(store().getBool("isFirstLoad"));
        EXPECT_EQ(g_storeLogs.size(), 1u) << "logged once";
        store().close();
    }
}

// Several values written together are seen together by a flush from another thread: a file
// read at any moment holds all of them or none.
TEST_F(StoreTest, ValuesWrittenTogetherReachTheFileTogether) {
    store().open(file_.string());
    ASSERT_TRUE(store().flush());
    // Builds 55 lock entries and one "first" entry, 56 in all, under keys of their own for each
    // round. The last field says whether a value already there is kept: true for the locks, false
    // for "first".
    auto batchOf = [](int round) {
        std::vector<Store::Entry> batch;
        for (int i = 0; i < 55; ++i)
            batch.push_back({"r" + std::to_string(round) + "_lock_" + std::to_string(i), 'b', 1, true});
        batch.push_back({"r" + std::to_string(round) + "_first", 'b', 1, false});
        return batch;
    };
    std::atomic<bool> done{false};
    std::thread host([&] {
        while (!done)
            store().flush();
    });
    for (int round = 0; round < 12; ++round) {
        store().setAll(batchOf(round));
        for (int look = 0; look < 3; ++look) {
            std::vector<std::pair<std::string, Store::Value>> seen;
            ASSERT_TRUE(Store::readFile(file_.string(), seen));
            // The trailing underscore matters: without it, round 1 would also count the keys of
            // rounds 10 and 11.
            const std::string prefix = "r" + std::to_string(round) + "_";
            size_t ofRound = 0;
            for (const auto& [key, value] : seen)
                ofRound += key.rfind(prefix, 0) == 0;
            // Zero means that no flush has written this round yet, and 56 that one has. A number
            // between them would mean that a flush saw the batch half applied.
            EXPECT_TRUE(ofRound == 0 || ofRound == 56) << ofRound << " of 56 in round " << round;
        }
    }
    done = true;
    host.join();

    // By now the keys of round 0 exist. Before the batch is applied again, one lock and "first"
    // are set to false and another lock is removed, so keeping, overwriting and adding are each
    // tried once.
    const std::vector<Store::Entry> batch = batchOf(0);
    store().setBool("r0_lock_3", false);
    store().setBool("r0_first", false);
    store().remove("r0_lock_4");
    // A key that is there keeps its value when the batch says so; the others are written.
    store().setAll(batch);
    EXPECT_FALSE(store().getBool("r0_lock_3"));
    EXPECT_TRUE(store().getBool("r0_first"));
    EXPECT_TRUE(store().getBool("r0_lock_4"));
}

} // namespace

TEST_F(StoreTest, ARepeatedKeyKeepsTheLastValueAndIsReported) {
    store().setInt("HandSpa_1", 1);
    store().open(file_.string());
    store().setInt("HandSpa_1", 7);
    ASSERT_TRUE(store().flush());
    const std::string text = readText(file_);
    const size_t line = text.find("i HandSpa_1 7");
    ASSERT_NE(line, std::string::npos);
    // Takes the store's own line with its check sum and line break, so only the other lines need
    // to be built by hand.
    const std::string valueLine = text.substr(line, text.find('\n', line) + 1 - line);
    const std::string first = "i HandSpa_1 1";
    // The same key twice, the first one with a value of its own; the end line counts both.
    std::string twice = "brio-store 1\n" + first + " " + [&] {
        char crc[16];
        // The check sum covers the line's text up to, but not including, the space before it. It
        // is written as eight hex digits, which fit the buffer with their terminating zero.
        std::snprintf(crc, sizeof crc, "%08x", brio::crc32(first.data(), first.size()));
        return std::string(crc);
    }() + "\n" + valueLine;
    const std::string end = "end 2";
    char crc[16];
    // The end line has a check sum as well and counts the value lines. With two of them counted
    // correctly, the repeated key is the only thing left to report.
    std::snprintf(crc, sizeof crc, "%08x", brio::crc32(end.data(), end.size()));
    twice += end + " " + crc + "\n";
    store().close();
    writeText(file_, twice);
    g_storeLogs.clear();
    store().open(file_.string());
    EXPECT_EQ(store().getInt("HandSpa_1"), 7);
    ASSERT_EQ(g_storeLogs.size(), 1u);
    EXPECT_NE(g_storeLogs[0].find("'HandSpa_1' again on line 3"), std::string::npos) << g_storeLogs[0];
}

// Whatever is left at the temporary file's name is removed, never written through.
TEST_F(StoreTest, WhatIsAtTheTemporaryNameIsNeverFollowedNorInTheWay) {
    const fs::path tmp = file_.string() + ".tmp";
    const fs::path victim = dir_ / "victim.txt";
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a symlink to another file", [&] { fs::create_symlink(victim, tmp); }},
        {"a dangling symlink", [&] { fs::create_symlink(dir_ / "nowhere", tmp); }},
        {"an empty directory", [&] { fs::create_directory(tmp); }},
        {"a directory with a file in it",
         [&] {
             fs::create_directory(tmp);
             writeText(tmp / "inside", "x");
         }},
        {"a stale file of a killed write", [&] { writeText(tmp, "brio-store 1\ni half"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        writeText(victim, "precious");
        // Runs after the folder is rebuilt and the victim written, as the first case links to that
        // file.
        c.make();
        store().open(file_.string());
        store().setBool("HandSpa_2", false);
        EXPECT_TRUE(store().flush());
        // Writing through the link would have replaced this text, and through the dangling link it
        // would have created "nowhere". Renaming the link itself into place would leave the
        // store's path a symlink, which the check after these rules out.
        EXPECT_EQ(readText(victim), "precious");
        EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
        EXPECT_FALSE(fs::is_symlink(file_));
        std::vector<std::pair<std::string, Store::Value>> seen;
        std::string problem;
        ASSERT_TRUE(Store::readFile(file_.string(), seen, &problem));
        EXPECT_EQ(problem, "");
        EXPECT_EQ(seen.size(), 1u);
        store().close();
    }
}

// The writer thread: flushes return without waiting for the disk, flushes that come together are
// one write, and every flushed value is in the file soon after.
class StoreWriterTest : public StoreTest {
  protected:
    // The base SetUp chooses Immediate mode, so Background must be set after it.
    void SetUp() override {
        StoreTest::SetUp();
        store().setWriteMode(Store::WriteMode::Background);
    }
    // The file as the disk has it now, without waiting for the writer.
    std::map<std::string, double> onDisk() {
        std::vector<std::pair<std::string, Store::Value>> seen;
        std::string problem;
        Store::parseText(readText(file_), seen, problem);
        std::map<std::string, double> out;
        for (const auto& [k, v] : seen)
            out[k] = v.number;
        return out;
    }
};

TEST_F(StoreWriterTest, KeysFlushedOneAfterAnotherAreOneWriteOnDiskWithinATenthOfASecond) {
    store().open(file_.string());
    // The counter belongs to the shared store and may already stand above zero, so only the
    // difference counts.
    const unsigned long before = store().writeCount();
    const auto start = std::chrono::steady_clock::now();
    // A rewarded video's request: two keys, a flush after each, in one frame.
    store().setBool("RewardedVideoAdStatus", false);
    EXPECT_TRUE(store().flush());
    store().setBool("isVideoCompleted", false);
    EXPECT_TRUE(store().flush());
    store().setBool("isVideoClosed", true);
    EXPECT_TRUE(store().flush());
    const auto handed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(handed, std::chrono::milliseconds(5)) << "the flushes waited for the disk";
    // The five seconds only keep the loop from running forever. The real limit is the 100
    // milliseconds checked afterwards.
    while (onDisk().size() < 3 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::yield();
    const auto landed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(onDisk().size(), 3u);
    EXPECT_LT(landed, std::chrono::milliseconds(100));
    EXPECT_TRUE(store().waitForWriter());
    EXPECT_EQ(store().writeCount() - before, 1u) << "three flushes of one frame are one write";
    EXPECT_EQ(store().saveState(), Store::SaveState::Saved);
}

TEST_F(StoreWriterTest, FlushesThatComeWhileItWritesAreCoalescedAndTheLastValueWins) {
    store().open(file_.string());
    const unsigned long before = store().writeCount();
    for (int i = 1; i <= 500; ++i) {
        store().setInt("counter", i);
        store().flush();
    }
    EXPECT_TRUE(store().waitForWriter());
    EXPECT_EQ(onDisk()["counter"], 500);
    // The writer may pick up any of the 500 values on the way, so the exact number of writes
    // depends on timing. The bound only demands that flushes are merged; the last value must be on
    // disk whatever the timing.
    EXPECT_LT(store().writeCount() - before, 50u);
}

// A write that fails is tried again until it succeeds; meanwhile the store says it is not saved.
TEST_F(StoreWriterTest, AFailedWriteIsRetriedUntilTheFolderIsThere) {
    const fs::path sub = dir_ / "later";
    // file_ is redirected so that onDisk reads the same path as the store. The folder is left out
    // on purpose.
    file_ = sub / "store.txt";
    store().open(file_.string());
    store().setBool("HandSpa_3", false);
    // True means only that the writer took the job. The failure shows in waitForWriter and
    // saveState.
    EXPECT_TRUE(store().flush()) << "handed to the writer";
    EXPECT_FALSE(store().waitForWriter());
    EXPECT_EQ(store().saveState(), Store::SaveState::Failed);
    EXPECT_EQ(g_storeLogs.size(), 1u);
    fs::create_directories(sub);
    const auto start = std::chrono::steady_clock::now();
    // No flush is called after the folder appears, so reaching Saved proves that the writer tried
    // again by itself.
    while (store().saveState() != Store::SaveState::Saved &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        std::this_thread::yield();
    EXPECT_EQ(store().saveState(), Store::SaveState::Saved);
    EXPECT_EQ(onDisk().count("HandSpa_3"), 1u);
    EXPECT_EQ(g_storeLogs.size(), 1u) << "the retries say nothing more";
}

// A small file system that fills up: the store stays whole on disk, says it is not saved, and is
// written as soon as there is room again.
TEST_F(StoreWriterTest, AFullDiskKeepsTheOldFileAndTheValueIsWrittenOnceThereIsRoom) {
    const fs::path mnt = dir_ / "small";
    fs::create_directories(mnt);
    const std::string cmd = "mount -t tmpfs -o size=16k tmpfs '" + mnt.string() + "' 2>/dev/null";
    // The user is checked first, so the mount command is not even run without root.
    if (::geteuid() != 0 || std::system(cmd.c_str()) != 0)
        GTEST_SKIP()
            << "no small file system can be mounted here (needs root and mount rights): the full-disk "
               "case is not tried";
    // Unmounts on every way out of the test, including a failed ASSERT. It runs before TearDown,
    // which could not remove a folder that is still a mount point.
    struct Unmount {
        fs::path p;
        ~Unmount() { (void)std::system(("umount '" + p.string() + "'").c_str()); }
    } unmount{mnt};
    file_ = mnt / "lumivale.store";
    store().open(file_.string());
    store().setBool("isFirstLoad", true);
    ASSERT_TRUE(store().flush());
    // The first version must have reached the disk before the space is used up, as it is the old
    // file that has to survive.
    ASSERT_TRUE(store().waitForWriter());
    const fs::path filler = mnt / "filler";
    {
        std::ofstream f(filler, std::ios::binary);
        const std::string block(4096, 'x');
        // Flushing after each block makes a full disk show at that block instead of staying hidden
        // in the stream's buffer. The loop ends at the first write that fails.
        while (f.write(block.data(), block.size()) && f.flush()) {
        }
    }
    store().setBool("MakeupView_3", false);
    store().flush();
    EXPECT_FALSE(store().waitForWriter());
    EXPECT_EQ(store().saveState(), Store::SaveState::Failed);
    auto disk = onDisk();
    EXPECT_EQ(disk.count("isFirstLoad"), 1u) << "the old file is still there, whole";
    EXPECT_EQ(disk.count("MakeupView_3"), 0u);
    EXPECT_FALSE(fs::exists(file_.string() + ".tmp")) << "no half-written file is left";
    // Frees the room and nothing more: as no flush follows, the pending value can only arrive
    // through the writer's own retry.
    fs::remove(filler);
    const auto start = std::chrono::steady_clock::now();
    while (store().saveState() != Store::SaveState::Saved &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        std::this_thread::yield();
    disk = onDisk();
    EXPECT_EQ(disk.count("MakeupView_3"), 1u) << "written once there was room";
    store().close();
}
