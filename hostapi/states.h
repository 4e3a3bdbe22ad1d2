/* Save and load states: how a handler writes its settings into the scene file
 * and reads them back. */
#ifndef KESTRANO_HOSTAPI_STATES_H
#define KESTRANO_HOSTAPI_STATES_H

#ifdef __cplusplus
extern "C" {
#endif

/* The longest string one read gives, terminator included. */
#define KH_LOAD_STRING_MAX 512

typedef struct KhSaveState {
    void *host;
    /** Writes one line; the host keeps the lines in order. */
    void (*writeString)(void *host, const char *text);
} KhSaveState;

typedef struct KhLoadState {
    void *host;
    /** Reads the next line into `buffer` (at most `size` bytes with the
     *  terminator, never more than KH_LOAD_STRING_MAX). Returns the number of
     *  characters stored, or -1 when the block has nothing more to give. */
    int (*readString)(void *host, char *buffer, int size);
    /** Read up to `count` numbers from the next line; return how many were read, -1 at the end. */
    int (*readInts)(void *host, int *values, int count);
    int (*readFloats)(void *host, float *values, int count);
    int (*readDoubles)(void *host, double *values, int count);
} KhLoadState;

#ifdef __cplusplus
}
#endif
#endif
