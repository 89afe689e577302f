// The memory a run may take: the system's available memory bounded by the control group's
// limit (a container's), read from look-alike /proc and /sys trees.
#include "platform/memory_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

const unsigned long long kMiB = 1024ull * 1024ull;

struct CgroupCase {
  const char *what;
  std::map<std::string, std::string> files;  // below the root; meminfo is added: 8 GiB
  unsigned long long expected;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const CgroupCase &c, std::ostream *os) {
  *os << c.what;
}

class CgroupLimit : public ::testing::TestWithParam<CgroupCase> {
 protected:
  // The root is process-wide state, so it is reset after each case, failed ones included. TearDown
  // runs before root_ is destroyed, while the tree still exists.
  void TearDown() override { platform_set_system_root_for_test(nullptr); }
  test_support::TempDir root_{"memory-info"};
};

TEST_P(CgroupLimit, BoundsTheAvailableMemory) {
  std::map<std::string, std::string> files = GetParam().files;
  // MemAvailable is 8388608 kB, which is 8192 MiB; MemTotal is twice that, so a reading of the
  // wrong field would show in the result.
  files["proc/meminfo"] = "MemTotal: 16777216 kB\nMemAvailable: 8388608 kB\n";
  for (const auto &[name, text] : files) {
    const std::filesystem::path path = root_.file(name);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  platform_set_system_root_for_test(root_.path().c_str());
  // Both sides are cut to whole MiB, so a difference below that does not count and a failure
  // prints short numbers.
  EXPECT_EQ(platform_available_memory() / kMiB, GetParam().expected / kMiB);
}

const std::string kV2 = "sys/fs/cgroup/", kV1 = "sys/fs/cgroup/memory/";

// Room is the limit less the usage plus the inactive file cache: 1024 - 256 + 64 = 832 MiB in the
// first v2 case, where the parent's "max" sets no bound. The tightest level wins: the job leaves
// 1024 but its parent 512 - 400 = 112. A group path absent from the tree falls back to the mount's
// own files, 300 - 100 = 200. Usage above the limit gives 0, not an unsigned wrap. The huge v1
// value and the 64 GiB limit both exceed the machine's 8192 MiB, which then stands.
INSTANTIATE_TEST_SUITE_P(
    Trees, CgroupLimit,
    ::testing::Values(
        CgroupCase{"no_group", {}, 8192 * kMiB},
        CgroupCase{"v2_group_limit_less_droppable_cache",
                   {{"proc/self/cgroup", "0::/user.slice/job\n"},
                    {kV2 + "user.slice/job/memory.max", "1073741824\n"},
                    {kV2 + "user.slice/job/memory.current", "268435456\n"},
                    {kV2 + "user.slice/job/memory.stat", "anon 1\ninactive_file 67108864\n"},
                    {kV2 + "user.slice/memory.max", "max\n"},
                    {kV2 + "user.slice/memory.current", "999999999999\n"}},
                   (1024 - 256 + 64) * kMiB},
        CgroupCase{"v2_parent_tighter",
                   {{"proc/self/cgroup", "0::/user.slice/job\n"},
                    {kV2 + "user.slice/job/memory.max", "1073741824\n"},
                    {kV2 + "user.slice/job/memory.current", "0\n"},
                    {kV2 + "user.slice/memory.max", "536870912\n"},
                    {kV2 + "user.slice/memory.current", "419430400\n"}},
                   112 * kMiB},
        CgroupCase{"v2_container_sees_its_group_as_root",
                   {{"proc/self/cgroup", "0::/docker/4f2a\n"},
                    {kV2 + "memory.max", "314572800\n"},
                    {kV2 + "memory.current", "104857600\n"}},
                   200 * kMiB},
        CgroupCase{"v2_over_its_limit",
                   {{"proc/self/cgroup", "0::/\n"},
                    {kV2 + "memory.max", "1048576\n"},
                    {kV2 + "memory.current", "2097152\n"}},
                   0},
        CgroupCase{"v1_memory_among_other_controllers",
                   {{"proc/self/cgroup", "9:name=systemd:/\n4:cpuacct,memory:/job\n0::/\n"},
                    {kV1 + "job/memory.limit_in_bytes", "536870912\n"},
                    {kV1 + "job/memory.usage_in_bytes", "134217728\n"},
                    {kV1 + "job/memory.stat", "cache 5\ntotal_inactive_file 29360128\n"},
                    {kV1 + "memory.limit_in_bytes", "9223372036854771712\n"}},
                   (512 - 128 + 28) * kMiB},
        CgroupCase{"v1_without_limit",
                   {{"proc/self/cgroup", "4:memory:/job\n"},
                    {kV1 + "job/memory.limit_in_bytes", "9223372036854771712\n"},
                    {kV1 + "job/memory.usage_in_bytes", "134217728\n"}},
                   8192 * kMiB},
        CgroupCase{"limit_above_what_the_machine_has",
                   {{"proc/self/cgroup", "0::/\n"},
                    {kV2 + "memory.max", "68719476736\n"},
                    {kV2 + "memory.current", "0\n"}},
                   8192 * kMiB}),
    [](const ::testing::TestParamInfo<CgroupCase> &info) { return std::string(info.param.what); });

}  // namespace
