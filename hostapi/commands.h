/* "LW Command Interface": the host runs one text command at a time. */
#ifndef KESTRANO_HOSTAPI_COMMANDS_H
#define KESTRANO_HOSTAPI_COMMANDS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of a command. */
#define KH_COMMAND_OK 0
#define KH_COMMAND_UNKNOWN 1
#define KH_COMMAND_BAD_ARGUMENTS 2
#define KH_COMMAND_FAILED 3

/* The host's LWCommandFunc: "LW Command Interface" answers this function
 * itself. Runs the command to completion before returning; KH_COMMAND_OK or
 * an error code. */
typedef int (*KhCommandFunc)(const char *command);

#ifdef __cplusplus
}
#endif
#endif
