/*
 * Fills a host form with one instance's display settings and writes each edit straight back into
 * them. create() builds the controls, sets the rules that enable them, loads the values and only
 * then starts listening. From there changed() copies the one edited control into the settings and
 * asks the host to redraw. Control ids tie the two halves together: the form's table, the rules
 * and the switch use the same ones.
 */
#include "particle_tools/particle_display_panel.h"

#include "host/host_commands.h"
#include "particle_tools/particle_display_instance.h"

namespace kestrano::particle_tools {
namespace {

enum Control : unsigned int { DisplayMode = 1, Radius, ColorBy, MinColor, MaxColor };

constexpr const char *kTitle = "Voluxa Particle Display";

void widen(const float in[3], double out[3]) { out[0] = in[0], out[1] = in[1], out[2] = in[2]; }

// The settings keep colours in single precision while the form deals in doubles, so an edited
// colour is rounded to the nearest float here.
void narrow(const double in[3], float out[3]) {
    out[0] = static_cast<float>(in[0]), out[1] = static_cast<float>(in[1]), out[2] = static_cast<float>(in[2]);
}

}  // namespace

std::unique_ptr<ParticleDisplayPanel> ParticleDisplayPanel::create(ParticleDisplayInstance &instance) {
    static constexpr host::FormControlDesc kControls[] = {
        {DisplayMode, "Display Mode", "iPopChoice"},
        {Radius, "Radius", "float"},
        {ColorBy, "Color By", "iPopChoice"},
        {MinColor, "Min Color", "color"},
        {MaxColor, "Max Color", "color"},
    };
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<ParticleDisplayPanel> self(new ParticleDisplayPanel(instance));
    self->panel_ = host::FormPanel::create(kTitle, kControls);
    if (!self->panel_)
        return nullptr;
    host::FormPanel &p = *self->panel_;
    // A choice's place in these lists is the number stored in the settings, so the order must
    // follow the kDisplay and kColorBy constants: "Box" is third and gives 2, kDisplayBox.
    static constexpr const char *kModes[] = {"Particles", "Circles", "Box"};
    static constexpr const char *kColorBy[] = {"No Color", "Velocity", "Pressure", "Temperature"};
    p.choices(DisplayMode, kModes);
    p.choices(ColorBy, kColorBy);
    // Indexed by display mode: Particles, Circles, Box.
    static constexpr int kCirclesOnly[] = {0, 1, 0};
    static constexpr int kNotBox[] = {1, 1, 0};
    static constexpr unsigned int kRadius[] = {Radius};
    static constexpr unsigned int kColorByControl[] = {ColorBy};
    static constexpr unsigned int kMaxColor[] = {MaxColor};
    p.enableWhen(DisplayMode, kRadius, "Radius can be set only in Circles display mode.", kCirclesOnly);
    p.enableWhen(DisplayMode, kColorByControl, "Colors can be set only in Particles display mode.", kNotBox);
    p.enableWhen(ColorBy, kMaxColor, "Max color can be set on custom Color By mode.");

    const ParticleDisplaySettings &s = instance.settings();
    p.setInt(DisplayMode, s.displayMode);
    p.setFloat(Radius, s.circleRadius);
    p.setInt(ColorBy, s.colorBy);
    double color[3];
    widen(s.minColor, color);
    p.setVector(MinColor, color);
    widen(s.maxColor, color);
    p.setVector(MaxColor, color);
    // Attached last, so that filling in the values above cannot reach changed().
    p.listen(*self);
    return self;
}

int ParticleDisplayPanel::changed(unsigned int id, int event) {
    // Other events carry no edit to store and must not cost a redraw.
    if (event != KH_PANEL_EVENT_VALUE && event != KH_PANEL_EVENT_TRACK && event != KH_PANEL_EVENT_HIT)
        return KH_PANEL_REDRAW_NONE;
    ParticleDisplaySettings &s = instance_.settings();
    const host::FormPanel &p = *panel_;
    double color[3];
    switch (id) {
    case DisplayMode: s.displayMode = p.getInt(DisplayMode); break;
    case Radius: s.circleRadius = p.getFloat(Radius); break;
    case ColorBy: s.colorBy = p.getInt(ColorBy); break;
    case MinColor:
        p.getVector(MinColor, color);
        narrow(color, s.minColor);
        break;
    case MaxColor:
        p.getVector(MaxColor, color);
        narrow(color, s.maxColor);
        break;
    // An id without a setting returns before the redraw command.
    default: return KH_PANEL_REDRAW_NONE;
    }
    host::issueCommand("RedrawNow");
    // The enable states may have changed with the mode or the colouring.
    return KH_PANEL_REDRAW_ALL;
}

}  // namespace kestrano::particle_tools
