// The empty calls of the bare walk, kept in a unit of their own so no caller can inline them.
#ifndef TARNWELL_BENCH_OPAQUE_CALL_H
#define TARNWELL_BENCH_OPAQUE_CALL_H

// GCC's noipa keeps every interprocedural analysis out, so not even link-time optimisation sees
// into the calls. Clang has no such attribute: there noinline keeps each call, and the barrier in
// their bodies leaves their effects unknown to any caller.
#if defined(__clang__)
#define TARNWELL_BENCH_OPAQUE __attribute__((noinline))
#else
#define TARNWELL_BENCH_OPAQUE __attribute__((noipa))
#endif

namespace bench {

// Do nothing; they stand for the store call of a record without a value and with one.
TARNWELL_BENCH_OPAQUE void opaqueKeyCall(const char* record);
TARNWELL_BENCH_OPAQUE void opaqueValueCall(const char* record);

}  // namespace bench

#endif
