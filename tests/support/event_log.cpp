#include "event_log.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <mutex>

#include "temp_dir.h"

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
        if (const char* path = getenv("TARNWELL_EVENT_LOG"))
            made->descriptor = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (const char* length = getenv("TARNWELL_EVENT_LOG_KEY_LENGTH"))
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
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::string line =
        std::to_string(static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec) + " " + event + "\n";
    if (write(log.descriptor, line.data(), line.size()) != static_cast<ssize_t>(line.size())) abort();
}

std::string keyText(const char* key) { return std::string(key, theLog().keyLength); }

int resultFileLines() {
    DIR* descriptors = opendir("/proc/self/fd");
    if (descriptors == nullptr) return -1;
    std::string found;
    while (const dirent* entry = readdir(descriptors)) {
        char target[PATH_MAX];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 4) continue;
        const std::string path(target, static_cast<size_t>(length));
        if (path.compare(path.size() - 4, 4, ".csv") == 0) found = path;
    }
    closedir(descriptors);
    if (found.empty()) return -1;
    int lines = 0;
    for (const char c : readFile(found)) lines += c == '\n';
    return lines;
}

}  // namespace event_log
