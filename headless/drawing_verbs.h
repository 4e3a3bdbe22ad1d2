// Script verbs of custom-object drawing, snapshots, surfaces and shading nodes.
#ifndef KESTRANO_HEADLESS_DRAWING_VERBS_H
#define KESTRANO_HEADLESS_DRAWING_VERBS_H

#include <iosfwd>
#include <string_view>

#include "headless/host.h"

namespace kestrano::headless {

/// Carries out one of the verbs below and returns true, or returns false for
/// another verb. Throws HostError for a line it cannot carry out.
///   redraw                               run a viewport redraw, print its calls
///   drawing                              print the last redraw's calls
///   viewports N                          how many viewports a redraw draws
///   snapshot FILE.png [VIEW] [VIEWPORT]  redraw and write one viewport's drawing
///                                        (VIEW front|top|right|perspective)
///   object-file OBJECT PATH              the object's file name ("" clears)
///   surface OBJECT SURFACE               add a surface to the object's file
///   add-node OBJECT SURFACE SERVER       place a node, print its name
///   edit-node NODE | remove-node NODE
///   nodes                                every node and its outputs
///   shade NODE OUTPUT X Y Z [X Y Z ...]  one line per position: value or "default"
bool runDrawingVerb(Host &host, std::string_view verb, std::string_view rest, std::ostream &out);

/// The lines of scriptHelp() for these verbs.
const char *drawingVerbsHelp();

} // namespace kestrano::headless

#endif
