#pragma once
// An in-memory host whose services the module's code has acquired, with
// objects of given points and polygons, for tests of the SD export.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "headless/host.h"
#include "host/host_services.h"

namespace kestrano::testing {

using Polygons = std::vector<std::pair<std::string, std::vector<std::uint32_t>>>;

/// The module's service table is acquired once per process, so a suite shares one host.
class SdExportHostTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        host = new headless::Host();
        host::resetHostServices();
        ASSERT_TRUE(host::acquireHostServices(headless::Host::globalFunction()));
    }
    static void TearDownTestSuite() {
        host::resetHostServices();
        delete host;
        host = nullptr;
    }
    void SetUp() override { clearScene(); }

    static void clearScene() {
        host->scene().clear();
        host->objects().clear();
        host->messages().clear();
        host->answers().clear();
    }

    /// An object with the points and polygons (type, corners) given.
    static KhItemId object(const std::string &name, const std::vector<std::array<float, 3>> &points,
                           const Polygons &polygons, KhItemId parent = KH_NO_ITEM) {
        const KhItemId id = host->scene().addObject(name, parent);
        headless::ObjectGeometry g;
        g.file = "/objects/" + name + ".lwo";
        g.points = points;
        for (const auto &[type, corners] : polygons) {
            headless::PolygonModel p;
            p.type = type;
            for (std::uint32_t c : corners)
                p.points.push_back(c);
            g.polygons.push_back(p);
        }
        host->objects().setGeometry(id, g);
        return id;
    }
    /// An object of `count` points along x and the polygons given.
    static KhItemId object(const std::string &name, int count, const Polygons &polygons) {
        std::vector<std::array<float, 3>> points;
        for (int i = 0; i < count; ++i)
            points.push_back({static_cast<float>(i), 0.0f, 0.0f});
        return object(name, points, polygons);
    }

    /// The message boxes of one kind, "first | second" each.
    static std::vector<std::string> boxes(headless::MessageKind kind) {
        std::vector<std::string> out;
        for (const headless::Message &m : host->messages().ofKind(kind))
            out.push_back(m.second.empty() ? m.first : m.first + " | " + m.second);
        return out;
    }

    static headless::Host *host;
};

inline headless::Host *SdExportHostTest::host = nullptr;

}  // namespace kestrano::testing
