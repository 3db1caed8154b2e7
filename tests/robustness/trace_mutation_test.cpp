// Hundreds of seeded variants of valid trace pairs, each run end to end on the test program:
// whatever the bytes, a run ends by exit, with 0 or with 1 and a message, and leaves only
// complete rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>

#include "child_runs.h"
#include "result_file.h"
#include "trace_files.h"

namespace {

// A starting point for variants: name opens each description, spec yields the valid pair, and
// threads goes unchanged into every Mutant's options. Spec fields that an entry leaves out keep
// TraceSpec's defaults.
struct Base {
    const char* name;
    TraceSpec spec;
    std::vector<std::string> threads;  // options that choose the thread counts
};

// Small bodies (at most a few thousand records fit in any of them), so a variant that runs
// the whole sweep still ends within a second or two.
const Base bases[] = {
    {"mixed", {.keyLength = 16, .fieldLength = 100, .recordCount = 40, .operationCount = 60}, {}},
    {"one-byte keys",
     {.keyLength = 1,
      .fieldLength = 0,
      .recordCount = 10,
      .operationCount = 24,
      .readProportion = 0.6f,
      .insertProportion = 0.0f,
      .updateProportion = 0.0f,
      .loadTypes = std::string("\0\1\2\3", 4)},
     {"-t", "3", "-m", "3"}},
    {"long values",
     {.keyLength = 8,
      .fieldLength = 1000,
      .recordCount = 5,
      .operationCount = 12,
      .readProportion = 0.0f,
      .insertProportion = 0.5f,
      .updateProportion = 0.5f,
      .requestDistribution = 7,
      .loadTypes = std::string(1, static_cast<char>(QUPDATE))},
     {"-t", "2", "-m", "2"}},
    {"blob sizes",
     {.keyLength = 23,
      .fieldLength = 32,
      .recordCount = 64,
      .operationCount = 64,
      .readProportion = 0.95f,
      .insertProportion = 0.05f,
      .updateProportion = 0.0f,
      .requestDistribution = 2},
     {"-t", "1", "-m", "2"}},
    {"no records", {.recordCount = 0, .operationCount = 0}, {}},
};

// Owns copies of its strings and traces, so it outlives the Mutator that made it. Its index in the
// test's list also finds its files, its run and its result.
struct Mutant {
    std::string what;
    TracePair pair;
    std::vector<std::string> options;
};

// Makes the variants of one base; every choice comes from the seeded generator.
class Mutator {
   public:
    // Keeps references to base and random, so both must outlive the Mutator.
    Mutator(const Base& base, std::mt19937_64& random)
        : base_(base),
          valid_(makeTracePair(base.spec)),
          header_(traceHeader(base.spec)),
          random_(random) {}

    // The order of these steps fixes which random numbers each one gets: a draw added or moved in
    // one step changes the variants of every later step and base. The result is moved out of
    // mutants_, so call this once per Mutator.
    std::vector<Mutant> all() {
        truncations();
        headerBytes();
        extremeFields();
        typeAndKeyBytes();
        bodyBytes();
        mutate("bytes after the counted records", [&](TracePair& p) {
            const std::string tail = randomBytes(17);
            p.load += tail;
            p.run += tail;
        });
        return std::move(mutants_);
    }

   private:
    // Change works on a fresh copy of valid_, so variants never build up on one another. It runs
    // before mutate returns, which is why the callers' lambdas may capture locals by reference.
    template <typename Change>
    void mutate(const std::string& what, Change change) {
        TracePair pair = valid_;
        change(pair);
        mutants_.push_back({std::string(base_.name) + ": " + what, std::move(pair), base_.threads});
    }

