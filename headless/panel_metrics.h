// The sizes the host lays classic panels out with, shared by the panels that
// place controls and by the pictures that draw them at those places.
#ifndef KESTRANO_HEADLESS_PANEL_METRICS_H
#define KESTRANO_HEADLESS_PANEL_METRICS_H

namespace kestrano::headless::panel_metrics {

/// 8 pixels a character of a label, 20 a line of controls.
constexpr int kCharWidth = 8;
constexpr int kLineHeight = 20;
constexpr int kListRowHeight = 15;
/// One row of an embedded form panel per control.
constexpr int kFormRowHeight = 22;
constexpr int kFormWidth = 330;
constexpr int kMargin = 5;

}  // namespace kestrano::headless::panel_metrics

#endif
