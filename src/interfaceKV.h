// The store contract: the handle and the six operations that every backend provides.
// Exactly one backend is linked into a program; the driver knows nothing else of it.
#ifndef TARNWELL_INTERFACE_KV_H
#define TARNWELL_INTERFACE_KV_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct kvdb {
    void* structure;  // the backend's own store; only the backend touches it
} KVDB_t;

// Keys and values are raw bytes inside a loaded trace, without length or terminator: a backend
// knows keyLength and fieldlength itself. The driver ignores every result.

// Sets up a fresh store on the handle; structure holds no defined value before the call.
int KVInit(KVDB_t* kvdb);
// Releases whatever KVInit attached to the handle.
int KVDestroy(KVDB_t* kvdb);
int KVInsert(KVDB_t* kvdb, const char* key, const char* value);
int KVUpdate(KVDB_t* kvdb, const char* key, const char* value);
// Looks the key up; writes the value found to value unless value is null (the driver passes null).
int KVGet(KVDB_t* kvdb, const char* key, char* value);
int KVDelete(KVDB_t* kvdb, const char* key);

#ifdef __cplusplus
}
#endif

#endif
