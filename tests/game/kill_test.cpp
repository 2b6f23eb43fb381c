// A child process seeds the store as a first launch does, then unlocks items and counts, flushing
// after every write and telling the parent what it flushed; the parent kills it at a random moment,
// hundreds of times, half of them during a first launch. After every kill the store must read back
// whole, keep every value that was flushed, and hold all of the seeding or none of it.
#include "GameTestEnv.h"

#include "app/GameApplication.h"

#include <brio/base.h>
#include <brio/store.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

void say(int fd, const std::string& line) {
    const std::string l = line + "\n";
    ssize_t ignored = ::write(fd, l.data(), l.size());
    (void)ignored;
}

// The child: never returns. Every line it writes names a value that was flushed before it.
[[noreturn]] void child(const std::string& path, int out, uint32_t seed) {
    brio::setLogQuiet(true);
    brio::Store& store = brio::Store::instance();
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
    for (size_t i = 0;; ++i) {
        if (i < locks.size() && random() % 2) {
            store.setBool(locks[i], false);
            if (store.flush()) say(out, "open " + locks[i]);
        }
        store.setInt("killTestCounter", ++counter);
        store.setBool("FullScreenAdStatus", counter % 2 == 0);
        if (store.flush()) say(out, "count " + std::to_string(counter));
    }
}

} // namespace

TEST(KillTest, EveryKillLeavesAWholeStoreWithEverythingFlushed) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lumivale-kill-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "lumivale.store").string();

    constexpr int kKills = 240;
    std::mt19937 random(20261225);
    std::set<std::string> opened; // flushed as unlocked, so never locked again
    int lastCount = 0, killedSeeding = 0, survived = 0;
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

        // Wait until the child has said a random number of things, then let a random amount of
        // work pass: the kill lands before, inside or after any write or flush.
        std::string said;
        // -1: not even the start, so that the kill lands anywhere in the launch and its seeding.
        const int waitFor = int(random() % 5) - 1;
        int lines = -1; // "started" counts as none
        char buf[4096];
        while (lines < waitFor) {
            const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
            if (n <= 0) break;
            said.append(buf, size_t(n));
            lines = int(std::count(said.begin(), said.end(), '\n')) - 1;
        }
        volatile uint64_t spin = 0;
        // From the start the launch and its seeding are under way: a kill may land anywhere in them.
        for (uint64_t i = random() % (waitFor <= 0 ? 30000000 : 3000000); i > 0; --i)
            spin = spin + i;
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";
        ssize_t n;
        while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0)
            said.append(buf, size_t(n));
        ::close(pipeFds[0]);
        bool seeded = false;
        size_t at = 0;
        while (true) {
            const size_t nl = said.find('\n', at);
            if (nl == std::string::npos) break;
            const std::string line = said.substr(at, nl - at);
            at = nl + 1;
            if (line == "seeded") seeded = true;
            if (line.rfind("open ", 0) == 0) opened.insert(line.substr(5));
            if (line.rfind("count ", 0) == 0) lastCount = std::atoi(line.c_str() + 6);
        }

        std::vector<std::pair<std::string, brio::Store::Value>> entries;
        std::string problem;
        if (!std::filesystem::exists(path)) {
            EXPECT_FALSE(seeded) << "the seeding was flushed, and the file is gone";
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
            EXPECT_FALSE(seeded) << "the seeding was flushed but is not in the file";
            ++killedSeeding;
        }
        for (const std::string& key : opened) {
            ASSERT_TRUE(values.count(key)) << key;
            EXPECT_EQ(values[key].number, 0) << key << " was flushed as opened";
        }
        const int count = values.count("killTestCounter") ? int(values["killTestCounter"].number) : 0;
        EXPECT_GE(count, lastCount) << "a flushed count was lost";
        lastCount = count;
        ++survived;
    }
    // Each kill was survived; some of them must have come before the seeding reached the file, or
    // the moments chosen never tried the first launch.
    EXPECT_EQ(survived, kKills);
    EXPECT_GT(killedSeeding, 0);
    std::printf("kill test: %d kills survived, %d of them before the seeding was flushed\n", survived,
                killedSeeding);
    std::filesystem::remove_all(dir);
}
