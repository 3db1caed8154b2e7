// For sweeps whose later rates would take long: the child is stopped once its first row is in.
#ifndef TARNWELL_FIRST_ROW_H
#define TARNWELL_FIRST_ROW_H

#include <chrono>
#include <string>

#include "run_program.h"

// Waits until the result file at resultPath holds a data row, the child ends or limit passes;
// then kills the child and returns how it ended.
ProgramResult stopAtFirstRow(ChildProcess& child, const std::string& resultPath, std::chrono::seconds limit);

#endif
