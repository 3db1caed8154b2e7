// The empty calls of the bare walk.
#include "opaque_call.h"

namespace bench {

void opaqueKeyCall(const char* record) { (void)record; }
void opaqueValueCall(const char* record) { (void)record; }

}  // namespace bench
