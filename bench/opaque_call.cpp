// The empty calls of the bare walk.
#include "opaque_call.h"

namespace bench {

// The barrier emits nothing; it only claims to read the record and touch memory, so no compiler
// may take a call for one without effects and drop it.
void opaqueKeyCall(const char* record) { asm volatile("" : : "r"(record) : "memory"); }
void opaqueValueCall(const char* record) { asm volatile("" : : "r"(record) : "memory"); }

}  // namespace bench
