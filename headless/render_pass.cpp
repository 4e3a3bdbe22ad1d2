// The render pass: render init, then per frame and sub-frame time the new
// times, the object replacements and the per-point evaluation, recorded.
#include "headless/render_pass.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "headless/host.h"
#include "headless/host_error.h"
#include "headless/json_schemas.h"
#include "headless/json_text.h"

namespace kestrano::headless {

std::uint64_t RenderedObject::digest() const {
    std::uint64_t hash = 1469598103934665603ull;
    for (const auto &point : points)
        for (double v : point) {
            // Narrowed first, so two results that differ by less than a float can show give the
            // same digest.
            const float f = static_cast<float>(v);
            unsigned char bytes[4];
            // Copies the float's bits as they lie in memory, so the digest follows the machine's
            // byte order, and 0.0 and -0.0 count as different.
            std::memcpy(bytes, &f, 4);
            for (unsigned char b : bytes) {
                hash ^= b;
                hash *= 1099511628211ull;
            }
        }
    return hash;
}

std::string renderedJson(const RenderedObject &r) {
    std::string out =
        std::string("{\"schema\": \"") + kRenderedSchema + "\", \"frame\": " + std::to_string(r.frame) + ", \"time\": ";
    // Nine significant digits with sign, point and exponent stay well below 32 characters.
    char time[32];
    std::snprintf(time, sizeof time, "%.9g", r.time);
    out += time;
    out += ", \"object\": ";
    appendJsonString(out, r.object);
    out += ", \"file\": ";
    appendJsonString(out, r.file);
    out += ", \"points\": [";
    for (std::size_t i = 0; i < r.points.size(); ++i) {
        // The separator belongs to the point that follows it, so no points give [] and two give
        // [[x, y, z], [x, y, z]].
        out += i ? ", [" : "[";
        for (std::size_t k = 0; k < 3; ++k) {
            if (k)
                out += ", ";
            appendJsonDouble(out, r.points[i][k]);
        }
        out += "]";
    }
    out += "]}";
    return out;
}

std::vector<std::array<double, 3>> Host::objectPoints(KhItemId object) const {
    // Loaded geometry comes before the points stored on the item itself; an unknown id ends in an
    // empty list.
    if (const ObjectGeometry *g = objects_.geometry(object)) {
        // Filled as it grows: zeroing a large object's points first costs a pass.
        std::vector<std::array<double, 3>> points;
        points.reserve(g->points.size());
        for (const std::array<float, 3> &p : g->points)
            points.push_back({p[0], p[1], p[2]});
        return points;
    }
    const SceneItem *item = scene_.find(object);
    return item ? item->points : std::vector<std::array<double, 3>>{};
}

std::vector<DrawCall> Host::objectEdges() const {
    std::vector<DrawCall> lines;
    for (const SceneItem &item : scene_.items()) {
        const ObjectGeometry *g = item.type == KH_ITEM_OBJECT ? objects_.geometry(item.id) : nullptr;
        if (!g)
            continue;
        // Edges join the points after displacement, while the polygons that name them come from
        // the undisplaced geometry.
        const std::vector<std::array<double, 3>> points = displacedPoints(item.id);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
        for (std::size_t p = 0; p < g->polygons.size(); ++p) {
            const CornerSpan corners = g->polygons.corners(p);
            for (std::size_t k = 0; k < corners.size(); ++k) {
                // The modulo joins the last corner to the first: corners 4, 7, 9 give 4-7, 7-9 and
                // 9-4. A polygon of one corner pairs it with itself and is dropped by the test
                // below.
                const std::uint32_t a = corners[k], b = corners[(k + 1) % corners.size()];
                // Indexes are checked against the displaced list, since that is the one read
                // further down. The lower index goes first, so an edge that two neighbours walk in
                // opposite directions becomes the same pair.
                if (a != b && a < points.size() && b < points.size())
                    edges.emplace_back(std::min(a, b), std::max(a, b));
            }
        }
        // unique only drops equal neighbours, so the sort has to come first.
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        for (const auto &[a, b] : edges) {
            DrawCall line;
            line.kind = DrawKind::Line;
            line.item = item.id;
            line.color = {0.6f, 0.6f, 0.6f, 1.0f};
            line.from = points[a];
            line.to = points[b];
            lines.push_back(line);
        }
    }
    return lines;
}

void Host::replaceObjects(int frame, double time) {
    // Ids are gathered before any handler runs: a handler may change the item list, which would
    // upset a loop over it. The same reason is behind looking the id up again after the call.
    std::vector<KhItemId> objects;
    for (const SceneItem &item : scene_.items())
        if (item.type == KH_ITEM_OBJECT && item.servers.count(KH_CLASS_OBJECT_REPLACEMENT))
            objects.push_back(item.id);
    for (KhItemId id : objects) {
        const ObjectGeometry *now = objects_.geometry(id);
        // A copy, because the handler is given a pointer to it and it is compared again after the
        // call, when the geometry may be another.
        const std::string current = now ? now->file : std::string();
        KhObjectReplacementAccess access{};
        access.object = id;
        // For the first frame this is where the scene stood before the pass, later the frame
        // finished last.
        access.currentFrame = lastRenderedFrame_;
        access.currentTime = lastRenderedTime_;
        access.newFrame = frame;
        access.newTime = time;
        access.currentFileName = now ? current.c_str() : nullptr;
        // A render pass asks for render geometry.
        access.currentType = now ? KH_REPLACE_RENDER : KH_REPLACE_NONE;
        access.newType = KH_REPLACE_RENDER;
        if (!instances_.replaceObject(id, access) || !scene_.find(id))
            continue;
        if (!access.newFileName) {
            // A forced answer without a file is a null; otherwise nothing changes.
            if (access.force)
                objects_.setNull(id);
            continue;
        }
        const std::string file(access.newFileName);
        // Naming the file already loaded costs no reload unless the answer is forced.
        if (!access.force && now && file == current)
            continue;
        try {
            // loadFile runs before setGeometry is entered, so a file that fails to load leaves the
            // object's geometry as it was, and the render goes on with a warning.
            objects_.setGeometry(id, objects_.loadFile(file));
        } catch (const HostError &error) {
            messages_.add(MessageKind::Warning, "A replacement file did not load while rendering.", error.what());
        }
    }
}

void Host::recordRendered(int frame, double time) {
    for (const SceneItem &item : scene_.items()) {
        if (item.type != KH_ITEM_OBJECT)
            continue;
        const ObjectGeometry *g = objects_.geometry(item.id);
        RenderedObject r;
        r.frame = frame;
        r.time = time;
        r.object = item.name;
        r.file = g ? g->file : std::string();
        r.points = displacedPoints(item.id);
        rendered_.push_back(std::move(r));
    }
}

void Host::render(int start, int end, int subframes) {
    // Both checks come before any change, so a refused render keeps the earlier recording and the
    // scene's time.
    if (end < start)
        throw HostError("A render runs from its first frame to a later or the same last frame.");
    if (subframes < 1)
        throw HostError("A render needs at least one time per frame.");
    rendered_.clear();
    scene_.setRendering(true);
    // Read before the jump to the start frame, or the first replacement would be told that the
    // scene came from the frame it is going to.
    lastRenderedFrame_ = scene_.frame();
    lastRenderedTime_ = scene_.time();
    scene_.goToFrame(start);
    instances_.renderInit();
    const double fps = scene_.framesPerSecond();
    // Wider than int, since with end at the largest int the last increment would overflow and the
    // loop could not finish.
    for (long long frame = start; frame <= end; ++frame) {
        const int f = static_cast<int>(frame);
        for (int k = 0; k < subframes; ++k) {
            // Sub-frames split a frame evenly: frame 10 with k = 1 of 4 at 25 frames per second is
            // 10.25 / 25 = 0.41 seconds. The casts keep k / subframes from being an integer
            // division.
            const double time = (static_cast<double>(f) + static_cast<double>(k) / subframes) / fps;
            // The whole frame is set by its number, so it does not depend on rounding a time back
            // to a frame.
            if (k == 0)
                scene_.goToFrame(f);
            else
                scene_.goToTime(time);
            // Handlers hear of the time before its points are recorded. Replacement follows on
            // whole frames only, so the sub-frames go on with the object chosen at k = 0.
            tellNewTime();
            // The object of the new frame comes after the handlers heard of it.
            if (k == 0)
                replaceObjects(f, scene_.time());
            recordRendered(f, scene_.time());
        }
        // Moved on only after the last sub-frame, so the next replacement sees the frame just
        // finished as the current one.
        lastRenderedFrame_ = f;
        lastRenderedTime_ = static_cast<double>(f) / fps;
    }
    instances_.renderCleanup();
    scene_.setRendering(false);
}

}  // namespace kestrano::headless
