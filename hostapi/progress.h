/* "LWLMonFuncs": the host's progress monitor, where a long run is and the
 * artist's way to stop it. */
#ifndef KESTRANO_HOSTAPI_PROGRESS_H
#define KESTRANO_HOSTAPI_PROGRESS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Monitor options of setup. */
#define KH_MONITOR_NO_ABORT 0x1u
#define KH_MONITOR_REVIEW 0x2u
#define KH_MONITOR_HISTORY_APPEND 0x4u
#define KH_MONITOR_IMMEDIATE_UPDATE 0x8u

/* A monitor of the host's (LWLMonID): opaque, made and destroyed by the host. */
typedef struct KhMonitor KhMonitor;

/* The host's LWLMonFuncs. A monitor made by create lives until destroy,
 * which closes its window when it is open. */
typedef struct KhProgressService {
    /** A new monitor, or NULL when the host cannot make one. */
    KhMonitor *(*create)(void);
    /** Its title, KH_MONITOR_ options and a file its lines also go to (may be NULL). */
    void (*setup)(KhMonitor *monitor, char *title, unsigned int options, const char *historyFile);
    void (*setWindowPosition)(KhMonitor *monitor, int x, int y, int width, int height);
    /** Opens the window for `total` steps; `text` (may be NULL) is the first line. */
    void (*init)(KhMonitor *monitor, unsigned int total, const char *text);
    /** Moves the monitor on by `increment` steps (0 is allowed); `text` (may be
     *  NULL) says where the run is. Returns 1 once the artist asked to stop. */
    int (*step)(KhMonitor *monitor, unsigned int increment, const char *text);
    /** The run is over: the window closes. */
    void (*done)(KhMonitor *monitor);
    void (*destroy)(KhMonitor *monitor);
} KhProgressService;

#ifdef __cplusplus
}
#endif
#endif
