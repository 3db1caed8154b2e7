// SIGUSR1 and SIGUSR2 that reach the program early in its start-up, while its first message
// still waits for room in a standard error pipe that nobody reads yet: they change nothing there
// either, and the run goes on to its last row once the pipe is read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "result_file.h"
#include "trace_files.h"

namespace {

using Clock = std::chrono::steady_clock;

// Where the kernel has the process sleep: a name with "pipe_write" while a write to a full pipe
// waits.
std::string waitChannelOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
    std::string name;
    std::getline(in, name);
    return name;
}

void fill(int pipeEnd) {
    fcntl(pipeEnd, F_SETFL, O_NONBLOCK);
    const char block[4096] = {};
    while (write(pipeEnd, block, sizeof block) > 0) {
    }
    fcntl(pipeEnd, F_SETFL, 0);
}

std::string drain(int pipeEnd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    return text;
}

TEST(SignalAtStartUp, ASignalWhileTheFirstMessageWaitsChangesNothing) {
    const TraceFiles files(TraceSpec{.recordCount = 50, .operationCount = 50});
    // An operand, so that reading the options writes a warning to standard error.
    const std::vector<std::string> argv = files.argv(TARNWELL_SMALL_BINARY, {"-d", "-1", "word"});
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    fill(err[1]);

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        execv(args[0], args.data());
        _exit(127);
    }
    close(err[1]);
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    bool waits = false;
    while (!(waits = waitChannelOf(pid).find("pipe_write") != std::string::npos) &&
           Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (waits) {
        kill(pid, SIGUSR2);
        kill(pid, SIGUSR1);
        // Both delivered while the write still waits, before anything reads the pipe.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const std::string drained = drain(err[0]);
    close(err[0]);
    // What the program wrote, after the bytes that filled the pipe.
    const std::string text = drained.substr(std::min(drained.find_first_not_of('\0'), drained.size()));
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(waits) << "the program's first message never waited for the full pipe";

    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_NE(text.find("operand \"word\" ignored"), std::string::npos);
    const ResultFile file = readResultFile(files.resultPath());
    EXPECT_TRUE(file.complete);
    EXPECT_EQ(file.rows.size(), 20u);
}

}  // namespace
