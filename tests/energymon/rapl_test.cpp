// The RAPL meter against fake powercap trees: which zones it counts, its sum over packages, its
// wrap handling, and how it fails to start or to read.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "energymon.h"
#include "fake_powercap.h"

namespace {

// Each test builds its own fake zone tree, starts the meter through the slots of the record and
// compares whole sums in microjoules after rewriting counters. The tree is a local of the test
// body, so it is unmounted before TearDown finishes a meter that is still running. A non-null
// state marks a started meter, and the tests rely on that both to check a failed start and to
// avoid finishing twice.
class RaplMeter : public testing::Test {
   protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so no tree is
        // mounted over the host's /sys/class. TearDown still runs, and finds the null state that
        // em was initialised with.
        if (std::string reason = whyNoMountNamespace(); !reason.empty()) GTEST_SKIP() << reason;
        ASSERT_EQ(energymon_get_default(&em), 0);
    }
    void TearDown() override {
        if (em.state != nullptr) em.ffinish(&em);
    }

    // Starts the meter and gives what it printed on standard error.
    std::string start(int* result) {
        testing::internal::CaptureStderr();
        *result = em.finit(&em);
        return testing::internal::GetCapturedStderr();
    }

    energymon em{};
};

const std::string kZones = "/sys/class/powercap/intel-rapl/";

TEST_F(RaplMeter, SumsThePackageCountersAsTheyAreRewritten) {
    FakePowercap tree;
    tree.addZone("0", "package-0", 1000);
    // Recent Intel packages carry a third constraint, which a reader of constraints may choke on.
    tree.addZone("1", "package-1", 2000);
    const char* constraints[] = {"long_term", "short_term", "peak_power"};
    for (int i = 0; i < 3; ++i) {
        std::string c = "constraint_" + std::to_string(i);
        tree.write("1", c + "_name", constraints[i]);
        tree.write("1", c + "_power_limit_uw", "125000000");
        tree.write("1", c + "_time_window_us", i == 2 ? "0" : "976");
    }

    ASSERT_EQ(em.finit(&em), 0);
    EXPECT_EQ(em.fread(&em), 3000u);
    tree.setEnergy("0", 1500);
    tree.setEnergy("1", 2600);
    EXPECT_EQ(em.fread(&em), 4100u);
}

TEST_F(RaplMeter, LeavesOutPsysAndSubzones) {
    FakePowercap tree;
    tree.addZone("0", "package-0", 100);
    tree.addZone("0:0", "core", 40);
    tree.addZone("0:1", "uncore", 30);
    tree.addZone("1", "psys", 500);
    // The second package sits behind the psys zone, so a scan that stopped at the first zone that
    // is not a package would give 100 instead of 300.
    tree.addZone("2", "package-1", 200);

    ASSERT_EQ(em.finit(&em), 0);
    EXPECT_EQ(em.fread(&em), 300u);
    tree.setEnergy("0:0", 90);
    tree.setEnergy("0:1", 80);
    tree.setEnergy("1", 900);
    EXPECT_EQ(em.fread(&em), 300u);
    tree.setEnergy("2", 250);
    EXPECT_EQ(em.fread(&em), 350u);
}

// The meter's reading is a running total that starts at the sum of the raw counters, here 900 + 10
// = 910. A counter below its previous value has wrapped once, and its own range is added:
// package-0 going from 900 to 100 with range 1000 gives 100 + 1000 - 900 = 200. The ranges differ
// so that using one package's range for the other shows.
TEST_F(RaplMeter, UndoesTheWrapOfEachPackage) {
    FakePowercap tree;
    tree.addZone("0", "package-0", 900, 1000);
    tree.addZone("1", "package-1", 10, 5000);
    struct Step {
        uint64_t package0, package1, energy;  // the counters, and the energy since the last step
    };
    const Step steps[] = {
        {100, 20, 200 + 10},     // package-0 wraps
        {300, 30, 200 + 10},     // neither
        {50, 4990, 750 + 4960},  // package-0 again
        {60, 15, 10 + 25},       // package-1
    };

    ASSERT_EQ(em.finit(&em), 0);
    uint64_t last = em.fread(&em);
    EXPECT_EQ(last, 910u);
    for (const Step& step : steps) {
        tree.setEnergy("0", step.package0);
        tree.setEnergy("1", step.package1);
        uint64_t now = em.fread(&em);
        EXPECT_EQ(now - last, step.energy) << "at " << step.package0 << ", " << step.package1;
        last = now;
    }
}

