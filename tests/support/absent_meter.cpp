// A meter entry that never finds a meter, for a program that shows what start-up does then.
#include <cerrno>

#include "energymon.h"

extern "C" int energymon_get_default(energymon* em) {
    (void)em;
    errno = ENODEV;
    return -1;
}
