// The dummy backend: every operation does nothing and returns 1, so a run measures only the
// driver's own work and the bare calls.
#include "interfaceKV.h"

extern "C" {

int KVInit(KVDB_t* kvdb) {
    (void)kvdb;
    return 1;
}

int KVDestroy(KVDB_t* kvdb) {
    (void)kvdb;
    return 1;
}

int KVInsert(KVDB_t* kvdb, const char* key, const char* value) {
    (void)kvdb, (void)key, (void)value;
    return 1;
}

int KVUpdate(KVDB_t* kvdb, const char* key, const char* value) {
    (void)kvdb, (void)key, (void)value;
    return 1;
}

int KVGet(KVDB_t* kvdb, const char* key, char* value) {
    (void)kvdb, (void)key, (void)value;
    return 1;
}

int KVDelete(KVDB_t* kvdb, const char* key) {
    (void)kvdb, (void)key;
    return 1;
}
}
