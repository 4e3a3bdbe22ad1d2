#pragma once
// The plain-text report of the attribute statistics.

#include <cstdint>
#include <string>
#include <string_view>

#include "particle_tools/particle_attribute_stats.h"

namespace kestrano::particle_tools {

/// The report's text: a title line for the sequence and frame range, an empty
/// line, then one "label: value" line per statistic.
std::string formatAttributeReport(std::string_view sequenceName, std::int32_t startFrame, std::int32_t endFrame,
                                  const ParticleAttributeStats &stats);

/// Writes the report as a text file (the platform's line ends) through a
/// pending file, so that a failed write keeps the report that was there.
bool writeAttributeReport(const std::string &path, std::string_view text);

}  // namespace kestrano::particle_tools