    // Gives a value from 0 to bound - 1, or 0 without a draw when bound is 0, which would
    // otherwise divide by zero. Plain % gives the same values with every standard library, which
    // std::uniform_int_distribution does not promise.
    uint64_t below(uint64_t bound) { return bound == 0 ? 0 : random_() % bound; }
    std::string randomBytes(size_t n) {
        std::string bytes;
        for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>(below(256)));
        return bytes;
    }
    // Offsets come from the valid trace and header, so they stay right while a variant's own
    // header is being changed. A record's type byte is at its offset and its key starts one byte
    // later.
    uint64_t runOffset(uint64_t record) const { return recordOffset(valid_.run, header_, record); }
    uint64_t loadOffset(uint64_t record) const {
        return recordOffset(valid_.load, header_, record);
    }

    void truncations() {
        const uint64_t ops = header_.operationcount;
        // Inside the header, just after it, half way, and inside the last counted record.
        std::vector<uint64_t> chosen{0, 1, 28, 29, 30, runOffset(ops / 2), runOffset(ops) - 1};
        // Random lengths can repeat a chosen one, and so can the fixed ones in a short trace, so
        // the list is sorted for std::unique to drop the repeats.
        for (int i = 0; i < 3; ++i) chosen.push_back(below(valid_.run.size()));
        std::sort(chosen.begin(), chosen.end());
        chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
        for (const uint64_t length : chosen) {
            // resize would lengthen the trace with zero bytes here instead of cutting it: a run
            // trace of just 29 bytes skips the lengths 29 and 30.
            if (length >= valid_.run.size()) continue;
            mutate("run trace cut to " + std::to_string(length) + " bytes",
                   [&](TracePair& p) { p.run.resize(length); });
        }
        const uint64_t records = header_.recordcount;
        // The first length ends inside the header, the second drops one byte of the last counted
        // record. A braced list is evaluated left to right, so the two draws keep their order.
        for (const uint64_t length : {uint64_t{10}, loadOffset(records) - 1,
                                      below(valid_.load.size()), below(valid_.load.size())}) {
            mutate("load trace cut to " + std::to_string(length) + " bytes",
                   [&](TracePair& p) { p.load.resize(length); });
        }
    }

    // One byte of every field, both headers alike so the variant gets past their comparison;
    // the last two differ on purpose. Every other flip is of a single bit.
    void headerBytes() {
        static const struct {
            size_t offset, width;
        } fields[] = {{0, 4},  {4, 4},  {8, 4},  {12, 4}, {16, 4},
                      {20, 4}, {24, 4}, {28, 1}, {0, 29}, {0, 29}};
        for (size_t i = 0; i < std::size(fields); ++i) {
            // A draw within the field's width picks the byte: offset 8 and width 4 give 8 to 11.
            // The last two entries span the whole 29-byte header.
            const uint64_t at = fields[i].offset + below(fields[i].width);
            // Even entries flip one of the bits 0 to 7; odd ones use a mask from 1 to 255. Neither
            // mask can be 0, so the byte really changes.
            const char mask = static_cast<char>(i % 2 == 0 ? 1u << below(8) : 1 + below(255));
            const bool both = i < 8;
            // & 0xff prints the mask as 0 to 255 even where char is signed: 0x80 shows as 128, not
            // -128.
            mutate("header byte " + std::to_string(at) + " ^ " + std::to_string(mask & 0xff) +
                       (both ? " in both" : " in the run trace"),
                   [&](TracePair& p) {
                       p.run[at] = static_cast<char>(p.run[at] ^ mask);
                       if (both) p.load[at] = static_cast<char>(p.load[at] ^ mask);
                   });
        }
    }

    // Copies sizeof(T) bytes, so T must be as wide as the field: a uint64_t given for a 32-bit
    // count would also overwrite what follows it. memcpy needs no alignment in the string's
    // buffer.
    template <typename T>
    void setInBoth(const char* field, size_t offset, T value) {
        std::ostringstream what;
        what << field << " = " << value;
        mutate(what.str(), [&](TracePair& p) {
            memcpy(&p.load[offset], &value, sizeof value);
            memcpy(&p.run[offset], &value, sizeof value);
        });
    }

