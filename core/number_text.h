#pragma once
// Numbers as text for files people and hosts read back: the same bytes as
// printf's "%f", whatever locale the host process has switched to.

#include <string>

namespace kestrano::core {

/// `value` with six decimals, as "%f" prints it in the C locale.
std::string formatFixed(double value);

}  // namespace kestrano::core
