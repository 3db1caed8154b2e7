// Reading the command line into the settings, and the checks that follow it.
#ifndef TARNWELL_OPTIONS_H
#define TARNWELL_OPTIONS_H

#ifdef __cplusplus
extern "C" {
#endif

// Reads every option into the settings; -h prints the usage text and exits 0, an unknown option
// or a missing argument prints it and exits 255. Each operand left after the options is named in
// a warning on standard error, and ignored.
void readOptions(int argc, char** argv);
// The six checks in their order; the first that fails reports through perror and exits 1.
void checkSettings(void);
// atoi's reading (white space, one sign, leading digits, none gives 0), saturated to the int range.
int optionToInt(const char* text);

#ifdef __cplusplus
}
#endif

#endif
