/* Service names the module looks up through the global function, and the
 * host kinds that "System ID" reports. */
#ifndef KESTRANO_HOSTAPI_SERVICES_H
#define KESTRANO_HOSTAPI_SERVICES_H

#define KH_SERVICE_SYSTEM_ID "System ID"
#define KH_SERVICE_RING "LW Communication Ring"
#define KH_SERVICE_SCENE_OBJECTS "Scene Objects 7"
#define KH_SERVICE_SURFACES "Surface Functions 4"
#define KH_SERVICE_TEXTURES "Texture Functions 4"
#define KH_SERVICE_IMAGES "LW Image List 6"
#define KH_SERVICE_MESSAGES "Info Messages 3"
#define KH_SERVICE_PROGRESS "LWLMonFuncs"
/* Answers the host's directory function itself (KhDirectoryFunc). */
#define KH_SERVICE_DIRECTORIES "Directory Info"
#define KH_SERVICE_NODE_EDITOR "NodeEditorFuncs 3"
#define KH_SERVICE_NODES "NodeFuncs"
#define KH_SERVICE_CHANNELS "Channel Info 2"
#define KH_SERVICE_NODE_INPUTS "NodeInputFuncs 3"
#define KH_SERVICE_NODE_OUTPUTS "NodeOutputFuncs 2"
#define KH_SERVICE_ENVELOPES "Animation Envelopes"
#define KH_SERVICE_VPARMS "LWVParmFuncs 2"
#define KH_SERVICE_CLASSIC_PANELS "LWPanelServices 2"
#define KH_SERVICE_FORM_PANELS "LWXPanel 2"
#define KH_SERVICE_INTERFACE "LW Interface Info 7"
/* The scene and time services answer records of data (KhSceneInfo, KhTimeInfo). */
#define KH_SERVICE_SCENE "LW Scene Info 9"
#define KH_SERVICE_TIME "LW Time Info"
#define KH_SERVICE_CAMERAS "LW Camera Info 7"
#define KH_SERVICE_ITEMS "LW Item Info 6"
#define KH_SERVICE_OBJECTS "LW Object Info 9"
#define KH_SERVICE_PARTICLES "Particle Services"
/* Answers the host's command function itself (KhCommandFunc). */
#define KH_SERVICE_COMMANDS "LW Command Interface"
#define KH_SERVICE_BONES "LW Bone Info 5"

/* "System ID" answers with the host kind in its top four bits. */
#define KH_SYSTEM_KIND_MASK 0xF0000000u
/* The kind is a number, not a set of flags: mask the answer first, then compare for equality. For
   example 0x10000005 & KH_SYSTEM_KIND_MASK gives 0x10000000, KH_HOST_MODELER. Layout is zero, so a
   bit test can never detect it. */
#define KH_HOST_LAYOUT 0x00000000u
#define KH_HOST_MODELER 0x10000000u
#define KH_HOST_SCREAMERNET 0x20000000u

/* Server classes. */
#define KH_CLASS_MASTER_HANDLER "MasterHandler"
#define KH_CLASS_MASTER_INTERFACE "MasterInterface"
#define KH_CLASS_DISPLACEMENT_HANDLER "DisplacementHandler"
#define KH_CLASS_DISPLACEMENT_INTERFACE "DisplacementInterface"
#define KH_CLASS_CUSTOM_OBJECT_HANDLER "CustomObjHandler"
#define KH_CLASS_CUSTOM_OBJECT_INTERFACE "CustomObjInterface"
#define KH_CLASS_NODE_HANDLER "NodeHandler"
#define KH_CLASS_NODE_INTERFACE "NodeInterface"
#define KH_CLASS_LAYOUT_GENERIC "LayoutGeneric"
#define KH_CLASS_OBJECT_REPLACEMENT "ObjReplacementHandler"
/* The host fills this class's record, KhObjectImport, before the activation, and the loader
   reports through its `result`; a "NodeHandler" activation works the other way round, with the
   server filling the record. */
#define KH_CLASS_OBJECT_LOADER "ObjectLoader"

#endif
