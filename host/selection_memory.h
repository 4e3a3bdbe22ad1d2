#pragma once
// The artist's selection, kept across commands that select an item of their own.

#include <vector>

#include "hostapi/scene.h"

namespace kestrano::host {

/// Every selected object, then every selected camera, light and bone (bones
/// of each object in turn), each type in the host's item order. Empty
/// without "LW Interface Info 7".
std::vector<KhItemId> rememberSelection();

/// Selects the remembered items again (selectItems); nothing for none.
void restoreSelection(const std::vector<KhItemId> &items);

}  // namespace kestrano::host
