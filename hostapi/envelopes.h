/* "Animation Envelopes", "Channel Info 2" and "LWVParmFuncs 2". */
#ifndef KESTRANO_HOSTAPI_ENVELOPES_H
#define KESTRANO_HOSTAPI_ENVELOPES_H
#ifdef __cplusplus
extern "C" {
#endif
/* No built server uses them yet; they gain operations as servers need them. */
typedef struct KhEnvelopeService { void *host; } KhEnvelopeService;
typedef struct KhChannelService { void *host; } KhChannelService;
typedef struct KhVParmService { void *host; } KhVParmService;
#ifdef __cplusplus
}
#endif
#endif
