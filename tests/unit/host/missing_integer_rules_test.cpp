// Older positional blocks meet a line without its integer in two ways, and old
// scenes rely on each: the handlers' own blocks keep the value and read on,
// while the tabs' lists end there. Each case leaves one integer out and reads
// what follows it.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/saved_block.h"
#include "mesh/mesh_import_block.h"
#include "mesh/mesh_import_tab.h"
#include "particle_export/particle_export_setup.h"
#include "particle_import/particle_import_block.h"
#include "particle_tools/particle_display_block.h"
#include "sd/sd_anim_block.h"
#include "sd/sd_export_settings.h"
#include "sd/sd_import_settings.h"
#include "tests/support/typed_line_states.h"

namespace kestrano {
namespace {

using testing::TypedLineLoadState;

/// The integer left out (as it was before the load) and the value after it.
struct Observed {
    // The load functions seed this setting with kBefore, so another number here means the empty
    // line was taken as a value.
    std::int32_t missing;
    // The handler cases expect this to come from the last line; the list cases expect it to stay
    // as it was seeded.
    std::int32_t next;
};

// One loader under test. `load` seeds a settings object of its own type, runs the loader over
// `lines` and hands back two values, so one loop can check structs that have nothing in common.
struct Case {
    const char *label;
    std::vector<std::string> lines;
    std::function<Observed(TypedLineLoadState &)> load;
};

// Must differ from the numbers after the gaps in the list cases, which are 4, 100 and 1, or a read
// that went too far would pass unseen. The 7 in the mesh import tab case stands in a folder's
// place, so it does not clash.
constexpr std::int32_t kBefore = 7;

TEST(MissingIntegerRules, HandlerBlocksKeepTheValueAndReadOn) {
    const Case cases[] = {
        {"particle import",
         {"dropped", "fluid0001.bin", "fluids/", "fluid", "", "1"},
         [](TypedLineLoadState &in) {
             particle_import::ParticleImportSettings s;
             s.sequence.Padding = kBefore;
             // Starts at 0 so that the 1 on the last line has to be read for the case to pass.
             s.cacheMode = 0;
             particle_import::loadParticleImportBlock(s, in.state, {});
             return Observed{s.sequence.Padding, s.cacheMode};
         }},
        {"mesh import, past the dropped slot",
         {"dropped", "wobble0001.bin", "meshes/", "wobble", "", "9", "2"},
         [](TypedLineLoadState &in) {
             mesh::MeshImportSettings s;
             s.sequence.Padding = kBefore;
             // The 9 after the gap belongs to a place whose value is dropped. Core has to end as
             // 2; a loader that forgot that place would leave 9 in it.
             s.sequence.Core = 0;
             mesh::loadMeshImportBlock(s, in.state);
             return Observed{s.sequence.Padding, s.sequence.Core};
         }},
        {"SD animation",
         {"dropped", "anim.sd", "", "12"},
         [](TypedLineLoadState &in) {
             sd::SdAnimSettings s;
             s.StartFrame = kBefore;
             s.EndFrame = 0;
             sd::loadSdAnimBlock(s, in.state);
             return Observed{s.StartFrame, s.EndFrame};
         }},
        {"particle display",
         {"dropped", "", "2"},
         [](TypedLineLoadState &in) {
             particle_tools::ParticleDisplaySettings s;
             s.displayMode = kBefore;
             s.colorBy = 0;
             particle_tools::loadParticleDisplayBlock(s, in.state);
             return Observed{s.displayMode, s.colorBy};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TypedLineLoadState in(c.lines);
        const Observed seen = c.load(in);
        EXPECT_EQ(seen.missing, kBefore);
        // The last line is the value after the gap, so the SD animation case expects an EndFrame
        // of 12 from "12".
        EXPECT_EQ(seen.next, std::stoi(c.lines.back()));
        // The empty line is consumed like the others: the seven lines of the mesh import case
        // leave `next` at 7.
        EXPECT_EQ(in.next, c.lines.size());
    }
}

TEST(MissingIntegerRules, TabListsEndAtTheMissingInteger) {
    // `next` is set to kBefore too: a read past the gap would change it.
    const Case cases[] = {
        {"particle export",
         {"dropped", "/out/", "fluid", "", "4"},
         [](TypedLineLoadState &in) {
             particle_export::ParticleExportSetup s;
             s.Padding = kBefore;
             s.StartFrame = kBefore;
             host::BlockReader reader(in.state);
             s.load(reader, in.state);
             return Observed{s.Padding, s.StartFrame};
         }},
        {"SD export",
         {"anim.sd", "", "100"},
         [](TypedLineLoadState &in) {
             sd::SdExportSettings s;
             s.StartFrame = kBefore;
             s.EndFrame = kBefore;
             host::BlockReader reader(in.state);
             s.load(reader);
             return Observed{s.StartFrame, s.EndFrame};
         }},
        {"SD import",
         {"dropped", "cam.sd", "objects.sd", "1", "objects/", "", "1"},
         [](TypedLineLoadState &in) {
             sd::SdImportSettings s;
             // The empty line falls on addTexture. Reading on would turn invertNormals from 7 into
             // the 1 of the last line.
             s.addTexture = kBefore;
             s.invertNormals = kBefore;
             host::BlockReader reader(in.state);
             sd::loadSdImportBlock(s, reader);
             return Observed{s.addTexture, s.invertNormals};
         }},
        {"mesh import tab",
         {"wobble0001.bin", "meshes/", "wobble", "", "7"},
         [](TypedLineLoadState &in) {
             mesh::MeshImportTab tab;
             tab.sequence().Padding = kBefore;
             // The setting after the gap is text here. The result below turns it into a number,
             // kBefore if the folder is untouched and 0 if not, so that the shared check still
             // applies.
             tab.ObjDir.assign("kept/");
             host::BlockReader reader(in.state);
             tab.loadPositional(reader, in.state);
             // The folder line after the gap is left unread.
             return Observed{tab.sequence().Padding, tab.ObjDir.view() == "kept/" ? kBefore : 0};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TypedLineLoadState in(c.lines);
        const Observed seen = c.load(in);
        EXPECT_EQ(seen.missing, kBefore);
        EXPECT_EQ(seen.next, kBefore);
        // The empty line has been taken from the host but the one after it has not: the three
        // lines of the SD export case leave `next` at 2.
        EXPECT_EQ(in.next, c.lines.size() - 1);
    }
}

TEST(MissingIntegerRules, ReadIntegerRefusesALineWithoutOne) {
    struct Line {
        const char *text;
        bool read;
        std::int32_t value;
    } lines[] = {{"5", true, 5}, {"", false, 5}, {"x", false, 5}, {"-3", true, -3}};
    std::vector<std::string> input;
    for (const Line &l : lines)
        input.emplace_back(l.text);
    TypedLineLoadState in(input);
    host::BlockReader reader(in.state);
    // One variable is carried through the four lines, so a refused line must show the value of the
    // line before it: 5 stays 5 across "" and "x", then becomes -3.
    std::int32_t value = 0;
    for (const Line &l : lines) {
        SCOPED_TRACE(l.text);
        EXPECT_EQ(reader.readInteger(value), l.read);
        EXPECT_EQ(value, l.value);
    }
    EXPECT_FALSE(reader.readInteger(value));  // nothing more to give
    EXPECT_EQ(value, -3);
}

}  // namespace
}  // namespace kestrano
