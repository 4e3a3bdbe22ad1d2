/* Layout commands: "LayoutGeneric" servers do their work at activation. */
#ifndef KESTRANO_HOSTAPI_GENERIC_H
#define KESTRANO_HOSTAPI_GENERIC_H

#ifdef __cplusplus
extern "C" {
#endif

/* The host's LWLayoutGeneric: the record a "LayoutGeneric" activation
 * receives, the host's functions for the duration of the activation. */
typedef struct KhLayoutGeneric {
    /** Saves the scene to a file; non-zero when it was saved. */
    int (*saveScene)(const char *file);
    /** Loads a scene file under a name; non-zero when it was loaded. */
    int (*loadScene)(const char *file, const char *name);
    /** Handed back to the command functions. */
    void *data;
    /** The host's LWCommandCode of a command name. */
    int (*lookup)(void *data, const char *name);
    /** Runs a looked-up command on the host's DynaValue arguments (not used
     *  by this module: `argv` and `result` are left untyped). */
    int (*execute)(void *data, int command, int argc, const void *argv, void *result);
    /** Runs a command line; the host's command result code. */
    int (*evaluate)(void *data, const char *command);
} KhLayoutGeneric;

#ifdef __cplusplus
}
#endif
#endif