    void extremeFields() {
        for (const uint32_t length : {0u, 1u, 0xFFFFFFFFu}) {
            setInBoth("keyLength", offsetof(traceConfig_t, keyLength), length);
            setInBoth("fieldlength", offsetof(traceConfig_t, fieldlength), length);
        }
        // Counts that are one too high, about a thousand times too high, and at the 32-bit limit.
        // An operationcount of 60 becomes 61, 60001 and 4294967295; a count of 0 becomes 1 each
        // time. The product is taken in 64 bits, so it is capped rather than wrapped before the
        // cast.
        for (const uint64_t count : {uint64_t{1}, uint64_t{1000}, uint64_t{0xFFFFFFFF}}) {
            setInBoth("operationcount", offsetof(traceConfig_t, operationcount),
                      static_cast<uint32_t>(
                          std::min<uint64_t>(header_.operationcount * count + 1, 0xFFFFFFFF)));
            setInBoth("recordcount", offsetof(traceConfig_t, recordcount),
                      static_cast<uint32_t>(
                          std::min<uint64_t>(header_.recordcount * count + 1, 0xFFFFFFFF)));
        }
        // NaN makes every ordered comparison false, so a test such as p < 0 || p > 1 does not
        // catch it. 1e30f is out of range yet finite.
        for (const float p : {NAN, -1.0f, INFINITY, 1e30f}) {
            setInBoth("readproportion", offsetof(traceConfig_t, readproportion), p);
            setInBoth("insertproportion", offsetof(traceConfig_t, insertproportion), p);
        }
    }

    void typeAndKeyBytes() {
        // Without operations there is no record whose type could be set, so the loop is skipped.
        for (int i = 0; i < 4 && header_.operationcount > 0; ++i) {
            const uint64_t record = below(header_.operationcount);
            // Any of the 256 values, so now and then the type stays valid or even unchanged; the
            // run must keep the same promises then.
            const char type = static_cast<char>(below(256));
            mutate("type byte of run record " + std::to_string(record) + " = " +
                       std::to_string(type & 0xff),
                   [&](TracePair& p) { p.run[runOffset(record)] = type; });
        }
        for (int i = 0; i < 4 && header_.recordcount > 0; ++i) {
            const uint64_t record = below(header_.recordcount);
            // Odd rounds change the first key byte, even rounds the type byte before it.
            const bool key = i % 2 == 1;
            const char byte = static_cast<char>(below(256));
            mutate(std::string(key ? "first key byte" : "type byte") + " of load record " +
                       std::to_string(record) + " = " + std::to_string(byte & 0xff),
                   [&](TracePair& p) { p.load[loadOffset(record) + (key ? 1 : 0)] = byte; });
        }
    }

    void bodyBytes() {
        for (int i = 0; i < 5; ++i) {
            // Three of the five changes go to the run trace, the other two to the load trace.
            const bool run = i < 3;
            const std::string& trace = run ? valid_.run : valid_.load;
            const uint64_t at = sizeof(traceConfig_t) + below(trace.size() - sizeof(traceConfig_t));
            const char byte = static_cast<char>(below(256));
            mutate(std::string(run ? "run" : "load") + " byte " + std::to_string(at) + " = " +
                       std::to_string(byte & 0xff),
                   [&](TracePair& p) { (run ? p.run : p.load)[at] = byte; });
        }
    }

    const Base& base_;
    // Const because every variant starts as a copy of it and all offsets are measured on it.
    const TracePair valid_;
    const traceConfig_t header_;
    // Shared by the mutators of all bases, so the order of the bases array also decides what is
    // drawn.
    std::mt19937_64& random_;
    std::vector<Mutant> mutants_;
};

