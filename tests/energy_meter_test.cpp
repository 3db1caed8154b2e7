// The driver's meter routines against a scripted meter: the description, the order of describing
// and starting, and the idle energy as a plain difference of two readings.
#include <gtest/gtest.h>

#include <chrono>

#include "benchmark.h"
#include "energy_meter.h"
#include "energy_readings.h"
#include "scripted_meter.h"

namespace {

// Drives the program's meter set-up and idle measurement with a scripted meter in place of real
// hardware, then checks the printed text, the exit status, the energy and the number of calls. A
// script has to be set before the driver touches the meter. The idle test initialises once and
// sets a new script for each case, relying on the read count starting again with each script.
TEST(EnergyMeter, InitDescribesTheMeterThenStartsIt) {
    scripted_meter::Script script;
    script.source = "Scripted meter";
    script.precision = 7;
    script.interval = 1000;
    scripted_meter::set(script);
    energymon em;
    testing::internal::CaptureStdout();
    initEnergymon(em);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "EnergyMon initialize source framework: Scripted meter \n\tPrecision 7 microjoule\n"
              "\tInterval 1000 microseconds\n");
    EXPECT_EQ(scripted_meter::initCount(), 1);
    // Starting the meter must not consume a reading.
    EXPECT_EQ(scripted_meter::readCount(), 0);
}

TEST(EnergyMeter, LongSourceNameIsCutTo254Characters) {
    scripted_meter::Script script;
    script.source = std::string(300, 's');
    scripted_meter::set(script);
    energymon em;
    testing::internal::CaptureStdout();
    initEnergymon(em);
    const std::string out = testing::internal::GetCapturedStdout();
    // Only the first line is compared, as the precision and interval follow it; the space after
    // the name survives the cut.
    EXPECT_EQ(out.substr(0, out.find('\n')),
              "EnergyMon initialize source framework: " + std::string(254, 's') + " ");
}

TEST(EnergyMeterDeathTest, NoMeterStopsTheProgram) {
    scripted_meter::Script script;
    script.getDefaultResult = -1;
    scripted_meter::set(script);
    energymon em;
    // The statement runs in a child process, so its exit leaves the test program running; the
    // pattern is matched against standard error.
    EXPECT_EXIT(initEnergymon(em), testing::ExitedWithCode(1), "^energymon fails to initialize: ");
}

TEST(EnergyMeter, IdleEnergyIsTheDifferenceOverTheIdleSleep) {
    const struct {
        int idleSeconds;
        std::vector<uint64_t> readings;
        // The difference is taken in unsigned 64-bit arithmetic before it becomes a double: 100 -
        // 500 gives 2^64 - 400. Both that result and the literal round to the same double, so an
        // exact comparison works.
        double energy;
        double minSeconds, maxSeconds;
    } cases[] = {
        {1, {1000, 251000}, 250000.0, 0.9, 5.0},
        {0, {5, 12}, 7.0, 0.0, 0.5},
        {-3, {5, 12}, 7.0, 0.0, 0.5},                         // a negative period sleeps not at all
        {0, {500, 100}, 18446744073709551216.0, 0.0, 0.5},    // a lower end reading wraps
    };
    scripted_meter::set({});
    energymon em;
    initEnergymon(em);
    for (const auto& c : cases) {
        scripted_meter::Script script;
        script.readings = c.readings;
        scripted_meter::set(script);
        IdleDurationSeconds = c.idleSeconds;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(messureIdleEnergy(em), c.energy) << c.idleSeconds;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(seconds, c.minSeconds);
        // The upper limit leaves room for a busy machine, yet still shows that a zero or negative
        // period does not sleep for a second.
        EXPECT_LT(seconds, c.maxSeconds);
        EXPECT_EQ(scripted_meter::readCount(), 2);
    }
}

TEST(EnergyMeter, AFailedReadingIsNeverSubtracted) {
    // One meter through one run: readings of 0 are a meter without counters until it has read
    // more than 0, and failures from then on.
    const struct {
        uint64_t start, end;
        double energy;
        bool named;
    } pairs[] = {
        {0, 0, 0.0, false},              // no counter yet: no line for every phase
        {0, 1000, 1000.0, false},        // a counter that starts at 0
        {1000, 0, 0.0, true},            // the end reading failed
        {0, 5000, 0.0, true},            // the start reading failed
        {0, 0, 0.0, true},
        {5000, 7000, 2000.0, false},
        {7000, 6000, 18446744073709550616.0, false},  // lower, not failed: the plain difference
    };
    scripted_meter::set({});
    energymon em;
    initEnergymon(em);
    scripted_meter::Script script;
    for (const auto& p : pairs) script.readings.insert(script.readings.end(), {p.start, p.end});
    scripted_meter::set(script);
    IdleDurationSeconds = 0;
    int sample = 0;
    for (const auto& p : pairs) {
        measureEnergyOf("idle", 7, sample);
        testing::internal::CaptureStderr();
        EXPECT_EQ(messureIdleEnergy(em), p.energy) << "pair " << sample;
        const std::string line = "a meter reading failed: the idle phase of ConfigID 7, sample " +
                                 std::to_string(sample) + ", gets energy 0\n";
        EXPECT_EQ(testing::internal::GetCapturedStderr(), p.named ? line : "") << "pair " << sample;
        ++sample;
    }
}

}  // namespace
