// A child process seeds the store as a first launch does, then unlocks items and counts, flushing
// after every write (the flushes go to the store's writer thread, as in the app) and telling the
// parent what it flushed and when; the parent kills it at a random moment, or the moment a write
// is under way, hundreds of times, half of them during a first launch. After every kill the store
// must read back whole, hold all of the seeding or none of it, and keep every value flushed more
// than a tenth of a second before the kill; newer ones may still have been on their way.
#include "GameTestEnv.h"

#include "app/GameApplication.h"

#include <brio/base.h>
#include <brio/store.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <poll.h>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The clock both processes read: nanoseconds of the system's monotonic clock.
int64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

constexpr int64_t kWindowNs = 100'000'000; // a flushed value is on disk within this

void say(int fd, const std::string& line) {
    const std::string l = line + " " + std::to_string(nowNs()) + "\n";
    ssize_t ignored = ::write(fd, l.data(), l.size());
    (void)ignored;
}

// The child: never returns. Every line it writes names a value that was flushed before it, and
// when; a short pause between rounds keeps it from flooding the pipe.
[[noreturn]] void child(const std::string& path, int out, uint32_t seed) {
    brio::setLogQuiet(true);
    brio::Store& store = brio::Store::instance();
    store.setWriteMode(brio::Store::WriteMode::Background);
    store.open(path);
    say(out, "started");
    if (!store.getBool("isFirstLoad")) {
        seedFirstLaunch(store);
        say(out, "seeded");
    }
    std::mt19937 random(seed);
    const std::set<std::string> seeded = freshInstallLocks();
    std::vector<std::string> locks(seeded.begin(), seeded.end());
    std::shuffle(locks.begin(), locks.end(), random);
    int counter = store.getInt("killTestCounter");
    const timespec pause{0, 300'000};
    for (size_t i = 0;; ++i) {
        if (i < locks.size() && random() % 2) {
            store.setBool(locks[i], false);
            if (store.flush()) say(out, "open " + locks[i]);
        }
        store.setInt("killTestCounter", ++counter);
        store.setBool("FullScreenAdStatus", counter % 2 == 0);
        if (store.flush()) say(out, "count " + std::to_string(counter));
        nanosleep(&pause, nullptr);
    }
}

struct Said {
    std::string what;
    int64_t at = 0;
};

std::vector<Said> lines(const std::string& text) {
    std::vector<Said> out;
    size_t at = 0;
    while (true) {
        const size_t nl = text.find('\n', at);
        if (nl == std::string::npos) break;
        const std::string line = text.substr(at, nl - at);
        at = nl + 1;
        const size_t sp = line.rfind(' ');
        if (sp == std::string::npos) continue;
        out.push_back({line.substr(0, sp), std::atoll(line.c_str() + sp + 1)});
    }
    return out;
}

} // namespace

