// The child's output goes to files rather than pipes, so a chatty child can never block on a
// full pipe while the parent waits for it.
#include "run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& workDir,
                           const ChildSetup& setup)
    : capture_(std::make_unique<TempDir>()) {
    // Paths and the argument array are built before the fork, so the child allocates no memory
    // before execv; another thread's allocator lock may have been copied while held. The pointers
    // in args borrow argv's strings.
    const std::string outPath = capture_->file("stdout"), errPath = capture_->file("stderr");
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Status 127 marks a failed setup step as well as a failed execv. _exit skips the parent's
        // exit handlers and its copied stdio buffers.
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
        if (setup.closedStream >= 0) close(setup.closedStream);
        if (setup.appendedStream >= 0) {
            const int to = open(setup.appendTo.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
            if (to < 0 || dup2(to, setup.appendedStream) < 0) _exit(127);
        }
        // Comes after appendTo is opened, so a relative appendTo starts from the parent's
        // directory, while a relative argv[0] is looked up from workDir.
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(127);
        if (setup.addressSpace) {
            const rlimit limit{*setup.addressSpace, *setup.addressSpace};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        }
        execv(args[0], args.data());
        _exit(127);
    }
}

std::string ChildProcess::outSoFar() const { return readFile(capture_->file("stdout")); }

bool ChildProcess::ended() const {
    siginfo_t info{};
    // With WNOHANG a child still running makes the call succeed and leaves si_pid at 0; WNOWAIT
    // keeps the status for wait() to collect.
    while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitid failed");
    }
    return info.si_pid != 0;
}

ProgramResult ChildProcess::wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    ProgramResult result;
    result.exited = WIFEXITED(status);
    // An exit with 3 gives exited true and status 3; a kill by SIGKILL gives exited false and
    // status 9.
    result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    result.out = readFile(capture_->file("stdout"));
    result.err = readFile(capture_->file("stderr"));
    return result;
}

ProgramResult runProgram(const std::vector<std::string>& argv, const std::string& workDir,
                         const ChildSetup& setup) {
    return ChildProcess(argv, workDir, setup).wait();
}

bool waitUntil(const ChildProcess& child, const std::function<bool()>& shown,
               std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // shown() is asked first, so a condition already met counts even when the child has ended or
    // limit is zero.
    while (!shown()) {
        if (child.ended() || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    // Moves on by one character, so overlapping matches count: "aa" stands twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
