// What stands at the result path before a run: anything but a regular file of its own, whose
// rows would go where no reader finds them or destroy another file, is refused and left as it
// was; a link to a regular file of its own is followed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

#include "child_runs.h"
#include "result_file.h"
#include "trace_files.h"

namespace {

// What a case puts at the result path, and what the run must leave untouched.
struct Placed {
    std::string watched;      // a file whose bytes stay as they were; empty: none
    int appendedStream = -1;  // 1 or 2: appended to the result file
};

struct Refusal {
    const char* what;
    std::function<Placed(const TraceFiles&)> place;
    std::string message;  // the first line on standard error; "{path}": the result file's name
};

Placed linkTo(const TraceFiles& f, const std::string& target, const std::string& watched = "") {
    std::filesystem::create_symlink(target, f.resultPath());
    return {watched};
}

Placed streamInto(const TraceFiles& f, int stream) {
    if (!writeFile(f.resultPath(), "rows of an earlier run,\n")) throw std::runtime_error("write");
    return {f.resultPath(), stream};
}

const Refusal refusals[] = {
    {"a named pipe",
     [](const TraceFiles& f) {
         if (mkfifo(f.resultPath().c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
         return Placed{};
     },
     "result file {path} is not a regular file"},
    {"a link to /dev/full", [](const TraceFiles& f) { return linkTo(f, "/dev/full"); },
     "result file {path} is not a regular file"},
    {"a link to the load trace", [](const TraceFiles& f) { return linkTo(f, f.load, f.load); },
     "result file {path} is the load trace"},
    {"a link to the run trace", [](const TraceFiles& f) { return linkTo(f, f.run, f.run); },
     "result file {path} is the run trace"},
    {"standard output appended to it", [](const TraceFiles& f) { return streamInto(f, 1); },
     "result file {path} is standard output"},
    {"standard error appended to it", [](const TraceFiles& f) { return streamInto(f, 2); },
     "result file {path} is standard error"},
    {"a folder",
     [](const TraceFiles& f) {
         std::filesystem::create_directory(f.resultPath());
         return Placed{};
     },
     "can not open file: Is a directory"},
};

std::string withPath(std::string text, const std::string& path) {
    if (const size_t at = text.find("{path}"); at != std::string::npos) text.replace(at, 6, path);
    return text;
}

const TraceSpec spec{.recordCount = 50, .operationCount = 50};

TEST(ResultPathRefusals, LeaveWhatStandsThereAsItWasAndMeasureNothing) {
    std::vector<std::unique_ptr<TraceFiles>> files;
    std::vector<Placed> placed;
    std::vector<std::string> before;
    std::vector<ChildRun> runs;
    for (const Refusal& c : refusals) {
        files.push_back(std::make_unique<TraceFiles>(spec));
        const TraceFiles& f = *files.back();
        placed.push_back(c.place(f));
        before.push_back(placed.back().watched.empty() ? "" : readFile(placed.back().watched));
        runs.push_back({f.argv(TARNWELL_SMALL_BINARY, {"-d", "-1"}), "",
                        {.appendedStream = placed.back().appendedStream,
                         .appendTo = f.resultPath()}});
    }
    // A named pipe once held the run for ever: the bound turns that into a failure.
    const std::vector<ProgramResult> results = runAll(runs, 20);

    for (size_t i = 0; i < std::size(refusals); ++i) {
        const Refusal& c = refusals[i];
        const ProgramResult& r = results[i];
        const Placed& p = placed[i];
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(r.exited) << endingOf(r);
        EXPECT_EQ(r.status, 1) << r.err;
        const std::string message = withPath(c.message, files[i]->resultPath()) + "\n";
        // Standard error is the result file itself in one case: the message is all it gains.
        const std::string err = p.appendedStream == 2 ? readFile(p.watched).substr(before[i].size())
                                                      : r.err;
        EXPECT_EQ(messageLines(err).empty() ? "" : messageLines(err)[0] + "\n", message) << err;
        EXPECT_EQ(r.out.find("starting run"), std::string::npos) << r.out;
        if (!p.watched.empty()) {
            EXPECT_EQ(readFile(p.watched), before[i] + (p.appendedStream == 2 ? message : ""));
        }
    }
}

TEST(ResultPathRefusals, ALinkToAFileOfItsOwnIsFollowed) {
    for (const bool targetExists : {false, true}) {
        SCOPED_TRACE(targetExists ? "a link to an earlier result" : "a dangling link");
        const TraceFiles f(spec);
        const std::string target = f.dir.file("kept.csv");
        // Longer than the rows of this run, so what is not emptied away shows behind them.
        std::string earlier;
        for (int row = 0; row < 20000; ++row) earlier += "a row of an earlier run,\n";
        if (targetExists && !writeFile(target, earlier)) FAIL() << "write";
        std::filesystem::create_symlink(target, f.resultPath());
        const ProgramResult r = runBounded({f.argv(TARNWELL_SMALL_BINARY, {"-d", "-1"}), ""}, 20);
        ASSERT_TRUE(r.exited) << endingOf(r);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(std::filesystem::is_symlink(f.resultPath()));
        const ResultFile file = readResultFile(target);
        EXPECT_TRUE(file.complete);
        ASSERT_GE(file.rows.size(), 2u);
        EXPECT_EQ(file.rows[0][0], "Interface");
    }
}

}  // namespace
