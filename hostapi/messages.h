/* "Info Messages 3": message boxes and questions shown to the artist. */
#ifndef KESTRANO_HOSTAPI_MESSAGES_H
#define KESTRANO_HOSTAPI_MESSAGES_H

#ifdef __cplusplus
extern "C" {
#endif

/* Answers of a yes/no/all question. */
#define KH_ANSWER_CANCEL 0
#define KH_ANSWER_NO 1
#define KH_ANSWER_YES 2
#define KH_ANSWER_YES_TO_ALL 3

typedef struct KhMessageService {
    void *host;
    /* One or two lines; `second` may be NULL. */
    void (*info)(void *host, const char *first, const char *second);
    void (*error)(void *host, const char *first, const char *second);
    void (*warning)(void *host, const char *first, const char *second);
    /** 1 for yes, 0 for no. */
    int (*yesNo)(void *host, const char *title, const char *first, const char *second);
    /** One of the KH_ANSWER_ codes. */
    int (*yesNoAll)(void *host, const char *title, const char *first, const char *second);
} KhMessageService;

/* Kinds of message log lines. */
#define KH_LOG_INFO 0
#define KH_LOG_WARNING 1
#define KH_LOG_ERROR 2

/* "Message Log": one-line notes that the host keeps for the artist to read
 * when they like. Nothing is shown that must be closed, so it may be used
 * while scrubbing or rendering. A host without it drops the notes. */
typedef struct KhMessageLogService {
    void *host;
    /* `kind` is one of the KH_LOG_ codes; `text` is one line. */
    void (*post)(void *host, int kind, const char *text);
} KhMessageLogService;

#ifdef __cplusplus
}
#endif
#endif
