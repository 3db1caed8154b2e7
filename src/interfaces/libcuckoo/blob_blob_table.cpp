// The key hash and equality of the cuckoo blob table, and libcuckoo's plain-function template
// instantiated over the key and value records.
#include "blob_blob_table.h"

#include <farmhash.h>

#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

// The hash and equality read the records as bare bytes and a reader may copy them whole.
static_assert(sizeof(key_blob) == 23 && sizeof(mapped_blob) == 32, "records must have no padding");

size_t std::hash<key_blob>::operator()(const key_blob& kb) const noexcept {
    // CityHash is not packaged for Debian. FarmHash's Fingerprint64 takes CityHash64 v1.1's path
    // for inputs of at most 32 bytes and returns the same value, so for the 23-byte key it is
    // CityHash64; above 32 bytes the two would differ.
    return util::Fingerprint64(kb.blob, sizeof kb.blob);
}

bool std::equal_to<key_blob>::operator()(const key_blob& lhs, const key_blob& rhs) const noexcept {
    return std::memcmp(lhs.blob, rhs.blob, sizeof lhs.blob) == 0;
}

#define CUCKOO_TABLE_NAME blob_blob_table
#define CUCKOO_KEY_TYPE key_blob
#define CUCKOO_MAPPED_TYPE mapped_blob
#include <libcuckoo-c/cuckoo_table_template.cc>
#undef CUCKOO_TABLE_NAME
#undef CUCKOO_KEY_TYPE
#undef CUCKOO_MAPPED_TYPE

// The template spells the map with libcuckoo's defaults; pin them, so that a change of default
// cannot silently change the table's hash, equality or bucket width.
static_assert(
    std::is_same_v<tbl_t, libcuckoo::cuckoohash_map<
                              key_blob, mapped_blob, std::hash<key_blob>, std::equal_to<key_blob>,
                              std::allocator<std::pair<const key_blob, mapped_blob>>, 4>>,
    "blob_blob_table must be the cuckoo map over the blob records with 4 slots a bucket");
