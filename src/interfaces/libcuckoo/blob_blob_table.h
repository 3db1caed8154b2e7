// The cuckoo blob table: fixed-size key and value records, their hash and equality, and the
// plain-function interface (blob_blob_table_*) of libcuckoo's concurrent map over them.
#ifndef TARNWELL_BLOB_BLOB_TABLE_H
#define TARNWELL_BLOB_BLOB_TABLE_H

// Raw key bytes: no terminator, no length; every one of the 23 bytes is part of the key.
typedef struct {
    char blob[23];
} key_blob;

// Raw value bytes, copied whole.
typedef struct {
    char blob[32];
} mapped_blob;

#ifdef __cplusplus
#include <cstddef>
#include <functional>

namespace std {

// CityHash64 of the 23 key bytes, unseeded, so a key hashes alike in every run and on every thread.
template <>
struct hash<key_blob> {
    size_t operator()(const key_blob& kb) const noexcept;
};

// True exactly when all 23 bytes match; a zero byte ends nothing.
template <>
struct equal_to<key_blob> {
    bool operator()(const key_blob& lhs, const key_blob& rhs) const noexcept;
};

}  // namespace std

extern "C" {
#endif

// The template declares blob_blob_table_init, _free, _find, _insert, _update, _erase and the rest
// of the table, locked-table and iterator functions; the same three names instantiate it in
// blob_blob_table.cpp.
//
// A table that several threads fill must start at 262144 elements or more: 65536 buckets, from
// which libcuckoo's lock array has its full size. Below that, libcuckoo 0.3.1 swaps in a larger
// lock array as the table doubles, and a thread still waiting on the old array can slip past the
// next doubling and read the buckets while they are replaced: a data race that ThreadSanitizer
// reports.
#define CUCKOO_TABLE_NAME blob_blob_table
#define CUCKOO_KEY_TYPE key_blob
#define CUCKOO_MAPPED_TYPE mapped_blob
#include <libcuckoo-c/cuckoo_table_template.h>
#undef CUCKOO_TABLE_NAME
#undef CUCKOO_KEY_TYPE
#undef CUCKOO_MAPPED_TYPE

#ifdef __cplusplus
}
#endif

#endif
