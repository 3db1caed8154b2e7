// Hostile command lines against the exit statuses 0, 1 and 255 and their messages: empty
// values, huge numbers, repeated options, options after words, thread counts far beyond memory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "child_runs.h"
#include "result_file.h"
#include "trace_files.h"

namespace {

// "{load}", "{run}" and "{dir}" stand for the case's own trace files and folder.
struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;  // a part of standard error
    const char* out;  // a part of standard output
};

const std::string checkOne = "error number of treads(-t) less 1 : ";
const std::string checkTwo =
    "error number of treads(-t) must be less or equal to the max number of threads(-m) : ";
const char* const done = "sample 0 done\n";
const char* const usage = "Usage\n";

std::vector<std::string> withTraces(std::vector<std::string> args) {
    std::vector<std::string> all{"-l", "{load}", "-r", "{run}", "-o", "{dir}/"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

// clang-format off
const Case cases[] = {
    // Empty values: numbers read as 0, paths that name no file, an empty prefix.
    {withTraces({"-t", ""}), 1, checkOne.c_str(), ""},
    {withTraces({"-m", ""}), 1, checkTwo.c_str(), ""},
    {{"-l", "", "-r", "{run}"}, 1, "can not open file: No such file or directory\n", ""},
    {{"-l", "{load}", "-r", ""}, 1, "can not open file: No such file or directory\n",
     "loadQueries trace loaded"},
    {{"-l", "{load}", "-r", "{run}", "-o", "", "-d", "-1"}, 0, "", done},
    {withTraces({"-d", ""}), 0, "", done},
    // Numbers beyond the int range saturate, and thread counts far beyond memory are refused
    // before anything is measured.
    {withTraces({"-t", "99999999999999999999"}), 1, checkTwo.c_str(), ""},
    {withTraces({"-t", "-99999999999999999999"}), 1, checkOne.c_str(), ""},
    {withTraces({"-m", "99999999999999999999"}), 1,
     "not enough memory for the data of 2147483647 worker threads\n", ""},
    {withTraces({"-m", "2000000000"}), 1,
     "not enough memory for the data of 2000000000 worker threads\n", ""},
    {withTraces({"-m", "100000000"}), 1,
     "not enough memory for the data of 100000000 worker threads\n", ""},
    {withTraces({"-d", "-99999999999999999999"}), 0, "", done},
    {withTraces({"-d-1", "-t", " +2", "-m2"}), 0, "", "starting run with 2 threads"},
    // Repeated options: the last one wins.
    {withTraces({"-d", "5", "-t", "4", "-t", "2", "-m", "9", "-m", "2", "-d", "-1"}), 0, "",
     "starting run with 2 threads"},
    {{"-r", "{dir}/missing", "-l", "{load}", "-r", "{run}", "-o", "{dir}/", "-d", "-1"}, 0, "",
     done},
    // Words are ignored, options after them still read; "--" ends the options.
    {{"stray", "-l", "{load}", "word", "-r", "{run}", "-o", "{dir}/", "-t", "0"}, 1,
     checkOne.c_str(), ""},
    {withTraces({"-d", "-1", "--", "-t", "0"}), 0, "", done},
    // Unknown options and missing arguments: usage text and 255; -h: usage text and 0.
    {withTraces({"-x"}), 255, "invalid option -- 'x'\n", usage},
    {withTraces({"-b", "5"}), 255, "invalid option -- 'b'\n", usage},
    {withTraces({"-t"}), 255, "option requires an argument -- 't'\n", usage},
    {withTraces({"-t", "0", "-h"}), 0, "", usage},
    {{"-x", "-h"}, 255, "invalid option -- 'x'\n", usage},
    // A named pipe has no length to take, and no writer to wait for.
    {{"-l", "{dir}/fifo", "-r", "{run}"}, 1, "fifo is not a regular file\n", ""},
    {{"-l", "{load}", "-r", "{dir}/fifo"}, 1, "fifo is not a regular file\n",
     "loadQueries trace loaded"},
    // Texts too long for the file system or the result file's name.
    {withTraces({"-o", std::string(300, 'p')}), 1,
     "result file prefix is longer than 255 characters\n", ""},
    {{"-l", std::string(5000, 'l'), "-r", "{run}"}, 1, "can not open file: File name too long\n",
     ""},
};
// clang-format on

std::string substituted(std::string arg, const TraceFiles& files) {
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"{load}", files.load},
                                      {"{run}", files.run},
                                      {"{dir}", files.dir.path()}}) {
        if (const size_t at = arg.find(name); at != std::string::npos)
            arg.replace(at, name.size(), value);
    }
    return arg;
}

std::string shown(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args)
        text += " '" + (arg.size() > 40 ? arg.substr(0, 10) + "..." : arg) + "'";
    return text;
}

TEST(HostileOptions, EndWithTheirStatusAndMessageAndNeverCrash) {
    TraceSpec spec;
    spec.recordCount = 50;
    spec.operationCount = 50;
    std::vector<std::unique_ptr<TraceFiles>> files;
    std::vector<ChildRun> runs;
    for (const Case& c : cases) {
        files.push_back(std::make_unique<TraceFiles>(spec));
        if (mkfifo(files.back()->dir.file("fifo").c_str(), 0600) != 0) FAIL() << "mkfifo";
        std::vector<std::string> argv{TARNWELL_SMALL_BINARY};
        for (const std::string& arg : c.args) argv.push_back(substituted(arg, *files.back()));
        runs.push_back({argv, files.back()->dir.path()});
    }
    const std::vector<ProgramResult> results = runAll(runs, 20);

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const ProgramResult& r = results[i];
        SCOPED_TRACE(shown(c.args));
        if (!r.exited) {
            ADD_FAILURE() << endingOf(r) << "\n" << r.err;
            continue;
        }
        EXPECT_FALSE(sanitizerReported(r.err)) << r.err;
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        if (r.status == 0 && r.out.find(done) != std::string::npos) {
            const ResultFile file = readResultFile(files[i]->resultPath());
            EXPECT_TRUE(file.complete);
            EXPECT_GE(file.rows.size(), 2u);
        }
    }
}

}  // namespace
