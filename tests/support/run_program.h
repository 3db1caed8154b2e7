// Runs a program in a child process and collects what it printed and how it ended.
#ifndef TARNWELL_RUN_PROGRAM_H
#define TARNWELL_RUN_PROGRAM_H

#include <string>
#include <vector>

struct ProgramResult {
    bool exited = false;  // false: ended by a signal
    int status = -1;      // exit status, or the signal number
    std::string out;
    std::string err;
};

// Runs argv (argv[0] is the program's path) in workDir, or in the current directory when empty.
ProgramResult runProgram(const std::vector<std::string>& argv, const std::string& workDir = "");

#endif
