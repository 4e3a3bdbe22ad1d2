// The module's progress monitor against the headless host's monitors.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "headless/progress_monitors.h"
#include "host/host_services.h"
#include "host/progress_monitor.h"
#include "hostapi/services.h"

namespace kestrano {
namespace {

// Held globally because the look-up function is a plain function pointer and cannot carry the
// fixture with it.
headless::ProgressMonitors *monitors = nullptr;

void *global(const char *name, int) {
    // A table of null slots and zero data for every other service.
    alignas(8) static unsigned char dummy[1024] = {};
    if (std::strcmp(name, KH_SERVICE_SYSTEM_ID) == 0)
        return nullptr;
    if (std::strcmp(name, KH_SERVICE_PROGRESS) == 0)
        return monitors ? monitors->service() : nullptr;
    return dummy;
}

class ProgressMonitorTest : public ::testing::Test {
protected:
    // The order matters: the pointer is set first and the cached services are dropped, because the
    // acquisition then asks global() for the monitors and keeps the answer.
    void start(bool withMonitors) {
        monitors = withMonitors ? &host_ : nullptr;
        host::resetHostServices();
        ASSERT_TRUE(host::acquireHostServices(global));
    }
    void TearDown() override {
        // The services may still point into host_, which is destroyed after this, so they are
        // dropped here.
        host::resetHostServices();
        monitors = nullptr;
    }
    headless::ProgressMonitors host_;
};

TEST_F(ProgressMonitorTest, EveryStepIsPrintedAsItHappensAndTheMonitorClosesWithTheRun) {
    std::ostringstream echo;
    host_.setEcho(&echo);
    start(true);
    {
        host::ProgressMonitor monitor("Particle Export", 3);
        EXPECT_EQ(host_.openCount(), 1u);
        EXPECT_TRUE(monitor.step("frame 1"));
        EXPECT_TRUE(monitor.step());
        EXPECT_TRUE(monitor.step("frame 3"));
        EXPECT_FALSE(monitor.cancelled());
    }
    EXPECT_EQ(host_.openCount(), 0u);
    EXPECT_EQ(host_.liveCount(), 0u) << "the monitor is destroyed, not only closed";
    const std::vector<std::string> expected = {"progress Particle Export: 1/3 frame 1", "progress Particle Export: 2/3",
                                               "progress Particle Export: 3/3 frame 3"};
    EXPECT_EQ(host_.lines(), expected);
    EXPECT_EQ(echo.str(), expected[0] + "\n" + expected[1] + "\n" + expected[2] + "\n");
}

TEST_F(ProgressMonitorTest, ACancelStopsTheNextRunAtItsStepAndNoLaterOne) {
    start(true);
    // The cancel is set for the second step, which is still counted and printed but returns false.
    host_.cancelAt(2);
    {
        host::ProgressMonitor monitor("Mesh Export", 5);
        EXPECT_TRUE(monitor.step("frame 1"));
        EXPECT_FALSE(monitor.step("frame 2"));
        EXPECT_TRUE(monitor.cancelled());
        // Once cancelled the run is not moved on any further.
        EXPECT_FALSE(monitor.step("frame 3"));
    }
    // Two lines for three calls: the step after the cancel never reached the host.
    ASSERT_EQ(host_.lines().size(), 2u);
    EXPECT_EQ(host_.lines()[1], "progress Mesh Export: 2/5 frame 2 (cancelled)");

    // The cancel was used up by the first run, so this one gets past its own second step.
    host::ProgressMonitor next("Mesh Export", 2);
    EXPECT_TRUE(next.step());
    EXPECT_TRUE(next.step());
}

// The host's functions reach the monitors without a context; once they are
// gone a monitor still held answers as never cancelled and shows nothing.
TEST_F(ProgressMonitorTest, AMonitorOutlivingTheHostsMonitorsIsHarmless) {
    KhProgressService service = *host_.service();
    KhMonitor *monitor = service.create();
    ASSERT_NE(monitor, nullptr);
    service.init(monitor, 2, nullptr);
    EXPECT_EQ(host_.openCount(), 1u);
    {
        headless::ProgressMonitors later;  // the group alive now
        EXPECT_EQ(service.step(monitor, 1, "lost"), 0);
        EXPECT_TRUE(later.lines().empty());
        service.destroy(monitor);  // not one of later's: nothing happens
    }
    EXPECT_EQ(service.create(), nullptr);  // no group alive any more
    EXPECT_EQ(service.step(monitor, 1, "gone"), 0);
    service.done(monitor);
    service.destroy(monitor);
    EXPECT_TRUE(host_.lines().empty());
}

TEST_F(ProgressMonitorTest, WithoutAMonitorTheRunGoesOnUnseen) {
    // Without a monitor, steps must still return true, or an export would take the missing display
    // for a cancel.
    start(false);
    host::ProgressMonitor monitor("SD Export", 2);
    EXPECT_TRUE(monitor.step("frame 1"));
    EXPECT_TRUE(monitor.step("frame 2"));
    EXPECT_FALSE(monitor.cancelled());
    EXPECT_TRUE(host_.lines().empty());
}

}  // namespace
}  // namespace kestrano
