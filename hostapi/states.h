/* Save and load states: how a handler writes its settings into the scene file
 * and reads them back. The host owns both records and everything they point
 * to; a handler borrows them for the length of one load or save call. */
#ifndef KESTRANO_HOSTAPI_STATES_H
#define KESTRANO_HOSTAPI_STATES_H

#ifdef __cplusplus
extern "C" {
#endif

/* I/O modes. Scene files are text (ASCII): every raw write is one line, and a
 * raw read gives what is left of one line. Object files are binary. */
#define KH_IO_BINARY 0
#define KH_IO_ASCII 1

/* The longest line the module writes or reads in one go, terminator included. */
#define KH_LOAD_STRING_MAX 512

/* A four-character block code (the host's LWID). */
typedef unsigned int KhBlockCode;

/* The host's LWBlockIdent: a block's code (binary) and token (text). A list of
 * them ends with a zero code. */
typedef struct KhBlockIdent {
    KhBlockCode code;
    const char *token;
} KhBlockIdent;

/* The host's LWSaveState. `data` is the first argument of every call. */
typedef struct KhSaveState {
    int ioMode;
    void *data;
    /** Raw write; in ASCII mode `bytes` is a terminated string written as one
     *  line (the length is not used). */
    void (*write)(void *data, const char *bytes, int length);
    /* Arrays of numbers; in ASCII mode one line each, signed in decimal and
     * unsigned in hexadecimal. */
    void (*writeI1)(void *data, const char *values, int count);
    void (*writeI2)(void *data, const short *values, int count);
    void (*writeI4)(void *data, const int *values, int count);
    void (*writeU1)(void *data, const unsigned char *values, int count);
    void (*writeU2)(void *data, const unsigned short *values, int count);
    void (*writeU4)(void *data, const unsigned int *values, int count);
    void (*writeFloats)(void *data, const float *values, int count);
    /** A string, which in ASCII mode may be put in double quotes. */
    void (*writeString)(void *data, const char *text);
    void (*writeIdent)(void *data, const KhBlockIdent *ident);
    void (*beginBlock)(void *data, const KhBlockIdent *ident, int leaf);
    void (*endBlock)(void *data);
    /** Blocks open now; 0 outside every block. */
    int (*depth)(void *data);
    void (*writeDoubles)(void *data, const double *values, int count);
} KhSaveState;

/* The host's LWLoadState. `data` is the first argument of every call. */
typedef struct KhLoadState {
    int ioMode;
    void *data;
    /** Raw read; in ASCII mode up to `length` bytes of the current line.
     *  Returns the bytes read on the line (possibly 0), -1 at the end. */
    int (*read)(void *data, char *bytes, int length);
    /* Arrays of numbers, from the current line in ASCII mode (signed in
     * decimal, unsigned in hexadecimal); each returns how many it read, -1 at
     * the end. */
    int (*readI1)(void *data, char *values, int count);
    int (*readI2)(void *data, short *values, int count);
    int (*readI4)(void *data, int *values, int count);
    int (*readU1)(void *data, unsigned char *values, int count);
    int (*readU2)(void *data, unsigned short *values, int count);
    int (*readU4)(void *data, unsigned int *values, int count);
    int (*readFloats)(void *data, float *values, int count);
    /** A string, its double quotes removed, at most `max` bytes. */
    int (*readString)(void *data, char *text, int max);
    /** The code of the next token among `idents`; 0 when it is none of them. */
    KhBlockCode (*readIdent)(void *data, const KhBlockIdent *idents);
    /** Reads ahead to the next block among `idents` and enters it; 0 when
     *  there is none. */
    KhBlockCode (*findBlock)(void *data, const KhBlockIdent *idents);
    /** Leaves the block entered last, skipping what is left of it. */
    void (*endBlock)(void *data);
    int (*depth)(void *data);
    int (*readDoubles)(void *data, double *values, int count);
} KhLoadState;

#ifdef __cplusplus
}
#endif
#endif
