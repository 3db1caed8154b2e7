// The compiled-in settings of one program and the name of the backend it links; the build
// passes their values, so the delivered program and the test programs differ only here.
#include "benchmark.h"

extern "C" {
int DurationSeconds = TARNWELL_DURATION_SECONDS;
int IdleDurationSeconds = TARNWELL_IDLE_DURATION_SECONDS;
int IntervalMS = TARNWELL_INTERVAL_MS;
uint32_t OpsPerSecStart = TARNWELL_OPS_PER_SEC_START;
uint32_t OpsPerSecIncreasePerConfig = TARNWELL_OPS_PER_SEC_INCREASE;
// Fixed before main from the compiled-in start rate; the product wraps as unsigned 32-bit.
uint32_t OpsPerSecMAX = static_cast<uint32_t>(20u * static_cast<uint32_t>(TARNWELL_OPS_PER_SEC_START));
int SamplesPerConfig = TARNWELL_SAMPLES_PER_CONFIG;
int MinNumThreads = TARNWELL_MIN_NUM_THREADS;
int MaxNumThreads = TARNWELL_MAX_NUM_THREADS;
int latencySampleInterval = TARNWELL_LATENCY_SAMPLE_INTERVAL;
const char* RunTraceFileName = nullptr;
const char* LoadTraceFileName = nullptr;
const char* ResultOutputFolder = nullptr;
const char* const BackendName = TARNWELL_BACKEND_NAME;
}
