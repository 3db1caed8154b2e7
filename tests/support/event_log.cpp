#include "event_log.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <mutex>

#include "recorded_program.h"

namespace event_log {
namespace {

struct Log {
    std::mutex lock;
    int descriptor = -1;
    size_t keyLength = 0;
};

// Made on first use and never destroyed, so a worker that logs while the program exits still
// finds it.
Log& theLog() {
    static Log* log = [] {
        auto* made = new Log;
        if (const char* path = getenv(recorded_program::eventLogVariable))
            made->descriptor = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (const char* length = getenv(recorded_program::keyLengthVariable))
            made->keyLength = strtoul(length, nullptr, 10);
        return made;
    }();
    return *log;
}

}  // namespace

bool enabled() { return theLog().descriptor >= 0; }

void add(const std::string& event) {
    Log& log = theLog();
    if (log.descriptor < 0) return;
    // The reading and the write under one lock, so the lines stand in the order of their times.
    std::lock_guard<std::mutex> guard(log.lock);
    const std::string line = std::to_string(monotonicNs()) + " " + event + "\n";
    if (write(log.descriptor, line.data(), line.size()) != static_cast<ssize_t>(line.size())) abort();
}

long long monotonicNs() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::string keyText(const char* key) { return std::string(key, theLog().keyLength); }

namespace {

// The descriptor's file is opened again through its /proc link, which reaches the open file
// itself even after a rename or an unlink; the program's own descriptor is write-only.
int linesOfOpenFile(const std::string& link) {
    const int descriptor = open(link.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return -1;
    int lines = 0;
    char block[4096];
    for (ssize_t got; (got = read(descriptor, block, sizeof block)) > 0;)
        for (ssize_t i = 0; i < got; ++i) lines += block[i] == '\n';
    close(descriptor);
    return lines;
}

bool namesResultFile(const std::string& target) {
    const auto endsWith = [&](const std::string& end) {
        return target.size() >= end.size() && target.compare(target.size() - end.size(), end.size(), end) == 0;
    };
    return endsWith(".csv") || endsWith(".csv (deleted)");
}

}  // namespace

int resultFileLines() {
    DIR* descriptors = opendir("/proc/self/fd");
    if (descriptors == nullptr) return -1;
    std::string found;
    while (const dirent* entry = readdir(descriptors)) {
        char target[PATH_MAX];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        if (length > 0 && namesResultFile(std::string(target, static_cast<size_t>(length)))) found = link;
    }
    closedir(descriptors);
    return found.empty() ? -1 : linesOfOpenFile(found);
}

}  // namespace event_log
