// Writes the files of a trace pair so that a failure leaves neither behind as a trace.
#ifndef TARNWELL_TRACE_OUTPUT_H
#define TARNWELL_TRACE_OUTPUT_H

#include <initializer_list>
#include <string>

struct TraceOutput {
    const std::string& path;
    const std::string& bytes;
};

// Writes each trace to its path in turn, overwriting a file that is there. When one fails, a
// file this call created is removed and one that was there before is emptied, since its old
// bytes are overwritten by then; a path not reached yet is left alone. Returns the path that
// failed, empty when all were written; errno then tells why.
std::string writeTraces(std::initializer_list<TraceOutput> outputs);

#endif
