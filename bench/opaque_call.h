// The empty calls of the bare walk, kept in a unit of their own so no caller can inline them.
#ifndef TARNWELL_BENCH_OPAQUE_CALL_H
#define TARNWELL_BENCH_OPAQUE_CALL_H

namespace bench {

// Do nothing; they stand for the store call of a record without a value and with one.
__attribute__((noipa)) void opaqueKeyCall(const char* record);
__attribute__((noipa)) void opaqueValueCall(const char* record);

}  // namespace bench

#endif
