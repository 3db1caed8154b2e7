// A fake powercap tree for meter tests: this process's own tmpfs on /sys/class, holding
// intel-rapl zones whose files the test writes in place, as the kernel updates its counters.
#ifndef TARNWELL_FAKE_POWERCAP_H
#define TARNWELL_FAKE_POWERCAP_H

#include <cstdint>
#include <string>

// Why this process cannot have a mount namespace of its own ("" when it has one): it needs root.
// The first call makes the namespace, with every mount private so nothing reaches the host.
std::string whyNoMountNamespace();

// A wrap range as recent Intel processors give it, in microjoules.
constexpr uint64_t kPackageRange = 262143328850;

// An empty tree, mounted over /sys/class for the object's lifetime. Needs whyNoMountNamespace()
// to have given "".
class FakePowercap {
   public:
    FakePowercap();
    ~FakePowercap();
    FakePowercap(const FakePowercap&) = delete;
    FakePowercap& operator=(const FakePowercap&) = delete;

    // A zone's id is its index path: "1" is intel-rapl:1, "0:2" its subzone intel-rapl:0:2.
    // Adds the zone with its name, counter and wrap range.
    void addZone(const std::string& id, const std::string& name, uint64_t energy,
                 uint64_t range = kPackageRange);
    // Rewrites a zone's file in place, truncating it, as `echo text > file` does.
    void write(const std::string& id, const std::string& file, const std::string& text);
    void setEnergy(const std::string& id, uint64_t energy);
    std::string path(const std::string& id, const std::string& file) const;
};

#endif
