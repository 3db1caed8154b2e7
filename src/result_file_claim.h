// Taking the result file for one run alone, before anything is emptied or written.
#ifndef TARNWELL_RESULT_FILE_CLAIM_H
#define TARNWELL_RESULT_FILE_CLAIM_H

// Opens name for writing, without blocking and without emptying it, and holds an exclusive lock
// on it until the process ends. When create is set a missing file is created. Stops the program
// with status 1, leaving the file as it was, when it is not a regular file, when it is the same
// file as the load trace, the run trace (either null: not compared), standard output or
// standard error, or when another run holds its lock. Returns -1 with errno set when the file
// cannot be opened for another reason.
int claimResultFile(const char* name, bool create, const char* loadTrace, const char* runTrace);

#endif
