// A pair is useless half-made, so a failure takes back every file of the pair it reached; it
// never removes a file it did not create.
#include "trace_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

struct Attempt {
    bool opened = false;   // so the file may hold part of the bytes
    bool created = false;  // by this attempt
    bool written = false;  // whole, and closed
};

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

Attempt writeTrace(const TraceOutput& output) {
    Attempt attempt;
    int fd = open(output.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    attempt.created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = open(output.path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    attempt.opened = fd >= 0;
    if (!attempt.opened) return attempt;
    const bool whole = writeAll(fd, output.bytes);
    const int writeError = errno;
    const bool closed = close(fd) == 0;
    if (!whole) errno = writeError;
    attempt.written = whole && closed;
    return attempt;
}

// A file that cannot be emptied (a pipe, a device) holds no trace anyway, so the result only
// tells, and the failure reported stays the write's.
bool takeBack(const std::string& path, bool created) {
    return (created ? unlink(path.c_str()) : truncate(path.c_str(), 0)) == 0;
}

}  // namespace

std::string writeTraces(std::initializer_list<TraceOutput> outputs) {
    std::vector<std::pair<const std::string*, bool>> reached;  // path, created by this call
    for (const TraceOutput& output : outputs) {
        const Attempt attempt = writeTrace(output);
        if (attempt.opened) reached.emplace_back(&output.path, attempt.created);
        if (attempt.written) continue;
        const int failure = errno;
        for (const auto& [path, created] : reached) takeBack(*path, created);
        errno = failure;
        return output.path;
    }
    return {};
}
