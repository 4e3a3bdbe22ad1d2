#pragma once
// The servers this module offers, in the order the host lists them.

#include "hostapi/module.h"

namespace kestrano::module {

/// The table, closed by an all-empty row.
const KhServerRecord *serverTable();

}  // namespace kestrano::module
