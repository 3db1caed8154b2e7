// The mount namespace and the zone files of the fake powercap tree.
#include "fake_powercap.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// Gives the process a private view of its mounts and builds a tree of zone files on a tmpfs there.
// The namespace must exist before a tree is made, or the mounts would land in the one shared with
// the host. Zone files are all written through one routine, and failed mounts or writes throw with
// the system's error text.
std::string failure(const std::string& what) {
    return what + ": " + strerror(errno);
}

void check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(failure(what));
}

}  // namespace

std::string whyNoMountNamespace() {
    // The static initialiser runs once per process, so later calls return the stored answer
    // without unsharing again.
    static const std::string reason = []() -> std::string {
        if (geteuid() != 0) return "needs root to mount a fake powercap tree";
        if (unshare(CLONE_NEWNS) != 0) return failure("cannot make a mount namespace");
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return failure("cannot make the mounts private");
        return "";
    }();
    return reason;
}

FakePowercap::FakePowercap() {
    // A container may have a /sys without sysfs in it; a tmpfs over /sys gives it a class
    // directory without creating anything on the host's disk.
    if (access("/sys/class", F_OK) != 0) {
        check(mount("tarnwell-sys", "/sys", "tmpfs", 0, "mode=0755") == 0, "mount tmpfs on /sys");
        check(mkdir("/sys/class", 0755) == 0, "mkdir /sys/class");
    }
    check(mount("tarnwell-powercap", "/sys/class", "tmpfs", 0, "mode=0755") == 0,
          "mount tmpfs on /sys/class");
}

FakePowercap::~FakePowercap() {
    // A lazy detach succeeds even while a meter still holds files open below the mount. A tmpfs
    // put over /sys stays, so the next tree finds /sys/class already there.
    umount2("/sys/class", MNT_DETACH);
}

std::string FakePowercap::path(const std::string& id, const std::string& file) const {
    std::string dir = "/sys/class/powercap/intel-rapl";
    // Each prefix of the id adds one directory: "0:2" gives intel-rapl:0/intel-rapl:0:2. The last
    // round has end at npos, where substr takes the whole id, and must break before end + 1 wraps
    // to 0.
    for (size_t end = id.find(':');; end = id.find(':', end + 1)) {
        dir += "/intel-rapl:" + id.substr(0, end);
        if (end == std::string::npos) break;
    }
    return dir + "/" + file;
}

void FakePowercap::addZone(const std::string& id, const std::string& name, uint64_t energy,
                           uint64_t range) {
    std::filesystem::create_directories(path(id, ""));
    write(id, "name", name);
    setEnergy(id, energy);
    write(id, "max_energy_range_uj", std::to_string(range));
}

void FakePowercap::write(const std::string& id, const std::string& file, const std::string& text) {
    std::ofstream out(path(id, file), std::ios::trunc);
    out << text << '\n';
    // Flushing here brings a write error to light; left to the destructor, it would pass
    // unnoticed.
    check(static_cast<bool>(out.flush()), "write " + path(id, file));
}

void FakePowercap::setEnergy(const std::string& id, uint64_t energy) {
    write(id, "energy_uj", std::to_string(energy));
}