TEST(KillTest, EveryKillLeavesAWholeStoreWithEverythingFlushedBeforeTheWindow) {
    // On the build's disk rather than a memory file system, so that a write takes the time it takes.
    const std::filesystem::path dir =
        std::filesystem::current_path() / ("lumivale-kill-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "lumivale.store").string(), tmp = path + ".tmp";

    constexpr int kKills = 240;
    std::mt19937 random(20261225);
    std::set<std::string> opened; // flushed as unlocked, long enough ago: never locked again
    int lastCount = 0, killedSeeding = 0, survived = 0, insideWrite = 0, pending = 0, lost = 0;
    int64_t newestLostNs = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        if (kill % 2 == 0) { // a fresh install: this launch seeds
            std::filesystem::remove(path);
            opened.clear();
            lastCount = 0;
        }
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const uint32_t childSeed = random();
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipeFds[0]);
            child(path, pipeFds[1], childSeed);
        }
        ::close(pipeFds[1]);
        ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);

        // Every third kill waits for a write to be under way (its temporary file is there) and
        // lands in it; the others come after a random time, anywhere in the launch, the seeding
        // or the flushes. The pipe is read all the while, so the child never waits on it.
        std::string said;
        char buf[4096];
        auto drain = [&] {
            ssize_t n;
            while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0)
                said.append(buf, size_t(n));
        };
        const bool aimed = kill % 3 == 2;
        const int64_t start = nowNs(), delay = int64_t(random() % 60'000'000);
        const int64_t giveUp = start + 2'000'000'000;
        struct stat st {};
        while (true) {
            drain();
            const int64_t t = nowNs();
            if (aimed ? (::lstat(tmp.c_str(), &st) == 0 && said.find("started") != std::string::npos) ||
                            t > giveUp
                      : t - start >= delay)
                break;
        }
        const int64_t killedAt = nowNs();
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";
        ::fcntl(pipeFds[0], F_SETFL, 0);
        drain();
        ::close(pipeFds[0]);
        if (::lstat(tmp.c_str(), &st) == 0) ++insideWrite; // between a write's new file and its rename

        bool seededLongAgo = false;
        int newestCount = 0, settledCount = 0;
        std::set<std::string> openedNow;
        for (const Said& s : lines(said)) {
            const bool settled = s.at < killedAt - kWindowNs;
            if (s.what == "seeded" && settled) seededLongAgo = true;
            if (s.what.rfind("open ", 0) == 0) {
                if (settled) opened.insert(s.what.substr(5));
                openedNow.insert(s.what.substr(5));
            }
            if (s.what.rfind("count ", 0) == 0) {
                const int n = std::atoi(s.what.c_str() + 6);
                newestCount = std::max(newestCount, n);
                if (settled) settledCount = std::max(settledCount, n);
            }
        }

        std::vector<std::pair<std::string, brio::Store::Value>> entries;
        std::string problem;
        if (!std::filesystem::exists(path)) {
            EXPECT_FALSE(seededLongAgo)
                << "the seeding was flushed long before the kill, and the file is gone";
            ++survived;
            ++killedSeeding;
            continue;
        }
        ASSERT_TRUE(brio::Store::readFile(path, entries, &problem));
        EXPECT_EQ(problem, "") << "the file must read back whole";
        std::map<std::string, brio::Store::Value> values(entries.begin(), entries.end());
        const bool flag = values.count("isFirstLoad") && values["isFirstLoad"].number == 1;
        size_t locks = 0;
        for (const std::string& key : freshInstallLocks())
            locks += values.count(key);
        if (flag) {
            EXPECT_EQ(locks, 55u) << "the first-launch flag without all of its locks";
        } else {
            EXPECT_EQ(locks, 0u) << "locks without the first-launch flag";
            EXPECT_FALSE(seededLongAgo)
                << "the seeding was flushed long before the kill but is not in the file";
            ++killedSeeding;
        }
        for (const std::string& key : opened) {
            ASSERT_TRUE(values.count(key)) << key;
            EXPECT_EQ(values[key].number, 0) << key << " was flushed as opened long before the kill";
        }
        const int count = values.count("killTestCounter") ? int(values["killTestCounter"].number) : 0;
        EXPECT_GE(count, std::max(lastCount, settledCount))
            << "a count flushed long before the kill was lost";
        if (count < newestCount) {
            // Flushed within the window and not yet on disk: the write was still to come.
            ++pending;
            lost += newestCount - count;
            for (const Said& s : lines(said))
                if (s.what.rfind("count ", 0) == 0 && std::atoi(s.what.c_str() + 6) > count)
                    newestLostNs = std::max(newestLostNs, killedAt - s.at);
        }
        for (const std::string& key : openedNow)
            if (values.count(key) && values[key].number == 0) opened.insert(key);
        lastCount = count;
        ++survived;
    }
    EXPECT_EQ(survived, kKills);
    // Some kills came before the seeding reached the file, or the moments chosen never tried the
    // first launch; and enough of them landed inside a write, or the test never tried the moment
    // that matters most.
    EXPECT_GT(killedSeeding, 0);
    EXPECT_GE(insideWrite, 50);
    EXPECT_LE(newestLostNs, kWindowNs);
    std::printf(
        "kill test: %d kills survived, %d before the seeding was on disk, %d inside a write, %d with "
        "flushes still on their way (%d counts, the oldest flushed %.1f ms before the kill), none lost "
        "from before the window\n",
        survived, killedSeeding, insideWrite, pending, lost, double(newestLostNs) / 1e6);
    std::filesystem::remove_all(dir);
}
