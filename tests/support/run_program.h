// Runs a program in a child process and collects what it printed and how it ended.
#ifndef TARNWELL_RUN_PROGRAM_H
#define TARNWELL_RUN_PROGRAM_H

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"

struct ProgramResult {
    bool exited = false;  // false: ended by a signal
    int status = -1;      // exit status, or the signal number
    std::string out;
    std::string err;
};

// What a child starts with beyond its arguments.
struct ChildSetup {
    std::optional<rlim_t> addressSpace = {};  // bytes of address space at most
    int closedStream = -1;                    // 1 or 2: closed instead of captured, as ">&-" leaves it
    int appendedStream = -1;                  // 1 or 2: appended to appendTo, as ">>" leaves it
    std::string appendTo = {};
};

// A running child whose standard output and error go to files of its own.
class ChildProcess {
   public:
    // Starts argv (argv[0] is the program's path) in workDir, or in the current directory, with
    // the setup that is given.
    explicit ChildProcess(const std::vector<std::string>& argv, const std::string& workDir = "",
                          const ChildSetup& setup = {});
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
ProgramResult runProgram(const std::vector<std::string>& argv, const std::string& workDir = "",
                         const ChildSetup& setup = {});

// Whether shown() came true, asked every millisecond, before the child ended or limit passed.
bool waitUntil(const ChildProcess& child, const std::function<bool()>& shown,
               std::chrono::seconds limit);
// How many times part stands in text, a program's output say.
size_t countOf(const std::string& text, const std::string& part);

#endif
