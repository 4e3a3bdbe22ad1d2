// The name and version each JSON output carries as its "schema" key; the
// documents are docs/schemas/*.schema.json. A change that drops or retypes a
// key is a new version, so that a pipeline can tell which form it reads.
#ifndef KESTRANO_HEADLESS_JSON_SCHEMAS_H
#define KESTRANO_HEADLESS_JSON_SCHEMAS_H

namespace kestrano::headless {

inline constexpr const char *kInspectSchema = "kestrano.inspect/1";      // inspect, every file kind
inline constexpr const char *kCheckSchema = "kestrano.check/1";          // check --json
inline constexpr const char *kPanelSchema = "kestrano.panel/1";          // panel-json
inline constexpr const char *kRenderedSchema = "kestrano.rendered/1";    // each line of rendered
inline constexpr const char *kGeometrySchema = "kestrano.geometry/1";    // geometry
inline constexpr const char *kKeysSchema = "kestrano.keys/1";            // keys
inline constexpr const char *kTransformSchema = "kestrano.transform/1";  // transform

}  // namespace kestrano::headless

#endif
