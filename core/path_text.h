#pragma once
// Small text helpers for paths and item names.

#include <string>
#include <string_view>

namespace kestrano::core {

/// `dir` with a '/' appended unless it already ends in '/' or '\'.
/// An empty `dir` gives "/"; callers meaning "no folder" test for empty first.
std::string joinDirectory(std::string_view dir);

/// `name` with every ':', '/' and '\' made '_', so that a name taken from a
/// scene item names one file inside its folder, never a path out of it.
std::string fileSafeName(std::string_view name);
/// The character that `fileSafeName` puts in place of `c`.
char fileSafeCharacter(char c);

/// The copy number of a host item name: for a name ending in ')' the integer
/// inside its last " (" ... ")" ("Box (2)" and "My Box (2)" both give 2);
/// 0 otherwise, and 0 when that text does not start with a number that fits
/// an int.
int copyNumberOfName(std::string_view name);

/// True when `text`, lower-cased for A-Z only, ends with `lowerSuffix`
/// (compared as given). A text shorter than the suffix never matches.
bool endsWithIgnoreCase(std::string_view text, std::string_view lowerSuffix);

}  // namespace kestrano::core
