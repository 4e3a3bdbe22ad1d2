/*
 * Checks that SD import settings survive being saved as a block of text lines and loaded back, and
 * that damaged or older blocks still load. Settings go through a BlockWriter into a list of lines,
 * and lines go through a BlockReader into a fresh SdImportSettings that is compared field by
 * field. One loader, loadSdImportBlock, handles both the tagged layout, where each line carries a
 * key, and the positional one, where only the order gives a value its meaning.
 */
#include "sd/sd_import_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/line_states.h"
#include "tests/support/typed_line_states.h"

using namespace kestrano::sd;
using kestrano::host::BlockReader;
using kestrano::host::BlockWriter;
using kestrano::testing::LineLoadState;
using kestrano::testing::LineSaveState;
using kestrano::testing::TypedLineLoadState;

namespace {

// The paths hold a space, backslashes and a trailing backslash, so a loader that splits a line at
// every space or treats backslashes as escapes fails the comparison.
SdImportSettings sample() {
    SdImportSettings s;
    s.cameraPath.assign("shots/cam one.sd");
    s.objectsPath.assign("C:\\sim\\objects.sd");
    s.objectFolder.assign("C:\\sim\\objects\\");
    s.missingObjects = CreateMissing;
    s.addTexture = 0;
    s.invertNormals = 1;
    s.createKeys = 1;
    return s;
}

// Compares every field that the block stores. A setting added to the block needs a line here too,
// or the load tests will not notice when it is lost.
void expectSame(const SdImportSettings &a, const SdImportSettings &b, const char *label) {
    EXPECT_EQ(a.cameraPath.view(), b.cameraPath.view()) << label;
    EXPECT_EQ(a.objectsPath.view(), b.objectsPath.view()) << label;
    EXPECT_EQ(a.objectFolder.view(), b.objectFolder.view()) << label;
    EXPECT_EQ(a.missingObjects, b.missingObjects) << label;
    EXPECT_EQ(a.addTexture, b.addTexture) << label;
    EXPECT_EQ(a.invertNormals, b.invertNormals) << label;
    EXPECT_EQ(a.createKeys, b.createKeys) << label;
}

std::vector<std::string> saved(const SdImportSettings &s) {
    LineSaveState out;
    BlockWriter writer(out.state);
    saveSdImportBlock(s, writer);
    return out.lines;
}

}  // namespace

TEST(SdImportBlock, SavesTheKeysInOrderAndLoadsThemBack) {
    // The exact lines are pinned because blocks already saved depend on these keys and numbers:
    // CreateMissing is stored as 2, so renumbering the choices would change what they mean.
    EXPECT_EQ(saved(sample()),
              (std::vector<std::string>{"VX_SDImport", "CameraPath shots/cam one.sd", "SDPath C:\\sim\\objects.sd",
                                        "Dir C:\\sim\\objects\\", "CreateObjects 2", "AddTexture 0", "InvertNormals 1",
                                        "AddKeys 1", "End"}));
    LineLoadState in(saved(sample()));
    BlockReader reader(in.state);
    SdImportSettings loaded;
    loadSdImportBlock(loaded, reader);
    expectSame(loaded, sample(), "round trip");
    // The block ends at its own "End": nothing after it is read.
    EXPECT_EQ(in.next, in.lines.size());
}

TEST(SdImportBlock, LoadsTaggedBlocksOfEveryShape) {
    SdImportSettings defaults;
    // What the cut-off block and the block with the unreadable AddTexture value must give: the
    // lines that parse take effect, and every other field keeps its default.
    SdImportSettings partial;
    partial.objectsPath.assign("a.sd");
    partial.createKeys = 1;
    struct Case {
        const char *label;
        std::vector<std::string> lines;
        SdImportSettings expected;
    } cases[] = {
        {"another order, unknown keys",
         {"VX_SDImport", "AddKeys 1", "Unknown 3", "InvertNormals 1", "Dir C:\\sim\\objects\\", "AddTexture 0",
          "CreateObjects 2", "SDPath C:\\sim\\objects.sd", "CameraPath shots/cam one.sd", "End"},
         sample()},
        {"only the tag", {"VX_SDImport", "End"}, defaults},
        {"no End line", {"VX_SDImport", "SDPath a.sd", "AddKeys 1"}, partial},
        {"values that do not parse", {"VX_SDImport", "SDPath a.sd", "AddKeys 1", "AddTexture x", "End"}, partial},
        {"a choice outside the menu", {"VX_SDImport", "CreateObjects 7", "End"}, defaults},
        {"a negative choice", {"VX_SDImport", "CreateObjects -1", "End"}, defaults},
        {"empty paths keep the defaults", {"VX_SDImport", "CameraPath ", "SDPath ", "Dir ", "End"}, defaults},
    };
    for (const Case &c : cases) {
        LineLoadState in(c.lines);
        BlockReader reader(in.state);
        // A fresh object for each case matters, since the loader leaves fields without a usable
        // line as they were.
        SdImportSettings loaded;
        loadSdImportBlock(loaded, reader);
        expectSame(loaded, c.expected, c.label);
    }
}

TEST(SdImportBlock, LoadsTheOlderPositionalLayout) {
    // The settings expected when the values run out after the choice: the three already read are
    // kept, and the folder and the flags stay at their defaults.
    SdImportSettings cut;
    cut.cameraPath.assign("shots/cam one.sd");
    cut.objectsPath.assign("C:\\sim\\objects.sd");
    cut.missingObjects = CreateMissing;
    struct Case {
        const char *label;
        std::vector<std::string> lines;
        SdImportSettings expected;
        // Counts the leading line, whose value goes into no setting. The whole layout takes that
        // line plus seven values, so 8 lines are read and "next" stays.
        std::size_t linesRead;
    } cases[] = {
        {"whole",
         {"dropped", "shots/cam one.sd", "C:\\sim\\objects.sd", "2", "C:\\sim\\objects\\", "0", "1", "1", "next"},
         sample(),
         8},
        {"cut after the choice", {"dropped", "shots/cam one.sd", "C:\\sim\\objects.sd", "2"}, cut, 4},
        {"a choice outside the menu",
         {"dropped", "shots/cam one.sd", "C:\\sim\\objects.sd", "9"},
         [&] {
             // A positional choice of 9 ends up as LoadOrCreateMissing, while the paths read
             // before it are kept.
             SdImportSettings s = cut;
             s.missingObjects = LoadOrCreateMissing;
             return s;
         }(),
         4},
    };
    for (const Case &c : cases) {
        TypedLineLoadState in(c.lines);
        BlockReader reader(in.state);
        SdImportSettings loaded;
        loadSdImportBlock(loaded, reader);
        expectSame(loaded, c.expected, c.label);
        // The values after the layout are left for the next reader.
        EXPECT_EQ(in.next, c.linesRead) << c.label;
    }
}
