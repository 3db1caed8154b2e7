// The error printer: its switch, the one reading of APERROR_PRINT, its stream and its output.
// Each case runs in a fresh child process, since the printer's state lasts as long as the process.
#include "aperror.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "missing_error_text.h"

namespace {

// Reports name with errno at ENOENT; ends the child with status 2 should the call change errno.
void report(const char* name, int error = ENOENT) {
    errno = error;
    aperror("open %s: ", name);
    if (errno != error) exit(2);
}

void switchOn() {
    setenv("APERROR_PRINT", "1", 1);
}

const char* const kA = "open a: No such file or directory\n";
const char* const kB = "open b: No such file or directory\n";

struct PrinterCase {
    const char* name;
    const char* environment;  // null: unset
    void (*run)();
    std::string err;
};

const PrinterCase kCases[] = {
    {"unset", nullptr,
     [] {
         report("a");
         report("b");
     },
     ""},
    {"one", "1",
     [] {
         report("a");
         report("b");
     },
     std::string(kA) + kB},
    {"atoi reads the leading number", "7 days", [] { report("a"); }, kA},
    {"a number out of range sets no errno", "99999999999999999999", [] { report("a"); }, kA},
    {"zero, and a later change is not read", "0",
     [] {
         report("a");
         switchOn();
         report("b");
     },
     ""},
    {"not a number, and a later change is not read", "on",
     [] {
         report("a");
         switchOn();
         report("b");
     },
     ""},
    {"on by the program, so the environment waits for a call with printing off", nullptr,
     [] {
         aperror_print = 1;
         report("a");
         switchOn();
         aperror_print = 0;
         report("b");
     },
     std::string(kA) + kB},
    {"off by the program after the environment, which is not read again", "1",
     [] {
         report("a");
         aperror_print = 0;
         report("b");
     },
     kA},
    {"no error text", "1", [] { report("x", kErrnoWithoutText); }, "open x: invalid ERRNO code\n"},
    {"the program's stream is kept", "1",
     [] {
         FILE* own = tmpfile();
         aperror_file = own;
         report("a");
         report("b");
         if (aperror_file != own) exit(3);
         // What reached the stream, after anything that went to stderr.
         rewind(own);
         fputs("in the stream: ", stderr);
         for (int c; (c = fgetc(own)) != EOF;) fputc(c, stderr);
     },
     std::string("in the stream: ") + kA + kB},
};

TEST(AperrorDeathTest, EveryCaseInAFreshProcess) {
    for (const PrinterCase& c : kCases) {
        EXPECT_EXIT(
            {
                if (c.environment)
                    setenv("APERROR_PRINT", c.environment, 1);
                else
                    unsetenv("APERROR_PRINT");
                c.run();
                exit(0);
            },
            testing::ExitedWithCode(0), testing::Eq(c.err))
            << c.name;
    }
}

}  // namespace
