// The host's side of the object-import record: the geometry an "ObjectLoader"
// server builds through it.
#ifndef KESTRANO_HEADLESS_OBJECT_IMPORT_BUILDER_H
#define KESTRANO_HEADLESS_OBJECT_IMPORT_BUILDER_H

#include <cstdint>
#include <string>
#include <vector>

#include "headless/object_geometry.h"
#include "hostapi/object_import.h"

namespace kestrano::headless {

/// One load: the record handed to a loader and what it built. Every point
/// and polygon identifier the loader passes back is checked; an unknown one
/// is counted in `rejected` and changes nothing.
struct ObjectImportCalls;

class ObjectImportBuilder {
public:
    /// The record for loading `fileName`, result preset to "not recognised".
    /// The geometry is built in the room of `room` (its contents are dropped).
    /// Images the loader loads while this lives go to this load.
    explicit ObjectImportBuilder(const std::string &fileName, ObjectGeometry room = {});
    ~ObjectImportBuilder();
    ObjectImportBuilder(const ObjectImportBuilder &) = delete;
    ObjectImportBuilder &operator=(const ObjectImportBuilder &) = delete;

    KhObjectImport *record() { return &record_; }
    ObjectGeometry &geometry() { return geometry_; }
    /// The failure buffer's text (cut at its length whatever the loader did).
    std::string failure() const;
    int doneCalls() const { return done_; }
    int rejected() const { return rejected_; }

    /// Size of the failure buffer a loader gets.
    static constexpr int kFailureLength = 256;

private:
    friend struct ObjectImportCalls;
    std::string fileName_;
    ObjectGeometry geometry_;
    /// Emptied maps whose room the next declared maps take.
    std::vector<VertexMapModel> spareMaps_;
    /// The map values go to, in `geometry_.vmaps`, which grows only when
    /// another map is declared.
    VertexMapModel *currentMap_ = nullptr;
    bool mapOpen_ = false;
    /// The surface name tagged last and its index in the polygons' names.
    bool tagKnown_ = false;
    std::string lastTag_;
    std::uint32_t lastTagName_ = 0;
    int done_ = 0;
    int rejected_ = 0;
    // One byte past the buffer stays zero, so a loader that fills it whole still ends in a terminator.
    char failure_[kFailureLength + 1] = {};
    KhObjectImport record_{};
    ObjectImportBuilder *previous_ = nullptr;
};

}  // namespace kestrano::headless

#endif
