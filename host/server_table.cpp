/*
 * Holds the constant table that tells the host which servers this module offers. Each row joins a
 * server class and name to the activation function the host calls and to the tags with its
 * user-visible name. serverTable hands out the array itself, which has static storage, so the
 * pointer stays good for as long as the module is loaded.
 */
#include "host/server_table.h"

#include "hostapi/services.h"
#include "particle_import/particle_import_server.h"
#include "particle_tools/attribute_info_server.h"
#include "particle_tools/particle_display_server.h"
#include "particle_tools/particle_node_server.h"
#include "sd/sd_anim_server.h"

namespace kestrano::host {
namespace {

// Both tag codes carry the same user-visible name.
#define KESTRANO_TAGS(variable, text) \
    const KhTag variable[] = {{KH_TAG_USER_NAME, text}, {KH_TAG_NAME_LOCALE, text}, {0, nullptr}}

// Each tag list closes itself with a zero code, so a reader needs no count.
KESTRANO_TAGS(particleImportTags, "VX Particle Importer");
KESTRANO_TAGS(particleDisplayTags, "VX Particle Display");
KESTRANO_TAGS(particleNodeTags, "VX ParticleInfo");
KESTRANO_TAGS(attributeInfoTags, "VX Particle Attribute Info");
KESTRANO_TAGS(sdAnimTags, "VX SD Anim");

#undef KESTRANO_TAGS

// A handler and its interface share one server name and tag list, and only the class name tells
// the two rows apart. The layout command has a single row because it has no interface entry. New
// rows must go before the null row, which ends the table.
const KhServerRecord servers[] = {
    {KH_CLASS_DISPLACEMENT_HANDLER, particle_import::kParticleImportServerName,
     particle_import::activateParticleImportHandler, particleImportTags},
    {KH_CLASS_DISPLACEMENT_INTERFACE, particle_import::kParticleImportServerName,
     particle_import::activateParticleImportInterface, particleImportTags},
    {KH_CLASS_CUSTOM_OBJECT_HANDLER, particle_tools::kParticleDisplayServerName,
     particle_tools::activateParticleDisplayHandler, particleDisplayTags},
    {KH_CLASS_CUSTOM_OBJECT_INTERFACE, particle_tools::kParticleDisplayServerName,
     particle_tools::activateParticleDisplayInterface, particleDisplayTags},
    {KH_CLASS_NODE_HANDLER, particle_tools::kParticleNodeServerName, particle_tools::activateParticleNodeHandler,
     particleNodeTags},
    {KH_CLASS_NODE_INTERFACE, particle_tools::kParticleNodeServerName, particle_tools::activateParticleNodeInterface,
     particleNodeTags},
    {KH_CLASS_LAYOUT_GENERIC, particle_tools::kAttributeInfoServerName, particle_tools::activateAttributeInfo,
     attributeInfoTags},
    {KH_CLASS_DISPLACEMENT_HANDLER, sd::kSdAnimServerName, sd::activateSdAnimHandler, sdAnimTags},
    {KH_CLASS_DISPLACEMENT_INTERFACE, sd::kSdAnimServerName, sd::activateSdAnimInterface, sdAnimTags},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// The array decays to a pointer to its first row, so callers find the end by the null class name.
const KhServerRecord *serverTable() { return servers; }

}  // namespace kestrano::host
