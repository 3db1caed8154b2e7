// A caller of the blob table written in C: the header and the plain functions as C code meets them.
#include "c_caller.h"

#include <stddef.h>

bool c_insert_then_find(const key_blob* key, const mapped_blob* value, mapped_blob* found) {
    blob_blob_table* tbl = blob_blob_table_init(0);
    if (tbl == NULL) {
        return false;
    }
    bool ok = blob_blob_table_insert(tbl, key, value) && blob_blob_table_find(tbl, key, found);
    blob_blob_table_free(tbl);
    return ok;
}
