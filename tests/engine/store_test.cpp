#include "brio/base.h"
#include "brio/store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using brio::Store;

namespace {

std::vector<std::string> g_storeLogs;
void collectStoreLogs(brio::LogLevel, std::string_view tag, std::string_view message) {
    if (tag == "store") g_storeLogs.emplace_back(message);
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A string literal with its embedded zero bytes.
template <size_t N> std::string bytes(const char (&s)[N]) {
    return std::string(s, N - 1);
}

void writeText(const fs::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << s;
}

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("brio-store-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "store.txt";
        g_storeLogs.clear();
        brio::resetLogOnce();
        brio::setLogQuiet(true);
        brio::setLogSink(collectStoreLogs);
    }
    void TearDown() override {
        Store::instance().close();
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
    for (size_t i = 0; i < kAwkwardKeys.size(); ++i)
        store().setInt(kAwkwardKeys[i], int(i) * 7 - 20);
    store().setBool("isFirstLoad", true);
    store().setBool("off", false);
    store().setInt("min", INT_MIN);
    store().setInt("max", INT_MAX);
    store().setFloat("AdScaleRatio", 1.0f);
    store().setFloat("tiny", 1.17549435e-38f);
    store().setFloat("third", 1.0f / 3);
    store().setFloat("negative", -2.5e7f);
    ASSERT_TRUE(store().flush());

    store().close();
    EXPECT_FALSE(store().has("isFirstLoad")) << "close forgets what is in memory";

    store().open(file_.string());
    for (size_t i = 1; i < kAwkwardKeys.size(); ++i)
        EXPECT_EQ(store().getInt(kAwkwardKeys[i]), int(i) * 7 - 20) << "key '" << kAwkwardKeys[i] << "'";
    EXPECT_TRUE(store().getBool("isFirstLoad"));
    EXPECT_EQ(store().peek("isFirstLoad").type, 'b');
    EXPECT_TRUE(store().has("off"));
    EXPECT_FALSE(store().getBool("off", true));
    EXPECT_EQ(store().getInt("min"), INT_MIN);
    EXPECT_EQ(store().getInt("max"), INT_MAX);
    EXPECT_EQ(store().peek("max").type, 'i');
    EXPECT_EQ(store().getFloat("AdScaleRatio"), 1.0f);
    EXPECT_EQ(store().getFloat("tiny"), 1.17549435e-38f);
    EXPECT_EQ(store().getFloat("third"), 1.0f / 3);
    EXPECT_EQ(store().getFloat("negative"), -2.5e7f);
    EXPECT_EQ(store().peek("third").type, 'f');
    EXPECT_TRUE(g_storeLogs.empty()) << g_storeLogs.front();

    std::vector<std::pair<std::string, Store::Value>> seen;
    ASSERT_TRUE(Store::readFile(file_.string(), seen));
    EXPECT_EQ(seen.size(), kAwkwardKeys.size() + 7); // isFirstLoad is among the awkward keys
}

TEST_F(StoreTest, AbsentKeysGiveTheCallersDefault) {
    store().open((dir_ / "never-written").string());
    EXPECT_FALSE(store().has("HandSpa_5"));
    EXPECT_FALSE(store().getBool("HandSpa_5"));
    EXPECT_TRUE(store().getBool("HandSpa_5", true));
    EXPECT_EQ(store().getInt("x", 42), 42);
    EXPECT_EQ(store().getFloat("AdScaleRatio"), 0.0f);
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
    store().open((dir_ / "other.txt").string());
    EXPECT_FALSE(store().has("first"));
    EXPECT_EQ(store().path(), (dir_ / "other.txt").string());
    store().setBool("second", true);
    ASSERT_TRUE(store().flush());
    store().open(file_.string());
    EXPECT_TRUE(store().getBool("first"));
    EXPECT_FALSE(store().has("second"));
}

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
             s[s.find("12345")] = '9';
             return s;
         },
         {"alpha", "delta", "gamma"},
         {"beta"}},
        {"garbage bytes in the middle",
         [&] {
             std::string s = good;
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
        brio::resetLogOnce();
        store().open(file_.string());
        store().close();
        store().open(file_.string());
        for (const auto& k : c.kept)
            EXPECT_TRUE(store().has(k)) << k;
        for (const auto& k : c.lost)
            EXPECT_FALSE(store().has(k)) << k;
        if (store().has("beta")) {
            EXPECT_EQ(store().getInt("beta"), 12345);
        }
        if (store().has("gamma")) {
            EXPECT_EQ(store().getFloat("gamma"), 0.25f);
        }
        EXPECT_EQ(g_storeLogs.size(), 1u) << "damage is logged once, however often the file is read";

        std::vector<std::pair<std::string, Store::Value>> seen;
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
    ASSERT_TRUE(Store::readFile(file_.string(), seen));
    EXPECT_EQ(seen[0].second.number, 5);
}

TEST_F(StoreTest, AFlushThatCannotWriteReportsFalseAndLogsOnce) {
    store().open((dir_ / "no-such-dir" / "store.txt").string());
    store().setBool("x", true);
    EXPECT_FALSE(store().flush());
    EXPECT_FALSE(store().flush());
    EXPECT_EQ(g_storeLogs.size(), 1u);
    EXPECT_TRUE(store().getBool("x")) << "the value stays in memory";
}

// The hook a browser copies the file on with: it runs once per flush that wrote the file, after
// the file holds the new values, and never for a flush that failed.
std::vector<std::string> g_flushed;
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
    store().setOnFlushed(nullptr);
    store().open(file_.string());
    ASSERT_TRUE(store().flush());
    const std::vector<std::string> expected = {file_.string() + " 1", file_.string() + " 2"};
    EXPECT_EQ(g_flushed, expected);
}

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
    EXPECT_EQ(store().getFloat("AdScaleRatio"), kWrites / 4.0f);
    EXPECT_TRUE(g_storeLogs.empty()) << g_storeLogs.front();
}

} // namespace