TEST_F(RaplMeter, AFailedReadingGivesZeroAndTheNextOneTheTotal) {
    FakePowercap tree;
    tree.addZone("0", "package-0", 100);
    tree.addZone("1", "package-1", 200);
    ASSERT_EQ(em.finit(&em), 0);

    ASSERT_EQ(unlink(tree.path("1", "energy_uj").c_str()), 0);
    tree.setEnergy("0", 150);
    // Cleared first, so that an ENOENT left by an earlier call cannot satisfy the check below.
    errno = 0;
    EXPECT_EQ(em.fread(&em), 0u);
    EXPECT_EQ(errno, ENOENT);  // which tells the failure from a counter at 0
    tree.setEnergy("1", 260);
    // 150 + 260: the rise of package-0 during the failed reading is neither lost nor counted
    // twice.
    EXPECT_EQ(em.fread(&em), 410u);
}

TEST_F(RaplMeter, StartsOnceAndFinishesOnce) {
    FakePowercap tree;
    tree.addZone("0", "package-0", 100);
    ASSERT_EQ(em.finit(&em), 0);

    int result = 0;
    EXPECT_EQ(start(&result), "energymon-rapl: already started\n");
    EXPECT_NE(result, 0);
    // The refused second start leaves the running meter as it was.
    EXPECT_EQ(em.fread(&em), 100u);
    EXPECT_EQ(em.ffinish(&em), 0);
    EXPECT_EQ(em.state, nullptr);
    EXPECT_EQ(em.fread(&em), 0u);
    EXPECT_NE(em.ffinish(&em), 0);
}

TEST_F(RaplMeter, AStartThatFailsSaysWhyAndLeavesTheMeterStopped) {
    struct Case {
        const char* tree;
        std::function<void(FakePowercap&)> build;
        std::string err;
    };
    const Case cases[] = {
        {"no zone at all", [](FakePowercap&) {},
         "energymon-rapl: cannot read " + kZones +
             "intel-rapl:0/name: No such file or directory\n"},
        {"only a psys zone", [](FakePowercap& t) { t.addZone("0", "psys", 1); },
         "energymon-rapl: no package zone among the zones of /sys/class/powercap/intel-rapl\n"},
        {"a package without a counter",
         [](FakePowercap& t) {
             // The first package is complete, so this case shows that one unreadable package fails
             // the whole start.
             t.addZone("0", "package-0", 1);
             t.addZone("1", "package-1", 1);
             unlink(t.path("1", "energy_uj").c_str());
         },
         "energymon-rapl: cannot read " + kZones +
             "intel-rapl:1/energy_uj: No such file or directory\n"},
        {"a package without a wrap range",
         [](FakePowercap& t) {
             t.addZone("0", "package-0", 1);
             unlink(t.path("0", "max_energy_range_uj").c_str());
         },
         "energymon-rapl: cannot read " + kZones +
             "intel-rapl:0/max_energy_range_uj: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        // A fresh tree for each case, so no zone of the case before is found.
        FakePowercap tree;
        c.build(tree);
        int result = 0;
        EXPECT_EQ(start(&result), c.err);
        EXPECT_NE(result, 0);
        EXPECT_EQ(em.state, nullptr);
        EXPECT_EQ(em.fread(&em), 0u);
        EXPECT_NE(em.ffinish(&em), 0);
    }
}

// Runs body in a child process as the user nobody; gives what the child wrote on its standard
// output and standard error together, or a failure text when it did not end with status 0.
std::string asNobody(const std::function<void()>& body) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) return "no user nobody";
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    // Text still buffered here would be copied into the child and flushed into the pipe as if body
    // had printed it.
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        // Groups and group id go first, because after setuid the process no longer has the right
        // to change them.
        if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
            setuid(nobody->pw_uid) != 0)
            _exit(2);
        body();
        fflush(nullptr);
        // Ends the child without running destructors or the rest of the test, which belong to the
        // parent; that is why the flush above is explicit.
        _exit(0);
    }
    // While the parent held this end open, the read loop would never see the end of the output.
    close(out[1]);
    std::string text;
    char buffer[256];
    // Reads to the end before waiting, since a child blocked on a full pipe would never exit.
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed: " + text;
    return text;
}

// Current kernels let only root read energy_uj.
TEST_F(RaplMeter, ARootOnlyCounterStopsAnUnprivilegedStart) {
    FakePowercap tree;
    tree.addZone("0", "package-0", 100);
    ASSERT_EQ(chmod(tree.path("0", "energy_uj").c_str(), 0400), 0);

    // The child works on its own copy of em, so the parent's state stays null and TearDown has
    // nothing to finish. Giving up root cannot be undone, which also calls for a separate process.
    std::string seen = asNobody([this] {
        int started = em.finit(&em);
        uint64_t reading = em.fread(&em);
        int finished = em.ffinish(&em);
        printf("start %s, reading %llu, finish %s\n", started == 0 ? "ok" : "failed",
               static_cast<unsigned long long>(reading), finished == 0 ? "ok" : "failed");
    });
    EXPECT_EQ(seen, "energymon-rapl: cannot read " + kZones +
                        "intel-rapl:0/energy_uj: Permission denied\n"
                        "start failed, reading 0, finish failed\n");
}

}  // namespace
