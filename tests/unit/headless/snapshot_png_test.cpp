/*
 * Checks that draw calls become the right pixels, in memory and in PNG files, and that the
 * viewport guides (grid, axes, label and corner triad) are laid around them. Tests build DrawCall
 * lists, render them with rasterise or writeSnapshot, and look at single pixels. To know where a
 * world position lands they call frameCalls with the same calls and options as the rendering; a
 * different list or option would give another mapping and make the looked-up pixels meaningless.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "headless/bitmap_font.h"
#include "headless/host_error.h"
#include "headless/snapshot_png.h"
#include "headless/viewport_guides.h"

using namespace kestrano::headless;

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// Creates only the base folder, not folders inside `name`, which the missing-folder test depends
// on. Names are fixed, so a later run overwrites the files of an earlier one.
std::string tempPath(const std::string &name) {
    const char *dir = std::getenv("KESTRANO_TEST_TMP");
    std::filesystem::path base = dir ? dir : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(base);
    return (base / name).string();
}

// Read back with the library itself, independently of the writer's code.
RasterImage readPng(const std::string &path) {
    // libpng's simplified API needs the structure zeroed and its version set before reading
    // begins.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        throw std::runtime_error(std::string("cannot read ") + path + ": " + png.message);
    // Starting the read fills in the file's own format, so the wanted one is set afterwards. It
    // must come before PNG_IMAGE_SIZE, which depends on it: 200 x 120 in RGB takes 72000 bytes.
    png.format = PNG_FORMAT_RGB;
    RasterImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 tells libpng that rows are packed without padding, which matches the
    // buffer size computed above.
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr))
        throw std::runtime_error(std::string("cannot decode ") + path + ": " + png.message);
    return image;
}

// A file that cannot be opened gives an empty string, not an error. Two missing files would
// compare equal, so callers also check that the result is not empty.
std::string bytesOf(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

DrawCall point(double x, double y, double z, std::array<float, 4> color = {1, 1, 1, 1}) {
    DrawCall call;
    call.kind = DrawKind::Point;
    call.from = {x, y, z};
    call.color = color;
    return call;
}

DrawCall line(std::array<double, 3> from, std::array<double, 3> to, std::array<float, 4> color) {
    DrawCall call;
    call.kind = DrawKind::Line;
    call.from = from;
    call.to = to;
    call.color = color;
    return call;
}

// The call carries a centre and a radius but no orientation; the ring is drawn facing whichever
// view is chosen.
DrawCall circle(std::array<double, 3> centre, double radius, std::array<float, 4> color) {
    DrawCall call;
    call.kind = DrawKind::Circle;
    call.from = centre;
    call.radius = radius;
    call.color = color;
    return call;
}

// The background has to equal the default in RasterOptions, since most tests do not set one and
// compare pixels exactly.
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBackground{48, 48, 48};

// Converts a 0 to 1 colour to bytes by rounding to nearest. Pixels are compared for equality, so
// this has to agree with the rasteriser's own rounding.
Rgb rgbOf(const GuideColor &color) {
    return {static_cast<std::uint8_t>(std::lround(color[0] * 255)),
            static_cast<std::uint8_t>(std::lround(color[1] * 255)),
            static_cast<std::uint8_t>(std::lround(color[2] * 255))};
}

// Whether a colour shows within a pixel of a spot: a slanted one-pixel line may pass beside its exact point.
bool colourNear(const RasterImage &image, std::array<double, 2> at, const Rgb &color) {
    // Looks at the 3 x 3 block around the spot. The cast drops the fraction, which gives the pixel
    // containing the position for coordinates that are not negative.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.pixel(static_cast<int>(at[0]) + dx, static_cast<int>(at[1]) + dy) == color)
                return true;
    return false;
}

// The pixels where two images of one size differ.
std::vector<std::array<int, 2>> differences(const RasterImage &a, const RasterImage &b) {
    std::vector<std::array<int, 2>> out;
    // The loops run over the size of `a` and read `b` at the same places, so both images must have
    // the same size.
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                out.push_back({x, y});
    return out;
}

}  // namespace

TEST(SnapshotPng, OnePointIsARedDotAtTheCentreOfAnImageOfTheAskedSize) {
    std::string path = tempPath("snapshot-one-point.png");
    RasterOptions options;
    options.width = 200;
    options.height = 120;
    // A single point has no extent to scale to, so the framing has only its position to work with
    // and must put it in the middle, whatever its coordinates.
    writeSnapshot({point(5, -3, 12, {1, 0, 0, 1})}, path, options);

    RasterImage image = readPng(path);
    EXPECT_EQ(image.width, 200);
    EXPECT_EQ(image.height, 120);
    EXPECT_EQ(image.pixel(100, 60), kRed);
    EXPECT_EQ(image.pixel(99, 59), kRed) << "a dot, not a single pixel";
    EXPECT_EQ(image.pixel(0, 0), kBackground);
    EXPECT_EQ(image.pixel(150, 60), kBackground);
}

TEST(SnapshotPng, ALineHasItsColourAlongItsWholePath) {
    // The line rises 3 units over 4, so it is neither level nor at 45 degrees and crosses pixels
    // at varying offsets.
    std::vector<DrawCall> calls{line({-1, -2, 0}, {3, 1, 0}, {0, 1, 0, 1})};
    RasterOptions options;
    options.direction = ViewDirection::Front;
    std::string path = tempPath("snapshot-line.png");
    writeSnapshot(calls, path, options);
    RasterImage image = readPng(path);

    // Uses the same calls and options as the written file, so project() gives the pixel positions
    // used in that image.
    ViewFraming framing = frameCalls(calls, options);
    // Adding 0.05 repeatedly gathers rounding error, so the final step at t = 1 may be left out.
    for (double t = 0.0; t <= 1.0; t += 0.05) {
        std::array<double, 3> p{-1 + 4 * t, -2 + 3 * t, 0};
        auto [x, y] = framing.project(p);
        // The path may pass a pixel's edge; one of its neighbours carries it then.
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx)
                found = image.pixel(static_cast<int>(x) + dx, static_cast<int>(y) + dy) == kGreen;
        EXPECT_TRUE(found) << "t " << t << " at " << x << ", " << y;
    }
    // Away from the line: background.
    auto [x0, y0] = framing.project({3, -2, 0});
    // This is the corner of the line's bounding box away from it, 2.4 units off the line, so no
    // part of the stroke can reach it.
    EXPECT_EQ(image.pixel(static_cast<int>(x0), static_cast<int>(y0)), kBackground);
}

TEST(SnapshotPng, FramingKeepsEveryDrawnPointInsideTheMargins) {
    struct Row {
        const char *label;
        std::vector<DrawCall> calls;
    };
    // The rows mix ordinary shapes with ones that strain the scale. "One axis" has no extent at
    // all from the front, "tiny extent" would need an enormous scale, and "far from origin" has
    // small differences between large coordinates.
    const std::vector<Row> rows = {
        {"spread cloud", {point(-10, 0, 3), point(40, 7, -2), point(3, -25, 0.5), point(0, 0, 100)}},
        {"flat in z", {point(0, 0, 0), point(1, 0, 0), point(0, 1, 0)}},
        {"one axis", {point(0, 0, 0), point(0, 0, 5)}},
        {"tiny extent", {point(1e-9, 0, 0), point(2e-9, 1e-9, 0)}},
        {"far from origin", {point(1e6, 1e6, 1e6), point(1e6 + 1, 1e6 + 2, 1e6 + 3)}},
        {"line and circle", {line({-5, 0, 0}, {5, 0, 0}, {1, 1, 1, 1}), circle({0, 3, 0}, 2, {1, 1, 1, 1})}},
    };
    for (ViewDirection direction :
         {ViewDirection::Front, ViewDirection::Top, ViewDirection::Right, ViewDirection::Perspective})
        for (const Row &row : rows) {
            RasterOptions options;
            options.direction = direction;
            ViewFraming framing = frameCalls(row.calls, options);
            for (const DrawCall &call : row.calls) {
                // For points and circles only `from` is tested, so a circle's centre must lie
                // inside the margins but its rim is not checked here.
                std::vector<std::array<double, 3>> ends{call.from};
                if (call.kind == DrawKind::Line)
                    ends.push_back(call.to);
                for (const auto &end : ends) {
                    auto [x, y] = framing.project(end);
                    // The bounds are inclusive because the outermost points may land exactly on
                    // the margin.
                    EXPECT_GE(x, options.margin) << row.label << " " << viewDirectionName(direction);
                    EXPECT_LE(x, options.width - options.margin) << row.label << " " << viewDirectionName(direction);
                    EXPECT_GE(y, options.margin) << row.label << " " << viewDirectionName(direction);
                    EXPECT_LE(y, options.height - options.margin) << row.label << " " << viewDirectionName(direction);
                }
            }
        }
}

TEST(SnapshotPng, ViewDirectionsPutTheAxesWhereTheySay) {
    // A point up the view's "up" axis lands above the origin's; one along its "right" axis to the right.
    struct Row {
        ViewDirection direction;
        std::array<double, 3> right, up;
    };
    const Row rows[] = {
        {ViewDirection::Front, {1, 0, 0}, {0, 1, 0}},
        {ViewDirection::Top, {1, 0, 0}, {0, 0, 1}},
        {ViewDirection::Right, {0, 0, 1}, {0, 1, 0}},
    };
    for (const Row &row : rows) {
        // The origin and the two unit points are framed together, so all three positions come from
        // one mapping and can be compared.
        std::vector<DrawCall> calls{point(0, 0, 0), point(row.right[0], row.right[1], row.right[2]),
                                    point(row.up[0], row.up[1], row.up[2])};
        RasterOptions options;
        options.direction = row.direction;
        ViewFraming framing = frameCalls(calls, options);
        auto origin = framing.project(calls[0].from), right = framing.project(calls[1].from),
             up = framing.project(calls[2].from);
        // Requiring more than 10 pixels makes sure the axis is really spread across the image, not
        // just shifted by rounding.
        EXPECT_GT(right[0], origin[0] + 10) << viewDirectionName(row.direction);
        EXPECT_NEAR(right[1], origin[1], 1e-6) << viewDirectionName(row.direction);
        // Pixel rows count downwards, so a point higher in the view has a smaller y.
        EXPECT_LT(up[1], origin[1] - 10) << viewDirectionName(row.direction);
        EXPECT_NEAR(up[0], origin[0], 1e-6) << viewDirectionName(row.direction);
    }
    EXPECT_EQ(parseViewDirection("top"), ViewDirection::Top);
    EXPECT_EQ(parseViewDirection("perspective"), ViewDirection::Perspective);
    // An unknown name gives no value rather than falling back to a default view.
    EXPECT_EQ(parseViewDirection("sideways"), std::nullopt);
}

TEST(SnapshotPng, ACircleIsARingFacingTheView) {
    std::vector<DrawCall> calls{circle({0, 0, 0}, 1.0, {1, 0, 0, 1})};
    RasterOptions options;
    options.direction = ViewDirection::Top;
    RasterImage image = rasterise(calls, options);
    ViewFraming framing = frameCalls(calls, options);
    auto centre = framing.project({0, 0, 0});
    // The scale is in pixels per unit and the circle's radius is 1, so the scale is also the
    // ring's radius in pixels.
    double radius = framing.scale;
    EXPECT_GT(radius, 100.0) << "the ring fills the view";
    // The centre keeps the background colour, which shows that the circle is an outline and not a
    // filled disc.
    EXPECT_EQ(image.pixel(static_cast<int>(centre[0]), static_cast<int>(centre[1])), kBackground);
    // Stops just short of a full turn, about 6.283 radians, and so samples 13 angles from 0 to 6.
    for (double a = 0.0; a < 6.2; a += 0.5) {
        int x = static_cast<int>(centre[0] + radius * std::cos(a)),
            y = static_cast<int>(centre[1] - radius * std::sin(a));
        bool found = false;
        // The computed position is cut to whole pixels and may fall just beside the ring, so a
        // neighbouring pixel is accepted too.
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx)
                found = image.pixel(x + dx, y + dy) == kRed;
        EXPECT_TRUE(found) << "angle " << a;
    }
}

TEST(SnapshotPng, AlphaBlendsOverWhatIsBelowAndColoursAreClamped) {
    RasterOptions options;
    // The single point is centred, so its dot covers pixel (32, 32) of the 64 x 64 image.
    options.width = options.height = 64;
    options.background = {0, 0, 0};
    RasterImage half = rasterise({point(0, 0, 0, {1, 1, 1, 0.5f})}, options);
    // Half of white over black is 127.5, which rounds up to 128.
    EXPECT_EQ(half.pixel(32, 32), (Rgb{128, 128, 128}));
    // Half-covering blue over red keeps 255 x 0.5 of the red and adds 255 x 0.5 of the blue, each
    // rounded to 128. In the reverse order the red would cover the blue completely.
    RasterImage over = rasterise({point(0, 0, 0, {1, 0, 0, 1}), point(0, 0, 0, {0, 0, 1, 0.5f})}, options);
    EXPECT_EQ(over.pixel(32, 32), (Rgb{128, 0, 128})) << "later calls go over earlier ones";
    // The red of 2.5 is cut to 1, the negative green and the NaN blue become 0, and the alpha of 7
    // counts as 1, leaving plain red.
    RasterImage clamped = rasterise({point(0, 0, 0, {2.5f, -1.0f, std::nanf(""), 7.0f})}, options);
    EXPECT_EQ(clamped.pixel(32, 32), (Rgb{255, 0, 0}));
}

TEST(SnapshotPng, SkipsWhatCannotBeDrawnWithoutLosingTheRest) {
    const double inf = std::numeric_limits<double>::infinity();
    DrawCall screen = point(100, 100, 0);
    // A call with this coordinates value is left out of both the drawing and the framing. If its
    // position counted, the red point would no longer be centred.
    screen.coordinates = 2;
    std::vector<DrawCall> calls{point(0, 0, 0, {1, 0, 0, 1}), point(std::nan(""), 0, 0),
                                line({0, 0, 0}, {inf, 0, 0}, {1, 1, 1, 1}), circle({0, 0, 0}, -1.0, {1, 1, 1, 1}),
                                screen};
    RasterOptions options;
    RasterImage image = rasterise(calls, options);
    // The default image is 640 x 480, so the point is at the centre only if none of the skipped
    // calls took part in the framing.
    EXPECT_EQ(image.pixel(320, 240), kRed) << "the one drawable point frames alone";

    // Extents beyond what doubles subtract still give an image, not a crash.
    RasterImage huge = rasterise(
        {point(-1.7e308, 0, 0), point(1.7e308, 0, 0), line({-1.7e308, 1, 0}, {1.7e308, -1, 0}, {1, 1, 1, 1})}, options);
    // The points lie 3.4e308 apart, more than the largest double of about 1.8e308, so a plain
    // subtraction gives infinity. Only the image size is checked, not where the points land.
    EXPECT_EQ(huge.width, 640);

    RasterOptions odd;
    odd.width = -5;
    odd.height = 100000;
    // Sizes are limited to the range 1 to 8192 on each side. The empty call list also shows that
    // an image comes out when there is nothing to frame.
    RasterImage clamped = rasterise({}, odd);
    EXPECT_EQ(clamped.width, 1);
    EXPECT_EQ(clamped.height, 8192);
}

TEST(SnapshotPng, SameDrawingSameBytesAndAMissingFolderIsACleanError) {
    std::vector<DrawCall> calls{point(0, 0, 0, {1, 0, 0, 1}), line({0, 0, 0}, {1, 1, 1}, {0, 1, 0, 0.7f}),
                                circle({1, 0, 0}, 0.3, {0, 0, 1, 1})};
    std::string a = tempPath("snapshot-a.png"), b = tempPath("snapshot-b.png");
    writeSnapshot(calls, a);
    writeSnapshot(calls, b);
    // Equal bytes mean that the file holds nothing that varies from run to run, such as the time
    // of writing.
    EXPECT_EQ(bytesOf(a), bytesOf(b));
    // Two failed reads would also have compared equal, so the content is checked as well.
    EXPECT_FALSE(bytesOf(a).empty());

    // tempPath creates only the base folder, so these two inner folders do not exist and the
    // writer must not create them.
    std::string missing = tempPath("no-such-folder/deeper/snapshot.png");
    try {
        writeSnapshot(calls, missing);
        FAIL() << "writing into a missing folder succeeded";
    } catch (const HostError &error) {
        // The message has to name the path, so that whoever reads the error knows which file could
        // not be written.
        EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
    }
    EXPECT_FALSE(std::filesystem::exists(missing));

    RasterImage broken;
    broken.width = 4;
    broken.height = 4;
    // A 4 x 4 RGB image needs 48 bytes. With only 5, the writer must refuse before it reads rows
    // past the end of the buffer.
    broken.rgb.resize(5);
    EXPECT_THROW(writePng(broken, tempPath("snapshot-broken.png")), HostError);
}

// Two points frame a front view 200 x 160: the origin at the centre, 53.5 pixels
// to a unit, so the grid's step is 0.5 (26.75 pixels; 0.2 would be under 24).
TEST(ViewportGuides, TheFrontViewShowsItsGridAxesAndLabelUnderAndAroundTheDrawing) {
    const Rgb kWhite{255, 255, 255};
    // The first two points set the framing. The red one lies on the y axis inside their extent, so
    // it tests drawing over a guide without changing the scale.
    std::vector<DrawCall> calls{point(-1, -1, 0), point(1, 1, 0), point(0, 0.6, 0, {1, 0, 0, 1})};
    RasterOptions options;
    options.width = 200;
    options.height = 160;
    options.direction = ViewDirection::Front;
    options.guides = true;
    options.frame = 12;
    const ViewFraming framing = frameCalls(calls, options);
    // The pixel spots below are worked out from this scale, so the test stops here if it is
    // different.
    ASSERT_NEAR(framing.scale, 53.5, 1e-9);
    const RasterImage image = rasterise(calls, options);
    // Takes a position in the front view's plane and returns the colour of the pixel that contains
    // it.
    auto at = [&](double x, double y) {
        auto p = framing.project({x, y, 0});
        return image.pixel(static_cast<int>(std::floor(p[0])), static_cast<int>(std::floor(p[1])));
    };

    // The -0.3 keeps the sample between the horizontal grid lines at 0 and -0.5, so only the
    // vertical axis can colour it.
    EXPECT_EQ(at(0, -0.3), rgbOf(kAxisYColor)) << "the y axis runs up the middle";
    // The x axis across the whole image, not a pixel missed where a step lands on a pixel's edge.
    for (int x = 0; x < options.width; ++x)
        ASSERT_EQ(image.pixel(x, 80), rgbOf(kAxisXColor)) << "the x axis at " << x;
    // Grid lines lie at multiples of 0.5. One coordinate is on a line and the other is at 0.3,
    // away from the crossing lines, so each sample tests a single line.
    EXPECT_EQ(at(0.5, -0.3), rgbOf(kGridColor));
    EXPECT_EQ(at(-0.5, 0.3), rgbOf(kGridColor));
    EXPECT_EQ(at(0.3, -0.5), rgbOf(kGridColor));
    // In both coordinates 0.25 is midway between two lines, about 13 pixels from the nearest.
    EXPECT_EQ(at(0.25, 0.25), kBackground) << "between the grid's lines";
    EXPECT_EQ(at(0.75, -0.25), kBackground);
    EXPECT_EQ(at(0, 0.6), kRed) << "the drawing goes over the axis";
    EXPECT_EQ(at(1, 1), kWhite);

    // The label's first letter, at its corner, glyph for glyph.
    const auto f = bitmap_font::glyph('F');
    for (int row = 0; row < bitmap_font::kGlyphHeight; ++row)
        for (int column = 0; column < bitmap_font::kGlyphWidth; ++column) {
            // Each glyph row is a bit pattern with its leftmost column in bit 0x10, so shifting
            // right by the column moves across the letter.
            bool lit = f[static_cast<std::size_t>(row)] & (0x10 >> column);
            // Comparing two booleans tests the unlit pixels as well as the lit ones. The label
            // starts at pixel (6, 6).
            EXPECT_EQ(image.pixel(6 + column, 6 + row) == rgbOf(kLabelColor), lit) << row << ", " << column;
        }

    // Another frame changes the label and nothing else; without guides there is no grid.
    options.frame = 13;
    const RasterImage later = rasterise(calls, options);
    const std::vector<std::array<int, 2>> changed = differences(image, later);
    // With no differences the loop below would pass without checking anything, so the frame number
    // must have changed some pixel.
    ASSERT_FALSE(changed.empty());
    // Both labels have the same number of characters, so one right edge bounds the changes from
    // either.
    const int labelRight = 6 + bitmap_font::textWidth("Front  Frame 13", 1);
    for (const auto &[x, y] : changed)
        ASSERT_TRUE(x >= 6 && x < labelRight && y >= 6 && y < 6 + bitmap_font::kGlyphHeight) << x << ", " << y;
    options.guides = false;
    const RasterImage bare = rasterise(calls, options);
    // This spot was on a vertical grid line in the guided image, so the background here shows that
    // the grid has gone.
    EXPECT_EQ(bare.pixel(static_cast<int>(framing.project({0.5, -0.3, 0})[0]),
                         static_cast<int>(framing.project({0.5, -0.3, 0})[1])),
              kBackground);
    // The pixel is inside the cell of the label's first letter, so this checks that the label is
    // gone as well.
    EXPECT_EQ(bare.pixel(7, 6), kBackground);
}

TEST(ViewportGuides, EachViewLaysItsGridInTheHostsPlaneAndShowsItsAxesInTheCorner) {
    // A grid line through the origin runs along each of these axes; the triad shows the ones not end-on.
    struct Row {
        ViewDirection direction;
        const char *title;
        // Axes are given by index, 0 for x, 1 for y and 2 for z, and the same index picks the
        // entry in kUnits and kColors.
        std::array<int, 2> gridAxes;
        std::vector<int> triad;
    };
    const std::array<double, 3> kUnits[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const GuideColor kColors[3] = {kAxisXColor, kAxisYColor, kAxisZColor};
    const Row rows[] = {
        {ViewDirection::Front, "Front", {0, 1}, {0, 1}},
        {ViewDirection::Top, "Top", {0, 2}, {0, 2}},
        {ViewDirection::Right, "Right", {2, 1}, {1, 2}},
        {ViewDirection::Perspective, "Perspective", {0, 2}, {0, 1, 2}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.title);
        // An alpha of 0 makes the points invisible, yet they still count for the framing. They fix
        // the view to a cube from -1 to 1 while any colour in the image comes from the guides.
        std::vector<DrawCall> calls{point(-1, -1, -1, {0, 0, 0, 0}), point(1, 1, 1, {0, 0, 0, 0})};
        RasterOptions options;
        options.direction = row.direction;
        options.guides = true;
        const ViewFraming framing = frameCalls(calls, options);
        const RasterImage image = rasterise(calls, options);
        for (int axis : row.gridAxes) {
            // Samples the axis 0.7 units from the origin, inside the framed cube and away from the
            // point where the axes meet.
            std::array<double, 3> along = kUnits[axis];
            for (double &c : along)
                c *= 0.7;
            EXPECT_TRUE(colourNear(image, framing.project(along), rgbOf(kColors[axis]))) << "axis " << axis;
        }
        EXPECT_EQ(viewTitle(row.direction), row.title);
        // The triad sits in the bottom-left corner, clear of the grid's own axes here.
        for (int axis = 0; axis < 3; ++axis) {
            bool shown = false;
            // Searches the bottom-left 60 x 60 pixels and stops at the first pixel with the axis
            // colour.
            for (int y = options.height - 60; y < options.height && !shown; ++y)
                for (int x = 0; x < 60 && !shown; ++x)
                    shown = image.pixel(x, y) == rgbOf(kColors[axis]);
            // An axis pointing straight at the viewer has no length in the view. From the front,
            // for example, x and y must be found and the z colour must be absent.
            bool expected = std::find(row.triad.begin(), row.triad.end(), axis) != row.triad.end();
            EXPECT_EQ(shown, expected) << "triad axis " << axis;
        }
    }
}

TEST(ViewportGuides, DrawingsFarFromTheOriginOrOfNoExtentStillGiveAnImage) {
    // The points take part in the framing but leave no colour, so a changed pixel in the middle
    // row can only come from the guides.
    const std::array<float, 4> unseen{0, 0, 0, 0};
    struct Row {
        const char *what;
        std::vector<DrawCall> calls;
        bool grid;  // whether grid lines cross the image's middle row
    };
    const Row rows[] = {
        {"nothing drawn", {}, true},
        {"one spot", {point(3, 4, 5, unseen)}, true},
        // A step of 0.1 near 1e30 is finer than a double there: no grid, rather than lines that cannot be placed.
        {"far out, small", {point(1e30, 0, 0, unseen), point(1e30, 1, 0, unseen)}, false},
        {"beyond doubles", {point(-1.7e308, 0, 0, unseen), point(1.7e308, 0, 0, unseen)}, false},
    };
    for (const Row &row : rows) {
        RasterOptions options;
        options.direction = ViewDirection::Front;
        options.guides = true;
        RasterImage image = rasterise(row.calls, options);
        // The loop below reads pixels across this width at row 240, so a wrong size stops the test
        // first.
        ASSERT_EQ(image.width, 640) << row.what;
        bool crossed = false;
        // One pixel that differs from the background is enough. Vertical grid lines cross this
        // row, and so does a horizontal line that happens to lie on it.
        for (int x = 0; x < image.width; ++x)
            crossed = crossed || image.pixel(x, 240) != kBackground;
        EXPECT_EQ(crossed, row.grid) << row.what;
    }
}

TEST(ViewportGuides, TheFontDrawsEveryLetterAndDigitOfItsOwn) {
    // A glyph left out, or two drawn alike, would misread a label.
    const std::string known = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.:";
    const auto missing = bitmap_font::glyph('#');
    for (std::size_t i = 0; i < known.size(); ++i) {
        EXPECT_NE(bitmap_font::glyph(known[i]), missing) << known[i];
        // Starting at i + 1 compares each pair once, 741 pairs for the 39 characters.
        for (std::size_t j = i + 1; j < known.size(); ++j)
            EXPECT_NE(bitmap_font::glyph(known[i]), bitmap_font::glyph(known[j])) << known[i] << known[j];
    }
    // Lower-case letters use the capital's glyph, which is how a label such as "Front" can be
    // drawn from this set.
    EXPECT_EQ(bitmap_font::glyph('e'), bitmap_font::glyph('E'));
    // Two glyphs of 5 columns with one empty column between them make 11, doubled by the scale to
    // 22. No gap is counted after the last letter.
    EXPECT_EQ(bitmap_font::textWidth("AB", 2), 22);
    EXPECT_TRUE(bitmap_font::litPixels(" ", 0, 0, 3).empty());
    // The dash is in glyph row 3 and starts at column 0, so at scale 2 its first pixel is 3 x 2 =
    // 6 rows below the given y of 20, at (10, 26).
    EXPECT_EQ(bitmap_font::litPixels("-", 10, 20, 2).front(), (std::array<int, 2>{10, 26}));
}
