// The command line as the user meets it: the real program, its exit status and its two streams.
#include <gtest/gtest.h>

#include <climits>

#include "benchmark.h"
#include "options.h"
#include "run_program.h"

namespace {

// Two tests start the built program through runProgram and compare its exit status and streams;
// the other two call optionToInt and checkSettings directly. A failed settings check ends with
// status 1, a bad option with 255 and the usage on stdout. A command line that passes the checks
// is recognised by the later failure to open the load trace, which also gives 1, so the stderr
// text tells the two apart.
const std::string kUsage =
    "Usage\n"
    TARNWELL_BINARY " -l loadtrace -r runtrace [-o prefix] [-d seconds] [-t threads] [-m threads] [-h]\n"
    "  -l loadtrace  load trace, whose records fill the store\n"
    "  -r runtrace   run trace, replayed by every worker\n"
    "  -o prefix     prefix of the result file name, no \"/\" added (default \"Results/\")\n"
    "  -d seconds    run-phase duration; negative: until the trace is used up (default 60)\n"
    "  -t threads    first worker-thread count (default 1)\n"
    "  -m threads    last worker-thread count (default 1)\n"
    "  -h            print this text and exit\n"
    "\n";

// "Success" is glibc's text for errno 0, so the exact comparison also needs errno to be still
// clear when the check reports.
const std::string kCheck1 = "error number of treads(-t) less 1 : Success\n";
const std::string kCheck2 =
    "error number of treads(-t) must be less or equal to the max number of threads(-m) : Success\n";
// Passing every check, the start-up stops at the load trace, which no case gives (after what
// the energy meter may have said of this machine).
const std::string kNoLoadTrace = "can not open file: No such file or directory\nNo such file or directory\n";

std::string ignored(const std::string& operand) {
    return "operand \"" + operand + "\" ignored: it is not an option\n";
}

struct OptionCase {
    std::vector<std::string> args;
    int status;
    std::string err;  // exact, or a part of it when partial
    bool partial = false;
};

TEST(Options, ArgumentVectorsEndAsSpecified) {
    const OptionCase cases[] = {
        {{"-t", "0"}, 1, kCheck1},
        {{"-t", "-3"}, 1, kCheck1},
        {{"-t", "many"}, 1, kCheck1},
        {{"-t", "4"}, 1, kCheck2},
        {{"-m", "0"}, 1, kCheck2},
        {{"-m", "many"}, 1, kCheck2},
        {{"-t", "4", "-m", "4"}, 1, kNoLoadTrace, true},
        {{"-t", "2", "-t", "3", "-m", "3"}, 1, kNoLoadTrace, true},
        {{"-m", "2", "-m", "1", "-t", "2"}, 1, kCheck2},
        {{"-t4", "-m4"}, 1, kNoLoadTrace, true},
        {{"-d", "0"}, 1, kNoLoadTrace, true},
        {{"-d", "-1"}, 1, kNoLoadTrace, true},
        // Words are named and skipped, the options around them read.
        {{"word", "-t", "0"}, 1, ignored("word") + kCheck1},
        {{"-t", "0", "word"}, 1, ignored("word") + kCheck1},
        {{"word"}, 1, ignored("word"), true},
        {{"-t", "1", "-", "m", "3"}, 1, ignored("-") + ignored("m") + ignored("3"), true},
        {{"-t", "1", "--", "-m", "3"}, 1, ignored("-m") + ignored("3"), true},
        {{}, 1, kNoLoadTrace, true},
        {{"-b", "5"}, 255, "invalid option -- 'b'", true},
        {{"-r"}, 255, "option requires an argument -- 'r'", true},
        {{"-b", "5", "-h"}, 255, "invalid option -- 'b'", true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{TARNWELL_BINARY};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProgramResult r = runProgram(argv);
        std::string label;
        for (const auto& a : c.args) label += a + " ";
        ASSERT_TRUE(r.exited) << label;
        EXPECT_EQ(r.status, c.status) << label;
        if (c.partial) {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << label << r.err;
        } else {
            EXPECT_EQ(r.err, c.err) << label;
        }
        if (c.status == 255) {
            EXPECT_EQ(r.out, kUsage) << label;
        }
    }
}

TEST(Options, HelpPrintsUsageAndEndsWithZero) {
    // The first element spells out its type so that the list's type can be deduced from it. "-t 0
    // -h" must still end with 0: -h acts during parsing, before the check that would reject 0
    // threads.
    for (const auto& args : {std::vector<std::string>{"-h"}, {"-t", "0", "-h"}, {"-d", "5", "-h"}}) {
        std::vector<std::string> argv{TARNWELL_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        const ProgramResult r = runProgram(argv);
        EXPECT_TRUE(r.exited && r.status == 0);
        EXPECT_EQ(r.out, kUsage);  // the defaults, not the values given before -h
        EXPECT_EQ(r.err, "");
    }
}

// Leading white space and one sign are accepted, and conversion stops at the first non-digit, so
// "12abc" gives 12 and "- 5" gives 0. One past either int limit, as 2147483648, stays at that
// limit.
TEST(Options, NumbersConvertLikeAtoiButSaturate) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"42", 42},        {"  \t\n7", 7},    {"+7", 7},           {"-7", -7},
        {"12abc", 12},     {"abc", 0},        {"", 0},             {"- 5", 0},
        {"2147483647", INT_MAX},              {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},             {"-2147483649", INT_MIN},
        {"99999999999999999999999", INT_MAX}, {"-99999999999999999999999", INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(optionToInt(c.text), c.value) << '"' << c.text << '"';
}

// Checks 3 to 6 guard compiled-in values that no option reaches, so all six are set here.
TEST(OptionsDeathTest, ChecksAreMadeInTheirOrder) {
    const struct {
        void (*fail)();  // makes this check fail (the first also fails the second)
        const char* message;
    } cases[] = {
        {[] { MinNumThreads = 0, MaxNumThreads = -1; }, "^error number of treads\\(-t\\) less 1 : "},
        {[] { MinNumThreads = 2, MaxNumThreads = 1; },
         "^error number of treads\\(-t\\) must be less or equal to the max number of threads\\(-m\\) : "},
        {[] { latencySampleInterval = 0; }, "^latencySampleInterval can not be less then 1: "},
        {[] { IntervalMS = 0; }, "^intervalMS can not be less then 1: "},
        {[] { OpsPerSecStart = 0; }, "^opsPerSecStart can not be less then 1: "},
        {[] { OpsPerSecIncreasePerConfig = 0; }, "^opsPerSecInterval can not be less then 1: "},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EXIT(
            {
                // This check and every later one fail: the first failing one speaks.
                for (size_t j = std::size(cases); j-- > i;) cases[j].fail();
                checkSettings();
                exit(0);
            },
            testing::ExitedWithCode(1), cases[i].message)
            << "check " << i + 1;
    }
}

}  // namespace
