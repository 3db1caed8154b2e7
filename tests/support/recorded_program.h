// The environment variables that steer the recorded program (tarnwell_recorded: the whole
// program linked with the recording store and the scripted meter of growing readings). The
// test that starts the program sets them; the store and the event log read them once.
//
// TARNWELL_EVENT_LOG             file that every store call and meter slot call is appended to,
//                                one line each (event_log.h); unset: nothing is written.
// TARNWELL_EVENT_LOG_KEY_LENGTH  how many bytes of a key a line shows; the store is not told the
//                                trace's key length, as a real backend is built for it.
// TARNWELL_RECORDING_SLOW_SAMPLES  the samples (numbers from 0, by comma, counted by KVInit)
//                                whose every data call sleeps 2 to 5 ms (recording_backend.h).
#ifndef TARNWELL_RECORDED_PROGRAM_H
#define TARNWELL_RECORDED_PROGRAM_H

namespace recorded_program {

inline constexpr const char* eventLogVariable = "TARNWELL_EVENT_LOG";
inline constexpr const char* keyLengthVariable = "TARNWELL_EVENT_LOG_KEY_LENGTH";
inline constexpr const char* slowSamplesVariable = "TARNWELL_RECORDING_SLOW_SAMPLES";

}  // namespace recorded_program

#endif
