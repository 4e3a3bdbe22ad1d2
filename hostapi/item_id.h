/* The host's item identifier. */
#ifndef KESTRANO_HOSTAPI_ITEM_ID_H
#define KESTRANO_HOSTAPI_ITEM_ID_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/** An item of the scene (the host's LWItemID): an opaque pointer that only the
 *  host gives meaning to. Declared as a pointer to an incomplete type rather
 *  than `void *`, which has the same layout but would take any pointer. NULL is
 *  no item. Saved blocks write it as a hexadecimal number. */
typedef struct KhItemOpaque *KhItemId;
#define KH_NO_ITEM ((KhItemId)0)

#ifdef __cplusplus
}
#endif
#endif
