// The module descriptor, the server table and the tag lists as the host reads
// them from `_mod_descrip`.

#include <gtest/gtest.h>

#include "hostapi/module.h"
#include "tests/support/layout_table.h"

namespace kestrano::test {
namespace {

TEST(ModuleLayout, DescriptorServerRowsAndTagsAreLaidOutAsPublished) {
    const RecordLayout records[] = {
        // ModuleDescriptor: three 32-bit codes, then three pointers.
        {"KhModuleDescriptor",
         sizeof(KhModuleDescriptor),
         {40, 24, 40, 24},
         {KH_FIELD(KhModuleDescriptor, syncCode, everywhere(0)), KH_FIELD(KhModuleDescriptor, version, everywhere(4)),
          KH_FIELD(KhModuleDescriptor, machineId, everywhere(8)),
          KH_FIELD(KhModuleDescriptor, startup, (PerTarget{16, 12, 16, 12})),
          KH_FIELD(KhModuleDescriptor, shutdown, (PerTarget{24, 16, 24, 16})),
          KH_FIELD(KhModuleDescriptor, servers, (PerTarget{32, 20, 32, 20}))}},
        // ServerRecord: class name, server name, activation, tag list.
        pointerTable("KhServerRecord", sizeof(KhServerRecord), 4,
                     {KH_SLOT(KhServerRecord, className, 0), KH_SLOT(KhServerRecord, name, 1),
                      KH_SLOT(KhServerRecord, activate, 2), KH_SLOT(KhServerRecord, tags, 3)}),
        // ServerTagInfo: the text first, then the 32-bit tag code.
        {"KhTag",
         sizeof(KhTag),
         {16, 8, 16, 8},
         {KH_FIELD(KhTag, text, everywhere(0)), KH_FIELD(KhTag, code, (PerTarget{8, 4, 8, 4}))}},
    };
    for (const RecordLayout &record : records)
        expectPublishedLayout(record);
}

}  // namespace
}  // namespace kestrano::test
