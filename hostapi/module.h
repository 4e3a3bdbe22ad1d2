/* The module descriptor and the activation protocol: how a host finds and
 * starts the servers of a plug-in module. Plain C so that any host can use it. */
#ifndef KESTRANO_HOSTAPI_MODULE_H
#define KESTRANO_HOSTAPI_MODULE_H

#ifdef __cplusplus
extern "C" {
#endif

#define KH_SYNC_CODE 0x04121994u
#define KH_DESCRIPTOR_VERSION 3u
#define KH_MACHINE_ID 0x300u

/* The exported symbol under which a module publishes its descriptor. */
#define KH_DESCRIPTOR_SYMBOL "_mod_descrip"

/* Activation results. */
#define KH_ACTIVATE_OK 0
#define KH_ACTIVATE_BAD_VERSION 1
#define KH_ACTIVATE_BAD_GLOBAL 2
/* The local record, or a table it must point at, is missing. */
#define KH_ACTIVATE_BAD_LOCAL 3

/* Tag codes of a server's user-visible name. */
#define KH_TAG_USER_NAME 0x10409u
#define KH_TAG_NAME_LOCALE 0x409u

/* Look-up modes of the global function. */
#define KH_GLOBAL_TRANSIENT 0

/** The host's global function: the service record of that name, or NULL when
 *  the host has none. The host keeps ownership of every record it returns. */
typedef void *(*KhGlobalFunc)(const char *serviceName, int useMode);

/** Activation of one server. `local` is the host's callback record for the
 *  server's class, which the module fills; `serverData` is the host's. */
typedef int (*KhActivateFunc)(int version, KhGlobalFunc global, void *local, void *serverData);

/* One tagged text of a server (the host's ServerTagInfo): the text comes
 * first. A NULL text closes a list. */
typedef struct KhTag {
    const char *text;
    unsigned int code;
} KhTag;

/* The host's ServerRecord. */
typedef struct KhServerRecord {
    const char *className; /* NULL closes the table */
    const char *name;
    KhActivateFunc activate;
    const KhTag *tags;
} KhServerRecord;

/* The host's ModuleDescriptor. Its first three fields are 32 bits wide on
 * every host: the older headers' `unsigned long` is 32 bits on Windows, and
 * the later headers spell it `unsigned int`. */
typedef struct KhModuleDescriptor {
    unsigned int syncCode;
    unsigned int version;
    unsigned int machineId;
    /** Called once after loading; a NULL result means the module refused to start. */
    void *(*startup)(void);
    /** Called once before unloading with the token startup gave. */
    void (*shutdown)(void *token);
    const KhServerRecord *servers;
} KhModuleDescriptor;

#ifdef __cplusplus
}
#endif
#endif
