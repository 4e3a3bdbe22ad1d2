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

/* The host's LWMessageFuncs. Each box shows one or two lines; the second may
 * be NULL. The host keeps no pointer past the call. */
typedef struct KhMessageService {
    void (*info)(const char *first, const char *second);
    void (*error)(const char *first, const char *second);
    void (*warning)(const char *first, const char *second);
    /** 1 for OK, 0 for cancel. */
    int (*okCancel)(const char *title, const char *first, const char *second);
    /** 1 for yes, 0 for no. */
    int (*yesNo)(const char *title, const char *first, const char *second);
    /** KH_ANSWER_YES, KH_ANSWER_NO or KH_ANSWER_CANCEL. */
    int (*yesNoCancel)(const char *title, const char *first, const char *second);
    /** One of the KH_ANSWER_ codes. */
    int (*yesNoAll)(const char *title, const char *first, const char *second);
    /** A name the artist types, owned by the host; NULL when cancelled. */
    const char *(*askName)(const char *title, const char *label, const char *initialName);
} KhMessageService;

#ifdef __cplusplus
}
#endif
#endif
