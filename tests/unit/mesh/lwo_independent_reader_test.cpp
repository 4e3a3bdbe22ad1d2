// Object files written by the module's chunk writers, read back by an
// independent reader (assimp): the same points and the same triangles.
#include <gtest/gtest.h>

#include <assimp/scene.h>
#include <assimp/Importer.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "mesh_format/lwo_writer.h"
#include "tests/support/temp_folder.h"

using namespace kestrano::mesh;

namespace {

using Point = std::array<float, 3>;
using Triangle = std::array<Point, 3>;

// A triangle as its corner positions, turned so that its smallest corner comes
// first (the winding stays).
Triangle canonical(Triangle t) {
    const auto first = std::min_element(t.begin(), t.end()) - t.begin();
    std::rotate(t.begin(), t.begin() + first, t.end());
    return t;
}

struct Mesh {
    std::vector<Point> points;
    std::vector<Triangle> triangles;
};

// A wavy grid of `side` x `side` points, two triangles per cell.
Mesh grid(int side) {
    Mesh m;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            m.points.push_back({static_cast<float>(x) * 0.5f, 0.25f * static_cast<float>((x * 7 + y * 3) % 5),
                                static_cast<float>(y) * -0.75f});
    return m;
}

std::vector<MeshFace> gridTriangles(int side) {
    std::vector<MeshFace> out;
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            const std::int32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
            out.push_back(MeshFace{{a, b, d}});
            out.push_back(MeshFace{{a, d, c}});
        }
    return out;
}

}  // namespace

TEST(LwoIndependentReader, ReadsTheSamePointsAndTriangles) {
    struct Case {
        const char *label;
        int side;
        bool uv;
    };
    // 260 x 260 points pass 65280, so the four-byte vertex index is read too.
    for (const Case &c :
         {Case{"small grid with UVs", 4, true}, Case{"small grid", 5, false}, Case{"long indices", 260, true}}) {
        Mesh mesh = grid(c.side);
        const std::vector<MeshFace> faces = gridTriangles(c.side);
        std::vector<float> points, uv;
        for (const Point &p : mesh.points) {
            points.insert(points.end(), p.begin(), p.end());
            uv.insert(uv.end(), {p[0], p[2]});
        }
        // The independent reader turns the object's left-handed coordinates
        // into right-handed ones: z negated, so the winding turns too.
        const auto mirrored = [&mesh](std::int32_t i) {
            const Point &p = mesh.points[static_cast<std::size_t>(i)];
            return Point{p[0], p[1], -p[2]};
        };
        for (const MeshFace &f : faces)
            mesh.triangles.push_back(canonical({mirrored(f.corner[0]), mirrored(f.corner[2]), mirrored(f.corner[1])}));
        kestrano::testing::TempFolder tmp;
        const std::string path = tmp.file("grid.lwo");
        ASSERT_TRUE(writeObjectFile(path, points,
                                    c.uv ? std::optional<std::string_view>("VX UV Mapping") : std::nullopt, uv, faces));

        Assimp::Importer importer;
        const aiScene *scene = importer.ReadFile(path, 0);
        ASSERT_NE(scene, nullptr) << c.label << ": " << importer.GetErrorString();
        std::vector<Point> read;
        std::vector<Triangle> triangles;
        for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
            const aiMesh *am = scene->mMeshes[m];
            for (unsigned v = 0; v < am->mNumVertices; ++v)
                read.push_back({am->mVertices[v].x, am->mVertices[v].y, am->mVertices[v].z});
            for (unsigned f = 0; f < am->mNumFaces; ++f) {
                const aiFace &face = am->mFaces[f];
                ASSERT_EQ(face.mNumIndices, 3u) << c.label;
                Triangle t;
                for (int k = 0; k < 3; ++k) {
                    const aiVector3D &p = am->mVertices[face.mIndices[k]];
                    t[static_cast<std::size_t>(k)] = {p.x, p.y, p.z};
                }
                triangles.push_back(canonical(t));
            }
        }
        // The reader may repeat a point once per corner: compare the distinct points.
        std::sort(read.begin(), read.end());
        read.erase(std::unique(read.begin(), read.end()), read.end());
        std::vector<Point> expectedPoints;
        for (std::size_t i = 0; i < mesh.points.size(); ++i)
            expectedPoints.push_back(mirrored(static_cast<std::int32_t>(i)));
        std::sort(expectedPoints.begin(), expectedPoints.end());
        EXPECT_EQ(read, expectedPoints) << c.label;
        std::sort(triangles.begin(), triangles.end());
        std::sort(mesh.triangles.begin(), mesh.triangles.end());
        EXPECT_EQ(triangles.size(), faces.size()) << c.label;
        EXPECT_EQ(triangles, mesh.triangles) << c.label;
    }
}
