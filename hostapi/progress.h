/* "Progress Monitor": where a long run is, and the artist's way to stop it. */
#ifndef KESTRANO_HOSTAPI_PROGRESS_H
#define KESTRANO_HOSTAPI_PROGRESS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KhProgressService {
    void *host;
    /* Shows a monitor of `steps` steps; NULL when the host cannot show one. */
    void *(*open)(void *host, const char *title, int steps);
    /* Moves the monitor on by `increment` steps; `text` (may be NULL) says
     * where the run is. Returns 1 once the artist asked to cancel. */
    int (*step)(void *host, void *monitor, int increment, const char *text);
    void (*close)(void *host, void *monitor);
} KhProgressService;

#ifdef __cplusplus
}
#endif
#endif
