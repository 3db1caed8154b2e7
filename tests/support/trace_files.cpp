/*
 * Both constructors end in the one that writes the pair to disk and throws if either file fails;
 * argv() then points a program at those two files.
 */
#include "trace_files.h"

#include <stdexcept>

TraceSpec readsOnly(TraceSpec spec) {
    spec.readProportion = 1.0f;
    spec.insertProportion = spec.updateProportion = 0.0f;
    return spec;
}

TraceFiles::TraceFiles(const TracePair& pair) {
    if (!writeFile(load, pair.load) || !writeFile(run, pair.run))
        throw std::runtime_error("can not write the traces under " + dir.path());
}

TraceFiles::TraceFiles(const TraceSpec& spec, Variant variant)
    : TraceFiles([&] {
          TracePair pair = makeTracePair(spec);
          applyVariant(pair, variant);
          return pair;
      }()) {}

std::vector<std::string> TraceFiles::argv(const std::string& binary,
                                          const std::vector<std::string>& options) const {
    // The closing slash makes the output prefix a folder, so the rows land where resultPath()
    // looks.
    std::vector<std::string> a{binary, "-l", load, "-r", run, "-o", dir.path() + "/"};
    a.insert(a.end(), options.begin(), options.end());
    return a;
}
