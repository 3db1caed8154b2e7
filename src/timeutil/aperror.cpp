// The error printer and the one reading of APERROR_PRINT.
#include "aperror.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "pragmatics.h"

int aperror_print = 0;
FILE* aperror_file = nullptr;

namespace {

// The value of APERROR_PRINT as getenv gave it, or "0" when it is unset; null until it is read.
std::atomic<const char*> envar_value{nullptr};
// Serialises concurrent first calls only; once envar_value is set no call takes it.
std::mutex firstReading;

void readEnvironment() {
    const std::lock_guard<std::mutex> lock(firstReading);
    if (envar_value.load(std::memory_order_relaxed) != nullptr) return;
    const char* value = getenv("APERROR_PRINT");
    if (value != nullptr) std::atomic_ref<int>(aperror_print).store(atoi(value));
    envar_value.store(value ? value : "0", std::memory_order_release);
}

}  // namespace

void aperror(const char* format, ...) {
    // The printer's own accesses to the globals are atomic, so concurrent first calls do not race
    // and later calls pay no more than plain loads.
    std::atomic_ref<int> print(aperror_print);
    if (envar_value.load(std::memory_order_acquire) == nullptr && print.load() == 0) {
        // atoi may set errno on a number out of range.
        const errno_t saved = errno;
        readEnvironment();
        errno = saved;
    }
    if (print.load() == 0) return;
    std::atomic_ref<FILE*> file(aperror_file);
    FILE* stream = file.load();
    if (stream == nullptr) {
        stream = stderr;
        file.store(stream);
    }
    const char* text = strerror(errno);
    const errno_t saved = errno;
    va_list arguments;
    va_start(arguments, format);
    vfprintf(stream, format, arguments);
    va_end(arguments);
    fprintf(stream, "%s\n", text ? text : "invalid ERRNO code");
    errno = saved;
}
