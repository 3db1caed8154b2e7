// The repeated body: a memory file holding one segment, mapped read-only many times over.
#include "repeated_body.h"

#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

namespace bench {
namespace {

// Each mapping is one entry of the process's map table, which the system caps at about 65000;
// segments of at least this size keep a body of tens of gigabytes well below the cap.
constexpr uint64_t minSegmentBytes = 1u << 20;

}  // namespace

RepeatedBody::RepeatedBody(const Trace& tile, uint64_t records) {
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const uint64_t tileBytes = tile.body.size();
    if (tileBytes == 0 || tileBytes % page != 0) throw std::invalid_argument("the tile must fill whole pages");
    const uint64_t tilesPerSegment = (minSegmentBytes + tileBytes - 1) / tileBytes;
    const uint64_t segmentBytes = tilesPerSegment * tileBytes;
    const uint64_t segmentRecords = tilesPerSegment * tile.records;
    const uint64_t segments = (records + segmentRecords - 1) / segmentRecords;
    bytes_ = segments * segmentBytes;
    records_ = segments * segmentRecords;

    fd_ = memfd_create("tarnwell-bench-body", 0);
    if (fd_ < 0 || ftruncate(fd_, static_cast<off_t>(segmentBytes)) != 0) throw std::runtime_error("memfd failed");
    for (uint64_t t = 0; t < tilesPerSegment; ++t) {
        if (pwrite(fd_, tile.body.data(), tileBytes, static_cast<off_t>(t * tileBytes)) != static_cast<ssize_t>(tileBytes))
            throw std::runtime_error("memfd write failed");
    }
    void* reserved = mmap(nullptr, bytes_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) throw std::runtime_error("cannot reserve the body");
    base_ = static_cast<char*>(reserved);
    for (uint64_t s = 0; s < segments; ++s) {
        if (mmap(base_ + s * segmentBytes, segmentBytes, PROT_READ, MAP_SHARED | MAP_FIXED | MAP_POPULATE, fd_, 0) ==
            MAP_FAILED)
            throw std::runtime_error("cannot map the body");
    }
}

RepeatedBody::~RepeatedBody() {
    munmap(base_, bytes_);
    close(fd_);
}

}  // namespace bench
