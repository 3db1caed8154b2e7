// A result file that another run writes, that is a trace or a standard stream, or that is no
// regular file at all would lose rows or destroy data once the run empties and writes it, so it
// is refused while it is still untouched.
#include "result_file_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void refuse(const char* name, const char* why) {
    fprintf(stderr, "result file %s %s\n", name, why);
    exit(1);
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A path that names no file is left to the loader, which reports it.
bool isPath(const struct stat& file, const char* path) {
    struct stat other;
    return path != nullptr && stat(path, &other) == 0 && sameFile(file, other);
}

bool isDescriptor(const struct stat& file, int descriptor) {
    struct stat other;
    return fstat(descriptor, &other) == 0 && sameFile(file, other);
}

}  // namespace

int claimResultFile(const char* name, bool create, const char* loadTrace, const char* runTrace) {
    // Without O_NONBLOCK the open of a named pipe would wait for a reader, possibly for ever;
    // a regular file's writes ignore the flag.
    const int descriptor =
        open(name, O_WRONLY | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    if (descriptor < 0) {
        // What a non-blocking open for writing gives a pipe without a reader, a socket, or a
        // device without its driver: none of them a regular file.
        if (errno == ENXIO) refuse(name, "is not a regular file");
        return -1;
    }
    struct stat file;
    if (fstat(descriptor, &file) != 0) {
        perror("can not examine the result file");
        exit(1);
    }
    if (!S_ISREG(file.st_mode)) refuse(name, "is not a regular file");
    if (isPath(file, loadTrace)) refuse(name, "is the load trace");
    if (isPath(file, runTrace)) refuse(name, "is the run trace");
    if (isDescriptor(file, STDOUT_FILENO)) refuse(name, "is standard output");
    if (isDescriptor(file, STDERR_FILENO)) refuse(name, "is standard error");
    // flock locks the whole file through this open file description, so no other descriptor the
    // process closes can drop it, and it is the lock that flock(1) takes: a script can ask
    // whether a run holds the file.
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) refuse(name, "is in use by another run");
        perror("can not lock the result file");
        exit(1);
    }
    return descriptor;
}
