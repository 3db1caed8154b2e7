// The default meter: the RAPL package energy counters of the powercap control type "intel-rapl"
// (Intel and AMD processors alike), read through libpowercap, with their wrap-around undone.
#include <powercap/powercap-sysfs.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "energymon.h"

namespace {

const char kControlType[] = "intel-rapl";
// Where libpowercap finds the control type's zones; only used to name files in messages.
const std::string kControlDir = "/sys/class/powercap/intel-rapl";
const char kSource[] = "Intel RAPL";

struct Package {
    uint32_t zone;     // N of intel-rapl:N
    uint64_t range;    // max_energy_range_uj: the counter starts again from 0 beyond it
    uint64_t last;     // the last raw reading, to see a wrap as a drop
    uint64_t wrapped;  // one range for every wrap seen so far
};

struct RaplState {
    std::vector<Package> packages;
};

std::string zoneFile(uint32_t zone, const char* file) {
    return kControlDir + "/intel-rapl:" + std::to_string(zone) + "/" + file;
}

int fail(const std::string& file, int error) {
    fprintf(stderr, "energymon-rapl: cannot read %s: %s\n", file.c_str(), strerror(error));
    return -1;
}

// Takes the package in zone and reads its counter once, so that a counter which cannot be read
// stops the start rather than giving 0 at every later reading.
int addPackage(RaplState& state, uint32_t zone) {
    Package package{zone, 0, 0, 0};
    if (int rc = powercap_sysfs_zone_get_energy_uj(kControlType, &zone, 1, &package.last); rc != 0)
        return fail(zoneFile(zone, "energy_uj"), -rc);
    if (int rc =
            powercap_sysfs_zone_get_max_energy_range_uj(kControlType, &zone, 1, &package.range);
        rc != 0)
        return fail(zoneFile(zone, "max_energy_range_uj"), -rc);
    state.packages.push_back(package);
    return 0;
}

// Only top-level zones named "package-N" are counted: a top-level "psys" zone covers the whole
// platform, packages included, and subzones (core, uncore, dram) are parts of their package, so
// adding either would count energy twice.
int raplInit(energymon* em) {
    if (em->state != nullptr) {
        fprintf(stderr, "energymon-rapl: already started\n");
        return -1;
    }
    auto state = std::make_unique<RaplState>();
    for (uint32_t zone = 0;; ++zone) {
        char name[64] = {};
        ssize_t got = powercap_sysfs_zone_get_name(kControlType, &zone, 1, name, sizeof name);
        // The zones are numbered from 0 without gaps; the first missing one ends them. A missing
        // zone 0 is no zone at all, and its error names the cause.
        if (got == -ENOENT && zone > 0) break;
        if (got < 0) return fail(zoneFile(zone, "name"), static_cast<int>(-got));
        if (!std::string_view(name, strnlen(name, sizeof name)).starts_with("package")) continue;
        if (addPackage(*state, zone) != 0) return -1;
    }
    if (state->packages.empty()) {
        fprintf(stderr, "energymon-rapl: no package zone among the zones of %s\n",
                kControlDir.c_str());
        return -1;
    }
    em->state = state.release();
    return 0;
}

// A counter lower than its last reading has wrapped once; two readings more than one wrap period
// apart (minutes at full load) lose whole ranges unseen.
uint64_t raplReadTotal(const energymon* em) {
    auto* state = static_cast<RaplState*>(em->state);
    if (state == nullptr) return 0;
    uint64_t total = 0;
    for (Package& package : state->packages) {
        uint64_t raw = 0;
        if (int rc = powercap_sysfs_zone_get_energy_uj(kControlType, &package.zone, 1, &raw);
            rc != 0) {
            errno = -rc;
            return 0;
        }
        if (raw < package.last) package.wrapped += package.range;
        package.last = raw;
        total += package.wrapped + raw;
    }
    return total;
}

int raplFinish(energymon* em) {
    auto* state = static_cast<RaplState*>(em->state);
    if (state == nullptr) return -1;
    delete state;
    em->state = nullptr;
    return 0;
}

char* raplGetSource(char* buffer, size_t size) {
    if (size == 0) return buffer;
    // A name that fills the buffer gives up its last byte to the terminator.
    size_t length = std::min(strlen(kSource), size - 1);
    memcpy(buffer, kSource, length);
    buffer[length] = '\0';
    return buffer;
}

// The kernel refreshes the RAPL counters about once a millisecond.
uint64_t raplGetInterval([[maybe_unused]] const energymon* em) {
    return 1000;
}

uint64_t raplGetPrecision([[maybe_unused]] const energymon* em) {
    return 0;
}

int raplIsExclusive() {
    return 0;
}

}  // namespace

extern "C" int energymon_get_default(energymon* em) {
    if (em == nullptr) {
        errno = EINVAL;
        return -1;
    }
    *em = energymon{raplInit,        raplReadTotal,    raplFinish,      raplGetSource,
                    raplGetInterval, raplGetPrecision, raplIsExclusive, nullptr};
    return 0;
}
