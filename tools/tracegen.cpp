// tracegen: writes a load/run trace pair from parameters, or one of its broken variants.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>

#include "tracegen_lib.h"

namespace {

void usage(const char* name) {
    fprintf(stderr,
            "Usage: %s --load FILE --run FILE [--key-length N] [--value-length N] [--records N]\n"
            "       [--operations N] [--read P] [--insert P] [--update P] [--distribution B]\n"
            "       [--seed S] [--variant none|short-header|header-differs|bad-type|truncated|no-u]\n"
            "Run records are reads, inserts and updates in the given proportions, deletes the rest.\n",
            name);
}

bool parseUnsigned(const char* text, unsigned long long limit, unsigned long long& value) {
    char* end = nullptr;
    errno = 0;
    value = strtoull(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && text[0] != '-' && value <= limit;
}

bool parseProportion(const char* text, float& value) {
    char* end = nullptr;
    value = strtof(text, &end);
    return end != text && *end == '\0' && value >= 0.0f && value <= 1.0f;
}

// The sizes tell how far the pair is from fitting.
int notEnoughMemory(const char* name, const TraceSpec& spec) {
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
            target = static_cast<std::remove_reference_t<decltype(target)>>(parsed);
            return true;
        };
        bool ok = true;
        if (!strcmp(option, "--load")) {
            loadPath = value;
        } else if (!strcmp(option, "--run")) {
            runPath = value;
        } else if (!strcmp(option, "--key-length")) {
            ok = number(UINT32_MAX, spec.keyLength) && spec.keyLength > 0;
        } else if (!strcmp(option, "--value-length")) {
            ok = number(UINT32_MAX, spec.fieldLength);
        } else if (!strcmp(option, "--records")) {
            ok = number(UINT32_MAX, spec.recordCount);
        } else if (!strcmp(option, "--operations")) {
            ok = number(UINT32_MAX, spec.operationCount);
        } else if (!strcmp(option, "--read")) {
            ok = parseProportion(value, spec.readProportion);
        } else if (!strcmp(option, "--insert")) {
            ok = parseProportion(value, spec.insertProportion);
        } else if (!strcmp(option, "--update")) {
            ok = parseProportion(value, spec.updateProportion);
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
    TracePair pair;
    try {
        pair = makeTracePair(spec);
    } catch (const std::bad_alloc&) {
        return notEnoughMemory(argv[0], spec);
    } catch (const std::length_error&) {  // a size past what a string can hold
        return notEnoughMemory(argv[0], spec);
    }
    applyVariant(pair, variant);
    for (const auto& [path, bytes] : {std::tie(loadPath, pair.load), std::tie(runPath, pair.run)}) {
        if (!writeFile(path, bytes)) {
            perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
