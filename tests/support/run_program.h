// Runs a program in a child process and collects what it printed and how it ended.
#ifndef TARNWELL_RUN_PROGRAM_H
#define TARNWELL_RUN_PROGRAM_H

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "temp_dir.h"

struct ProgramResult {
    bool exited = false;  // false: ended by a signal
    int status = -1;      // exit status, or the signal number
    std::string out;
    std::string err;
};

// A running child whose standard output and error go to files of its own.
class ChildProcess {
   public:
    // Starts argv (argv[0] is the program's path) in workDir, or in the current directory, with
    // closedStream (1 or 2; -1: none) closed instead of captured, as a shell's ">&-" leaves it.
    explicit ChildProcess(const std::vector<std::string>& argv, const std::string& workDir = "",
                          int closedStream = -1);
    pid_t pid() const { return pid_; }
    // What the child has written to standard output so far.
    std::string outSoFar() const;
    // Whether the child has ended. It is left unreaped, so its pid cannot be reused for another
    // process until wait().
    bool ended() const;
    // Waits for the child to end.
    ProgramResult wait();

   private:
    std::unique_ptr<TempDir> capture_;
    pid_t pid_;
};

// Runs argv to its end.
ProgramResult runProgram(const std::vector<std::string>& argv, const std::string& workDir = "");

#endif