// The first line of the program's own message, numbers blanked, so like failures count together.
std::string kindOf(const ProgramResult& r) {
    const std::vector<std::string> lines = messageLines(r.err);
    std::string kind = lines.empty() ? "(no message)" : lines.front();
    std::replace_if(
        kind.begin(), kind.end(), [](char c) { return c >= '0' && c <= '9'; }, '#');
    // Only neighbouring # signs merge, so doubled letters stay: "record 12 of 345" becomes "record
    // ## of ###" and then "record # of #".
    kind.erase(
        std::unique(kind.begin(), kind.end(), [](char a, char b) { return a == '#' && b == '#'; }),
        kind.end());
    return kind;
}

// What the run broke of the promises, or empty.
std::string brokenPromise(const ProgramResult& r, const std::string& resultPath) {
    // Must come first: after a signal, status holds the signal number, and signal 1 would pass
    // below for exit status 1.
    if (!r.exited) return "ended by signal " + std::to_string(r.status);
    // Comes before the status checks because a sanitizer may itself end the program with status 1
    // and text on standard error.
    if (sanitizerReported(r.err)) return "sanitizer report";
    if (r.status != 0 && r.status != 1) return "exit status " + std::to_string(r.status);
    if (r.status == 1 && messageLines(r.err).empty()) return "exit 1 without a message";
    const ResultFile file = readResultFile(resultPath);
    // A missing or empty file counts as complete, so a run that fails before writing any row
    // passes here.
    if (!file.complete) return "incomplete row in the result file";
    // The first row is the header, so a successful run needs at least two.
    if (r.status == 0 && file.rows.size() < 2) return "exit 0 without a data row";
    return "";
}

TEST(TraceMutation, EveryVariantEndsByExitWithAMessageAndCompleteRows) {
    // A fixed seed, and a generator whose sequence the C++ standard defines, give the same
    // variants on every run, so a reported one can be made again.
    std::mt19937_64 random(20240612);
    std::vector<Mutant> mutants;
    for (const Base& base : bases) {
        std::vector<Mutant> more = Mutator(base, random).all();
        std::move(more.begin(), more.end(), std::back_inserter(mutants));
    }

    // Held by pointer because TraceFiles contains a TempDir, which cannot be copied or moved when
    // the vector grows. They must live until the loop below has read the result files, since their
    // destructors delete the folders.
    std::vector<std::unique_ptr<TraceFiles>> files;
    std::vector<ChildRun> runs;
    for (const Mutant& m : mutants) {
        files.push_back(std::make_unique<TraceFiles>(m.pair));
        std::vector<std::string> options{"-d", "-1"};
        options.insert(options.end(), m.options.begin(), m.options.end());
        runs.push_back({files.back()->argv(TARNWELL_SMALL_BINARY, options), ""});
    }
    const std::vector<ProgramResult> results = runAll(runs, 60);

    std::map<std::string, int> endings, kinds;
    std::vector<std::string> broken;
    for (size_t i = 0; i < mutants.size(); ++i) {
        const ProgramResult& r = results[i];
        ++endings[endingOf(r)];
        // Only exits with 1 are sorted by message; for a signal the status is not an exit code.
        if (r.exited && r.status == 1) ++kinds[kindOf(r)];
        const std::string why = brokenPromise(r, files[i]->resultPath());
        if (!why.empty())
            broken.push_back(mutants[i].what + ": " + why + "\n" + r.err.substr(0, 2000));
    }
    std::cout << mutants.size() << " trace variants\n";
    for (const auto& [ending, count] : endings)
        std::cout << "  " << ending << ": " << count << "\n";
    for (const auto& [kind, count] : kinds) std::cout << "    " << count << "  " << kind << "\n";
    // operator[] adds a missing ending with count 0, so the check also fails properly when no run
    // exits with 0.
    EXPECT_GE(endings["exit 0"], 10);  // the variants also reach the sweep, not only the checks
    // The streamed part is evaluated only when the expectation fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(broken.empty()) << broken.size() << " variants broke a promise, the first:\n"
                                << broken.front();
}

}  // namespace
