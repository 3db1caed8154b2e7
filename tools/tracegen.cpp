// tracegen: writes a load/run trace pair from parameters, or one of its broken variants.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "trace_output.h"
#include "tracegen_lib.h"

namespace {

// The defaults are read from a fresh TraceSpec, so the text follows that struct. The arguments
// after the format must stay in the order of its conversions.
void usage(const char* name) {
    const TraceSpec defaults;
    fprintf(stderr,
            "Usage: %s --load FILE --run FILE [OPTION VALUE]...\n"
            "Writes a load trace and a run trace with one header, overwriting files that are there.\n"
            "If writing fails, neither is left as a trace: files it created are removed, others "
            "emptied.\n"
            "  --key-length N    bytes of every key, at least 1 (default %u)\n"
            "  --value-length N  bytes of every value (default %u)\n"
            "  --records N       load records (default %u)\n"
            "  --operations N    run records (default %u)\n"
            "  --read P, --insert P, --update P\n"
            "                    shares of the run records, each from 0 to 1, together at most 1;\n"
            "                    deletes take the rest. None given: read %g, insert %g, update %g;\n"
            "                    once any is given, those not given are 0.\n"
            "  --distribution B  the header's request distribution byte, 0 to 255 (default %u);\n"
            "                    only the header holds it: keys are drawn uniformly whatever it says\n"
            "  --seed S          seed of the records' draws (default %llu)\n"
            "  --variant V       none (default), short-header, header-differs, bad-type, truncated\n"
            "                    or no-u\n",
            name, defaults.keyLength, defaults.fieldLength, defaults.recordCount,
            defaults.operationCount, static_cast<double>(defaults.readProportion),
            static_cast<double>(defaults.insertProportion),
            static_cast<double>(defaults.updateProportion), defaults.requestDistribution,
            static_cast<unsigned long long>(defaults.seed));
}

// The whole text must be one decimal number: "12x" stops before its end and "" has no digits, so
// both fail. value is overwritten even when the result is false.
bool parseUnsigned(const char* text, unsigned long long limit, unsigned long long& value) {
    char* end = nullptr;
    // strtoull sets errno on overflow but never clears it. Without the reset, an older error would
    // refuse a good number.
    errno = 0;
    value = strtoull(text, &end, 10);
    // strtoull takes a minus sign and wraps, so "-1" would come back as the largest value without
    // an error; hence the look at the first character.
    return errno == 0 && end != text && *end == '\0' && text[0] != '-' && value <= limit;
}

// "nan" parses but fails both comparisons, and "inf" fails the upper one, so neither gets through.
// value is set even on failure, so the caller must stop then.
bool parseProportion(const char* text, std::optional<double>& value) {
    char* end = nullptr;
    value = strtod(text, &end);
    return end != text && *end == '\0' && *value >= 0.0 && *value <= 1.0;
}

// The run record shares the command line gives. Once any is given, those not given are 0.
struct GivenProportions {
    // Kept as double until the sum is checked, so that float rounding does not enter the sum or
    // its message.
    std::optional<double> read, insert, update;

