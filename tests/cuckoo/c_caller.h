// A caller of the blob table written in C, so the header's plain interface is compiled as C.
#ifndef TARNWELL_TESTS_C_CALLER_H
#define TARNWELL_TESTS_C_CALLER_H

#include <stdbool.h>

#include "blob_blob_table.h"

#ifdef __cplusplus
extern "C" {
#endif

// Inserts key with value into a fresh table, finds it into found and frees the table; false when
// any step fails.
bool c_insert_then_find(const key_blob* key, const mapped_blob* value, mapped_blob* found);

#ifdef __cplusplus
}
#endif

#endif
