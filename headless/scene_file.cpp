// Scene files: the host's own text form of the scene, its items and every
// handler instance's saved block.
//
//   KestranoScene 1                    version line, always first
//   FramesPerSecond 30
//   Preview 0 60
//   Time 0.5                           seconds
//   Item object 10000001               type, identifier (hexadecimal)
//   Name TEXT                          escaped (\\, \n, \r)
//   Parent 0 | Owner 0 | Partigon 0 | Selected 1
//   Position X Y Z | Rotation H P B    degrees
//   Color R G B A | FieldOfView H V | BoneFlags N   cameras' angles in radians
//   ObjectFile PATH                    escaped; objects with a file name only
//   Server CLASS NAME                  name escaped
//   | LINE                             one per line the instance saved, escaped
//   EndServer
//   EndItem
//   Server MasterHandler NAME          after the items: the scene's master
//   | LINE                             handlers, in order
//   EndServer
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "headless/host.h"
#include "headless/host_error.h"
#include "headless/item_numbers.h"
#include "headless/states.h"

namespace kestrano::headless {

namespace {

// saveScene writes this number and SceneReader::read accepts no other, older or newer. Unknown
// line keys are refused as well, so a reader without a newly added key rejects files that use it.
constexpr int kSceneVersion = 1;
constexpr const char *kVersionKey = "KestranoScene";

// Keeps a text on one line of the file, since the reader splits at newlines and drops a trailing
// carriage return. Doubling the backslash lets unescape tell a real backslash followed by n from a
// newline.
std::string escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Undoes escape in one pass. Each backslash consumes the character after it, so an escaped
// backslash followed by n yields those two characters and no newline. An unknown pair loses its
// backslash, and a lone backslash at the end stays.
std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char next = text[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

// Without a precision, to_chars gives the shortest text that reads back as the same double and
// ignores the locale: 0.1 becomes "0.1". A float is widened first, so its text is longer, yet
// casting it back gives the same float.
std::string number(double value) {
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

// Writes the digits without "0x", which is the form identifier() reads back.
std::string hex(KhItemId id) {
    char text[16];
    auto [end, error] = std::to_chars(text, text + sizeof text, itemNumber(id), 16);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

// The index is the item's type value: saveScene indexes the table with it and readItem stores the
// index back. readItem also expects the identifier's top digit to be the index plus one, so the
// order is fixed.
const char *const kTypes[] = {"object", "light", "camera", "bone"};

// The lines are held unescaped and without their "| " prefix, just as the instance handed them
// over.
struct SavedServer {
    std::string className;
    std::string name;
    std::vector<std::string> lines;
};

// One item as read, before anything is made in the scene. The defaults matter: saveScene leaves
// out a scale of 1 1 1 and a pivot of 0 0 0, and a missing line must give those values again.
struct SavedItem {
    KhItemId id = KH_NO_ITEM;
    int type = KH_ITEM_OBJECT;
    std::string name;
    KhItemId parent = KH_NO_ITEM;
    KhItemId owner = KH_NO_ITEM;
    bool partigon = false;
    bool selected = false;
    std::array<double, 3> position{};
    std::array<double, 3> rotation{};
    std::array<double, 3> scale{1.0, 1.0, 1.0};
    std::array<double, 3> pivot{};
    ItemMotion motion;
    std::vector<std::array<double, 3>> points;
    std::string objectFile;
    // Empty means the file had no such line; loadScene then leaves the value the new item already
    // has.
    std::optional<std::array<float, 4>> color;
    std::optional<std::array<double, 2>> fov;
    std::optional<unsigned int> boneFlags;
    std::vector<SavedServer> servers;
};

// Holds a whole file, so that loadScene can finish parsing before it takes down the open scene.
struct SavedScene {
    double fps = 30.0;
    int previewStart = 0;
    int previewEnd = 60;
    double time = 0.0;
    std::vector<SavedItem> items;
    std::vector<SavedServer> masters;
};

// Reads a scene file; every complaint names the file and the line.
class SceneReader {
public:
    // Keeps a reference to the stream, which must outlive the reader.
    SceneReader(std::istream &in, std::string path) : in_(in), path_(std::move(path)) {}

    // Checks the version line, then hands each top-level line to its table row; rows for blocks
    // read on to the end of their block. Throws HostError at the first line that does not fit, so
    // a returned scene has been read in full.
    SavedScene read() {
        SavedScene scene;
        if (!next())
            fail("the file is empty");
        // The words cut from a line are views into line_. The next call of next() overwrites it,
        // so anything needed longer has to be copied.
        std::string_view rest = line_;
        if (word(rest) != kVersionKey)
            fail("the first line is not a \"KestranoScene VERSION\" line; this is not a scene file");
        int version = integer(rest);
        if (version != kSceneVersion)
            throw HostError("Scene file " + path_ + " has version " + std::to_string(version) +
                            "; this host reads version " + std::to_string(kSceneVersion) + " only.");
        // Collects every identifier in the file, first to refuse duplicates and then to check
        // parents and owners.
        std::set<KhItemId> ids;
        while (next()) {
            std::string_view text = line_;
            const std::string_view key = word(text);
            const SceneLine *line = sceneLine(key);
            if (line == nullptr)
                fail("unexpected \"" + std::string(key) + "\"");
            line->read(*this, scene, ids, text);
        }
        // The same rounding as Scene::goToTime: 0.5 s at 30 frames per second gives frame 15, and
        // the 1e-9 lifts a product that falls just short of a whole frame. Checked after the loop
        // because Time and FramesPerSecond may come in either order.
        double frame = std::floor(scene.time * scene.fps + 1e-9);
        // Compared as a double before anything turns it into an int; the negated form also refuses
        // infinity.
        if (!(frame >= -2147483648.0 && frame <= 2147483647.0))
            fail("the time lies outside the frames this host counts");
        // Must wait until all items are read, since a child may stand before its parent. A
        // reference to an item the file does not hold is dropped, and the item itself is kept.
        for (SavedItem &item : scene.items) {
            if (!ids.contains(item.parent))
                item.parent = KH_NO_ITEM;
            if (!ids.contains(item.owner))
                item.owner = KH_NO_ITEM;
        }
        return scene;
    }

private:
    // One table row per line a scene or an item may hold; the key is the
    // line's first word.
    struct SceneLine {
        const char *key;
        void (*read)(SceneReader &reader, SavedScene &scene, std::set<KhItemId> &ids, std::string_view text);
    };
    struct ItemLine {
        const char *key;
        // The text is what follows the key, passed by reference so that each number read is cut
        // from its front.
        void (*read)(SceneReader &reader, SavedItem &item, std::string_view &text);
    };
    static constexpr const char *kEndItem = "EndItem";

    // N is deduced from the table, so a new row needs no count changed. Keys match exactly, case
    // included; nullptr means an unknown key, which the callers report.
    template <typename Line, std::size_t N>
    static const Line *lineFor(const Line (&lines)[N], std::string_view key) {
        for (const Line &line : lines)
            if (key == line.key)
                return &line;
        return nullptr;
    }

    // The member is a template argument, so each use is a plain function that fits ItemLine::read.
    // Only the third number demands the end of the line: "1 2" and "1 2 3 4" both fail.
    template <std::array<double, 3> SavedItem::*Field>
    static void readTriple(SceneReader &reader, SavedItem &item, std::string_view &text) {
        for (std::size_t i = 0; i < 3; ++i)
            (item.*Field)[i] = reader.real(text, i == 2);
    }

    // Function bodies see the whole class, so the tables live in them.
    static const SceneLine *sceneLine(std::string_view key) {
        // Lambdas without captures convert to function pointers, which lets the table be
        // constexpr; everything they need comes in as arguments.
        static constexpr SceneLine kSceneLines[] = {
            {"FramesPerSecond",
             [](SceneReader &reader, SavedScene &scene, std::set<KhItemId> &, std::string_view text) {
                 scene.fps = reader.real(text);
                 // Frames are time multiplied by this rate, and Scene::setFramesPerSecond requires
                 // it to be positive, so zero is refused here as well.
                 if (!(scene.fps > 0.0))
                     reader.fail("frames per second must be positive");
             }},
            {"Preview",
             [](SceneReader &reader, SavedScene &scene, std::set<KhItemId> &, std::string_view text) {
                 scene.previewStart = reader.integer(text, false);
                 scene.previewEnd = reader.integer(text);
             }},
            {"Time", [](SceneReader &reader, SavedScene &scene, std::set<KhItemId> &,
                        std::string_view text) { scene.time = reader.real(text); }},
            {"Item",
             [](SceneReader &reader, SavedScene &scene, std::set<KhItemId> &ids, std::string_view text) {
                 SavedItem item = reader.readItem(text);
                 // insert reports false when the identifier is already in the set, which makes
                 // this the duplicate check too.
                 if (!ids.insert(item.id).second)
                     reader.fail("a second item with identifier " + hex(item.id));
                 scene.items.push_back(std::move(item));
             }},
            {"Server",
             [](SceneReader &reader, SavedScene &scene, std::set<KhItemId> &, std::string_view text) {
                 SavedServer master = reader.readServer(text);
                 // Item servers never get here, because readItem consumes its lines up to
                 // "EndItem".
                 if (master.className != KH_CLASS_MASTER_HANDLER)
                     reader.fail("a server outside an item must be a " KH_CLASS_MASTER_HANDLER);
                 scene.masters.push_back(std::move(master));
             }},
        };
        return lineFor(kSceneLines, key);
    }

    static const ItemLine *itemLine(std::string_view key) {
        // Name and ObjectFile take the raw line through afterKey, as cutting words would lose
        // leading spaces. A key that occurs twice overwrites the earlier value, except Point, Key
        // and Server, which add to a list.
        static constexpr ItemLine kItemLines[] = {
            {"Name", [](SceneReader &reader, SavedItem &item,
                        std::string_view &) { item.name = unescape(reader.afterKey("Name")); }},
            {"ObjectFile", [](SceneReader &reader, SavedItem &item,
                              std::string_view &) { item.objectFile = unescape(reader.afterKey("ObjectFile")); }},
            {"Parent", [](SceneReader &reader, SavedItem &item,
                          std::string_view &text) { item.parent = reader.identifier(text); }},
            {"Owner", [](SceneReader &reader, SavedItem &item,
                         std::string_view &text) { item.owner = reader.identifier(text); }},
            {"Partigon", [](SceneReader &reader, SavedItem &item,
                            std::string_view &text) { item.partigon = reader.integer(text) != 0; }},
            {"Selected", [](SceneReader &reader, SavedItem &item,
                            std::string_view &text) { item.selected = reader.integer(text) != 0; }},
            {"Position", readTriple<&SavedItem::position>},
            {"Rotation", readTriple<&SavedItem::rotation>},
            {"Scale", readTriple<&SavedItem::scale>},
            {"Pivot", readTriple<&SavedItem::pivot>},
            {"Point",
             [](SceneReader &reader, SavedItem &item, std::string_view &text) {
                 std::array<double, 3> point{};
                 for (std::size_t i = 0; i < 3; ++i)
                     point[i] = reader.real(text, i == 2);
                 // File order becomes vertex order, so the lines must not be sorted or merged.
                 item.points.push_back(point);
             }},
            {"Color",
             [](SceneReader &reader, SavedItem &item, std::string_view &text) {
                 std::array<float, 4> color{};
                 for (std::size_t i = 0; i < 4; ++i)
                     color[i] = static_cast<float>(reader.real(text, i == 3));
                 item.color = color;
             }},
            {"FieldOfView",
             [](SceneReader &reader, SavedItem &item, std::string_view &text) {
                 const double horizontal = reader.real(text, false);
                 item.fov = std::array<double, 2>{horizontal, reader.real(text, true)};
             }},
            {"BoneFlags",
             [](SceneReader &reader, SavedItem &item, std::string_view &text) {
                 item.boneFlags = static_cast<unsigned int>(reader.integer(text));
             }},
            {"Key",
             [](SceneReader &reader, SavedItem &item, std::string_view &text) {
                 // Channels are stored by name and turned back into an index by trying each one;
                 // reaching kMotionChannels means none matched.
                 const std::string channel(word(text));
                 int index = 0;
                 while (index < kMotionChannels && motionChannelName(index) != channel)
                     ++index;
                 if (index == kMotionChannels)
                     reader.fail("unknown motion channel \"" + channel + "\"");
                 const double time = reader.real(text, false);
                 // The time comes first and the value second, in the order saveScene writes a
                 // key's pair.
                 item.motion.addKey(index, time, reader.real(text, true));
             }},
            {"Server", [](SceneReader &reader, SavedItem &item,
                          std::string_view &text) { item.servers.push_back(reader.readServer(text)); }},
        };
        return lineFor(kItemLines, key);
    }

    // Starts with the text after "Item" and reads on through "EndItem". On return line_ holds that
    // closing line, so the caller's next() continues behind the block.
    SavedItem readItem(std::string_view text) {
        SavedItem item;
        std::string_view typeName = word(text);
        // Stays -1 when no name matches, since 0 is already the type of an object.
        item.type = -1;
        for (int t = 0; t < 4; ++t)
            if (typeName == kTypes[t])
                item.type = t;
        if (item.type < 0)
            fail("unknown item type \"" + std::string(typeName) + "\"");
        item.id = identifier(text);
        // The top four bits must be the type plus one, and the other 28 must not all be zero. For
        // an object, 10000001 passes while 20000001 and 10000000 are refused. With the duplicate
        // check this leaves loadScene only identifiers that addWithId accepts.
        if ((itemNumber(item.id) >> 28) != static_cast<std::uint32_t>(item.type + 1) ||
            (itemNumber(item.id) & 0x0FFFFFFFu) == 0)
            fail("identifier " + hex(item.id) + " is not one of a " + std::string(typeName));
        while (true) {
            if (!next())
                fail("the item ends without \"EndItem\"");
            std::string_view rest = line_;
            std::string_view key = word(rest);
            // Tested before the table because it ends the loop and has no row there.
            if (key == kEndItem)
                return item;
            const ItemLine *line = itemLine(key);
            if (line == nullptr)
                fail("unexpected \"" + std::string(key) + "\" in an item");
            line->read(*this, item, rest);
        }
    }

    // Serves item servers and master handlers alike. The class is a single word; the name is the
    // rest of the line and may contain spaces.
    SavedServer readServer(std::string_view text) {
        SavedServer server;
        server.className = std::string(word(text));
        server.name = unescape(text);
        if (server.className.empty() || server.name.empty())
            fail("expected \"Server CLASS NAME\"");
        while (true) {
            if (!next())
                fail("the server block ends without \"EndServer\"");
            // Saved lines carry the "| " prefix, so an instance that saved the text "EndServer"
            // cannot end its block early.
            if (line_ == "EndServer")
                return server;
            // An empty saved line is written as the two characters "| " and passes this test.
            if (line_.size() < 2 || line_.compare(0, 2, "| ") != 0)
                fail("a line of a server block must begin with \"| \"");
            server.lines.push_back(unescape(std::string_view(line_).substr(2)));
        }
    }

    // Counts only the lines it gets, so a complaint about a missing end names the last line of the
    // file. Dropping the carriage return lets files with CRLF endings read the same; one that
    // belongs to a text is stored escaped and survives.
    bool next() {
        if (!std::getline(in_, line_))
            return false;
        ++number_;
        if (!line_.empty() && line_.back() == '\r')
            line_.pop_back();
        return true;
    }

    [[noreturn]] void fail(const std::string &what) const {
        throw HostError("Scene file " + path_ + ", line " + std::to_string(number_) + ": " + what + ".");
    }

    // Cuts the next word from the front of the text and removes a single space after it. Further
    // spaces stay in the text, which keeps a server name's own leading space. Only spaces separate
    // words, and an empty result means nothing was left.
    static std::string_view word(std::string_view &text) {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        std::size_t end = text.find(' ');
        std::string_view result = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        return result;
    }

    // Steps over the key and one space, leaving the rest exactly as written. A line with the key
    // alone gives an empty text.
    std::string_view afterKey(std::string_view key) const {
        std::string_view text = line_;
        return text.size() > key.size() ? text.substr(key.size() + 1) : std::string_view();
    }

    // Reads one word as a number and requires all of it to be used: "12x" fails. With `last` set,
    // text left behind the number is an error too; without it, the rest stays for the next call.
    template <typename T>
    T parse(std::string_view &text, bool last, const char *what, int base = 10) {
        std::string_view token = word(text);
        T value{};
        std::from_chars_result result{};
        // The floating-point overload of from_chars takes no base, so the two calls have to be
        // separate.
        if constexpr (std::is_floating_point_v<T>)
            result = std::from_chars(token.data(), token.data() + token.size(), value);
        else
            result = std::from_chars(token.data(), token.data() + token.size(), value, base);
        if (token.empty() || result.ec != std::errc() || result.ptr != token.data() + token.size())
            fail(std::string("expected ") + what + ", not \"" + std::string(token) + "\"");
        // from_chars accepts "inf" and "nan", which are refused here so that the positions, times
        // and rates read are finite.
        if constexpr (std::is_floating_point_v<T>)
            if (!std::isfinite(value))
                fail(std::string("expected ") + what + ", not \"" + std::string(token) + "\"");
        if (last && !text.empty())
            fail("unexpected \"" + std::string(text) + "\" at the end of the line");
        return value;
    }
    // `last` defaults to true, so a row that reads several numbers must pass false for all but the
    // final one.
    int integer(std::string_view &text, bool last = true) { return parse<int>(text, last, "a whole number"); }
    double real(std::string_view &text, bool last = true) { return parse<double>(text, last, "a number"); }
    // An "0x" prefix is refused here: the conversion reads the 0, stops at the x and leaves part
    // of the word unused.
    KhItemId identifier(std::string_view &text) {
        return itemWithNumber(parse<std::uint32_t>(text, true, "a hexadecimal identifier", 16));
    }

    std::istream &in_;
    std::string path_;
    std::string line_;
    int number_ = 0;
};

// Splits at either kind of slash on every platform; a path without one is returned whole.
std::string baseName(const std::string &path) {
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Collects the whole text in memory and opens the file only at the end, so an existing file stays
// as it was until every save callback has returned. A failed write throws HostError.
void Host::saveScene(const std::string &path) {
    // Raised before anything is collected, so changes that handlers make in response are part of
    // the saved text.
    raise(KH_MASTER_EVENT_SCENE_SAVING);
    std::string out = std::string(kVersionKey) + " " + std::to_string(kSceneVersion) + "\n";
    out += "FramesPerSecond " + number(scene_.framesPerSecond()) + "\n";
    out += "Preview " + std::to_string(scene_.previewStart()) + " " + std::to_string(scene_.previewEnd()) + "\n";
    out += "Time " + number(scene_.time()) + "\n";
    for (const SceneItem &item : scene_.items()) {
        out += "Item " + std::string(kTypes[item.type]) + " " + hex(item.id) + "\n";
        out += "Name " + escape(item.name) + "\n";
        out += "Parent " + hex(item.parent) + "\nOwner " + hex(item.owner) + "\n";
        out += "Partigon " + std::to_string(item.partigon ? 1 : 0) + "\nSelected " +
               std::to_string(item.selected ? 1 : 0) + "\n";
        out += "Position " + number(item.position[0]) + " " + number(item.position[1]) + " " +
               number(item.position[2]) + "\n";
        out += "Rotation " + number(item.rotation[0]) + " " + number(item.rotation[1]) + " " +
               number(item.rotation[2]) + "\n";
        // May be left out only because SavedItem starts with the same values; the two defaults
        // have to change together.
        if (item.scale != std::array<double, 3>{1.0, 1.0, 1.0})
            out += "Scale " + number(item.scale[0]) + " " + number(item.scale[1]) + " " + number(item.scale[2]) + "\n";
        if (item.pivot != std::array<double, 3>{})
            out += "Pivot " + number(item.pivot[0]) + " " + number(item.pivot[1]) + " " + number(item.pivot[2]) + "\n";
        for (int c = 0; c < kMotionChannels; ++c)
            for (const MotionKey &key : item.motion.keys(c))
                out += "Key " + std::string(motionChannelName(c)) + " " + number(key.first) + " " + number(key.second) +
                       "\n";
        // Compared with a fresh SceneItem, so an unchanged color leaves no line and loads as the
        // default color.
        if (item.color != SceneItem{}.color)
            out += "Color " + number(item.color[0]) + " " + number(item.color[1]) + " " + number(item.color[2]) + " " +
                   number(item.color[3]) + "\n";
        if (item.type == KH_ITEM_CAMERA)
            out += "FieldOfView " + number(item.fov[0]) + " " + number(item.fov[1]) + "\n";
        if (item.type == KH_ITEM_BONE && item.boneFlags != SceneItem{}.boneFlags)
            out += "BoneFlags " + std::to_string(item.boneFlags) + "\n";
        for (const std::array<double, 3> &p : item.points)
            out += "Point " + number(p[0]) + " " + number(p[1]) + " " + number(p[2]) + "\n";
        if (const std::string *file = surfaces_.objectFile(item.id))
            out += "ObjectFile " + escape(*file) + "\n";
        // The map yields classes in alphabetical order and the servers of a class in their applied
        // order; loading creates them in that sequence.
        for (const auto &[className, servers] : item.servers)
            for (const AppliedServer &server : servers) {
                out += "Server " + className + " " + escape(server.name) + "\n";
                // A server without an instance or a save function still gets its block, only
                // empty, so that loading can create it again.
                if (server.instance && server.funcs.inst && server.funcs.inst->save) {
                    LineSaveState state;
                    // A returned text means failure. It is reported, the lines gathered so far are
                    // still written, and saving goes on with the next server.
                    if (const char *error = server.funcs.inst->save(server.instance, state.state()))
                        messages_.add(MessageKind::Error, error, ("while saving " + server.name).c_str());
                    for (const std::string &line : state.lines())
                        out += "| " + escape(line) + "\n";
                }
                out += "EndServer\n";
            }
        out += "EndItem\n";
    }
    for (const MasterServer &master : masters_.masters()) {
        out += "Server " KH_CLASS_MASTER_HANDLER " " + escape(master.name) + "\n";
        if (master.instance && master.funcs.inst && master.funcs.inst->save) {
            LineSaveState state;
            if (const char *error = master.funcs.inst->save(master.instance, state.state()))
                messages_.add(MessageKind::Error, error, ("while saving " + master.name).c_str());
            for (const std::string &line : state.lines())
                out += "| " + escape(line) + "\n";
        }
        out += "EndServer\n";
    }
    // Binary mode keeps "\n" from being translated. The flush brings out errors of buffered data
    // while they can still be reported.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file || !file.write(out.data(), static_cast<std::streamsize>(out.size())) || !file.flush())
        throw HostError("Cannot write the scene file " + path + ".");
    // Reached only after a successful write, so a failed save leaves the scene's name alone.
    scene_.setSceneName(baseName(path));
}

// Parses the whole file first and replaces the scene afterwards, so an unreadable or malformed
// file throws while the open scene is still intact. After that, a server, master handler or
// geometry file that fails costs a message and the loading goes on.
void Host::loadScene(const std::string &path) {
    // Asked before opening, which a FIFO or device would block.
    std::error_code error;
    // The error_code overloads do not throw on a file system error. A path that does not exist
    // passes this test and is reported by the open below.
    if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error))
        throw HostError("Cannot open the scene file " + path + " (not a regular file).");
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw HostError("Cannot open the scene file " + path + ".");
    SavedScene saved = SceneReader(file, path).read();

    // The old scene goes as a host closes it: panels, then instances, then items.
    loading_ = true;
    // Resets the flag when an exception leaves the function partway.
    struct LoadingEnds {
        bool &loading;
        ~LoadingEnds() { loading = false; }
    } loadingEnds{loading_};
    masters_.destroyAll();
    instances_.destroyAll();
    particles_.detachAll();
    // Object files and geometry are stored by item identifier. The loaded file brings its own
    // identifiers, which may equal old ones, so the old entries must go first.
    surfaces_.clearObjectFiles();
    objects_.clear();
    scene_.clear();
    // The rate has to be in place before goToTime below, which derives the frame from it.
    scene_.setFramesPerSecond(saved.fps);
    scene_.setPreviewRange(saved.previewStart, saved.previewEnd);
    scene_.setSceneName(baseName(path));
    // All items are made in this pass and servers only in the next, so every item exists before
    // the first instance is created.
    for (const SavedItem &item : saved.items) {
        scene_.addWithId(item.id, item.type, item.name, item.parent, item.owner);
        // The lookup relies on the reader's checks: no identifier is doubled, zero or of another
        // type's range. The reference points into the item vector and is used only until the next
        // item is added.
        SceneItem &made = *scene_.find(item.id);
        made.partigon = item.partigon;
        made.position = item.position;
        made.rotation = item.rotation;
        made.scale = item.scale;
        made.pivot = item.pivot;
        made.motion = item.motion;
        made.points = item.points;
        if (item.color)
            made.color = *item.color;
        // The reader accepts this line in any item, but it takes effect on cameras alone.
        if (item.fov && item.type == KH_ITEM_CAMERA)
            made.fov = *item.fov;
        if (item.boneFlags && item.type == KH_ITEM_BONE)
            made.boneFlags = *item.boneFlags;
        surfaces_.setObjectFile(item.id, item.objectFile);
        if (!item.objectFile.empty()) {
            // A geometry file that cannot be loaded costs only the geometry; the item stays, and a
            // warning gives the reason.
            try {
                objects_.setGeometry(item.id, objects_.loadFile(item.objectFile));
            } catch (const HostError &error) {
                messages_.add(MessageKind::Warning, ("Scene load left " + item.name + " without geometry.").c_str(),
                              error.what());
            }
        }
    }
    for (const SavedItem &item : saved.items)
        for (const SavedServer &entry : item.servers) {
            AppliedServer server{entry.name};
            std::string where = "the server " + entry.className + " " + entry.name + " of " + item.name;
            // Cleared first, so that a note quoted in the warning below comes from this attempt
            // and not from an earlier command.
            commands_.clearNote();
            if (instances_.create(item.id, entry.className, entry.name, server) != KH_COMMAND_OK) {
                messages_.add(MessageKind::Warning, ("Scene load left out " + where + ".").c_str(),
                              commands_.lastNote().c_str());
                continue;
            }
            // Copied out because the record is moved into the item's list next, while the load
            // call and the cleanup still need these values.
            const std::uint64_t serial = server.serial;
            const KhDisplacementHandler funcs = server.funcs;
            KhInstance instance = server.instance;
            // Fails when the item no longer exists. The new instance is then in no list, so it is
            // destroyed here, through a record rebuilt from the copies; its values follow the
            // order of AppliedServer's fields.
            if (!scene_.applyServer(item.id, entry.className, std::move(server))) {
                AppliedServer orphan{entry.name, serial, instance, funcs};
                instances_.destroy(orphan);
                continue;
            }
            // Runs once the server is in the item's list. If the load reports an error, the
            // message is added and the server stays applied.
            if (funcs.inst && funcs.inst->load) {
                LineLoadState state(entry.lines);
                if (const char *error = funcs.inst->load(instance, state.state()))
                    messages_.add(MessageKind::Error, error, ("while loading " + where).c_str());
            }
        }
    // Creates may have sent selection commands; the saved selection wins.
    scene_.clearSelection();
    for (const SavedItem &item : saved.items)
        if (item.selected)
            scene_.addToSelection(item.id);
    // Comes after the items and their keys, so that keyed items take their values for the saved
    // time.
    scene_.goToTime(saved.time);
    // Master handlers come last, in file order, when items, servers, selection and time are
    // already in place.
    for (const SavedServer &entry : saved.masters) {
        std::uint64_t serial = 0;
        commands_.clearNote();
        if (masters_.add(entry.name, &serial) != KH_COMMAND_OK) {
            messages_.add(MessageKind::Warning, ("Scene load left out the master handler " + entry.name + ".").c_str(),
                          commands_.lastNote().c_str());
            continue;
        }
        // Looked up by the serial that add gave out, with a null check in case the handler is not
        // found.
        MasterServer *master = masters_.find(serial);
        if (master && master->funcs.inst && master->funcs.inst->load) {
            LineLoadState state(entry.lines);
            if (const char *error = master->funcs.inst->load(master->instance, state.state()))
                messages_.add(MessageKind::Error, error, ("while loading the master handler " + entry.name).c_str());
        }
    }
    // Cleared by hand although LoadingEnds would do it, because handlers of the event raised next
    // must find the loading finished.
    loading_ = false;
    raise(KH_MASTER_EVENT_SCENE_LOADED);
}

}  // namespace kestrano::headless