    // Tests presence, not value: "--read 0" alone counts as given and leaves a run of deletes
    // only.
    bool any() const { return read || insert || update; }
    double sum() const { return read.value_or(0.0) + insert.value_or(0.0) + update.value_or(0.0); }
    // Decimal shares that make 1 (0.1, 0.2 and 0.7) may sum to a few units of the last place
    // above it, which is not past it.
    bool pastOne() const { return sum() > 1.0 + 1e-9; }
    // Overwrites all three shares, so call it only when any() holds, or the defaults are lost.
    // With just "--read 0.9", insert goes from 0.25 to 0 and update from 0.2 to 0, leaving 0.1 for
    // deletes.
    void applyTo(TraceSpec& spec) const {
        spec.readProportion = static_cast<float>(read.value_or(0.0));
        spec.insertProportion = static_cast<float>(insert.value_or(0.0));
        spec.updateProportion = static_cast<float>(update.value_or(0.0));
    }
};

// The sizes tell how far the pair is from fitting.
int notEnoughMemory(const char* name, const TraceSpec& spec) {
    // Repeats the draws but only adds up sizes, so it needs no room for the traces that just
    // failed to fit.
    const TraceSizes sizes = traceSizes(spec);
    fprintf(stderr,
            "%s: not enough memory for the traces: %llu bytes for the load trace, %llu for the "
            "run trace\n",
            name, static_cast<unsigned long long>(sizes.load),
            static_cast<unsigned long long>(sizes.run));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    TraceSpec spec;
    std::string loadPath, runPath;
    Variant variant = Variant::none;
    GivenProportions proportions;
    // Words are taken in pairs, an option and its value; a last word without a partner ends in the
    // usage text. A repeated option overrides the earlier one.
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (i + 1 >= argc) {
            usage(argv[0]);
            return 2;
        }
        const char* value = argv[++i];
        // Reads value as an unsigned number of at most limit into target.
        auto number = [value](unsigned long long limit, auto& target) {
            unsigned long long parsed = 0;
            if (!parseUnsigned(value, limit, parsed)) return false;
            // The cast loses nothing as long as limit is no larger than target's type can hold, so
            // the two must change together.
            target = static_cast<std::remove_reference_t<decltype(target)>>(parsed);
            return true;
        };
        bool ok = true;
        if (!strcmp(option, "--load")) {
            loadPath = value;
        } else if (!strcmp(option, "--run")) {
            runPath = value;
        } else if (!strcmp(option, "--key-length")) {
            // Zero parses as a number but is refused here, as each key needs room for at least its
            // leading "u".
            ok = number(UINT32_MAX, spec.keyLength) && spec.keyLength > 0;
        } else if (!strcmp(option, "--value-length")) {
            ok = number(UINT32_MAX, spec.fieldLength);
        } else if (!strcmp(option, "--records")) {
            ok = number(UINT32_MAX, spec.recordCount);
        } else if (!strcmp(option, "--operations")) {
            ok = number(UINT32_MAX, spec.operationCount);
        } else if (!strcmp(option, "--read")) {
            ok = parseProportion(value, proportions.read);
        } else if (!strcmp(option, "--insert")) {
            ok = parseProportion(value, proportions.insert);
        } else if (!strcmp(option, "--update")) {
            ok = parseProportion(value, proportions.update);
        } else if (!strcmp(option, "--distribution")) {
            ok = number(UINT8_MAX, spec.requestDistribution);
        } else if (!strcmp(option, "--seed")) {
            ok = number(UINT64_MAX, spec.seed);
        } else if (!strcmp(option, "--variant")) {
            ok = parseVariant(value, variant);
        } else {
            ok = false;
        }
        if (!ok) {
            fprintf(stderr, "%s: bad option or value: %s %s\n", argv[0], option, value);
            usage(argv[0]);
            return 2;
        }
    }
    if (loadPath.empty() || runPath.empty()) {
        usage(argv[0]);
        return 2;
    }
    // Checked only after the loop, since the options may come in any order, and before any trace
    // is built or file opened.
    if (proportions.pastOne()) {
        fprintf(stderr, "%s: the read, insert and update proportions sum to %.9g, past 1\n", argv[0],
                proportions.sum());
        usage(argv[0]);
        return 2;
    }
    if (proportions.any()) proportions.applyTo(spec);
    TracePair pair;
    try {
        // The exact sizes are reserved up front, so a pair that cannot fit usually fails here,
        // before any output file is touched.
        pair = makeTracePair(spec);
    } catch (const std::bad_alloc&) {
        return notEnoughMemory(argv[0], spec);
    } catch (const std::length_error&) {  // a size past what a string can hold
        return notEnoughMemory(argv[0], spec);
    }
    // Alters the finished bytes in place or shortens them, so a variant needs no second copy of
    // the traces.
    applyVariant(pair, variant);
    const std::string failed = writeTraces({{loadPath, pair.load}, {runPath, pair.run}});
    if (!failed.empty()) {
        // perror prints the errno that writeTraces left, so no call that could change it may come
        // in between.
        perror(failed.c_str());
        return 1;
    }
    return 0;
}
