/*
 * Keeps a particle system in plain vectors so that tests can look at what was written to it. Rows
 * are attributes and columns are particles; adding a particle extends all rows by one cell and
 * clearing empties them, so each row's length stays equal to the particle count. The counters tell
 * a test whether particles were reused or rebuilt.
 */
#pragma once
// A particle system in memory: every row keeps four numbers per particle, and
// the calls that shape the system are counted.

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "particle_system/particle_output.h"

namespace kestrano::testing {

class MemoryOutput final : public particle_system::ParticleOutput {
public:
    // One row's entry for one particle. Vectors and numbers go to f, integers to i, and written
    // tells a stored zero from a cell nobody touched.
    struct Value {
        std::array<float, 4> f{};
        std::int32_t i = 0;
        bool written = false;
    };
    struct Row {
        std::string name;
        bool vector = false;
        std::vector<Value> values;
    };

    // Fixed rows are added in the order of their name table, so the kRow constants work as indices
    // into rows.
    MemoryOutput() {
        for (const char *name : particle_system::kFixedRowNames)
            rows.push_back({name, false, {}});
    }

    int particleCount() override { return count; }
    // Rows added by name survive with their indices; only their cells go.
    void clearParticles() override {
        ++clears;
        count = 0;
        enabled.clear();
        for (Row &r : rows)
            r.values.clear();
    }
    int addParticle() override {
        // Counted before the capacity check, so refused adds count too.
        ++adds;
        if (count >= capacity)
            return -1;
        enabled.push_back(0);
        for (Row &r : rows)
            r.values.emplace_back();
        return count++;
    }
    int rowForChannel(std::string_view name, bool vector) override {
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (rows[r].name == name)
                return static_cast<int>(r);
        ++addedRows;
        // A row added late gets a cell for each existing particle, keeping all rows the same
        // length.
        rows.push_back({std::string(name), vector, std::vector<Value>(static_cast<std::size_t>(count))});
        return static_cast<int>(rows.size() - 1);
    }
    void writeVector(int row, int index, const float v[3]) override {
        Value &x = at(row, index);
        x.f = {v[0], v[1], v[2], 0};
        x.written = true;
    }
    void writeScalar(int row, int index, float v) override {
        Value &x = at(row, index);
        x.f = {v, 0, 0, 0};
        x.written = true;
    }
    void writeInteger(int row, int index, std::int32_t v) override {
        Value &x = at(row, index);
        x.i = v;
        x.written = true;
    }
    void writeEnabled(int index) override { enabled.at(static_cast<std::size_t>(index)) = 1; }

    Value &at(int row, int index) {
        return rows.at(static_cast<std::size_t>(row)).values.at(static_cast<std::size_t>(index));
    }
    const Row *row(std::string_view name) const {
        for (const Row &r : rows)
            if (r.name == name)
                return &r;
        return nullptr;
    }

    int count = 0;
    /// Particles the system takes; adds past it answer -1.
    int capacity = std::numeric_limits<int>::max();
    int clears = 0;
    int adds = 0;
    int addedRows = 0;
    std::vector<unsigned char> enabled;
    std::vector<Row> rows;
};

}  // namespace kestrano::testing
