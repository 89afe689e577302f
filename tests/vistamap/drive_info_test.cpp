// The system's answers about volumes, on whatever this machine has mounted.
#include <gtest/gtest.h>

#include "platform/drive_info.h"
#include "support.h"

using namespace vmtest;

// Checks the volume queries against the real mounts of the machine: the mount root of a path, the
// type and label of a volume, and the list of volumes. Exact roots and labels are expected of
// /proc alone. Which volume holds the temporary folder differs between machines, so there the
// calls are checked against each other.
TEST(DriveInfo, TheMountPointHoldsTheFolderEvenOneNotYetMade) {
  TempDir dir;
  char root[PLATFORM_PATH_MAX], again[PLATFORM_PATH_MAX];
  ASSERT_EQ(platform_mount_root(dir.path().c_str(), root, sizeof root), 0);
  EXPECT_EQ(root[strlen(root) - 1], '/');
  EXPECT_EQ((dir.path() + "/").compare(0, strlen(root), root), 0) << root;
  ASSERT_EQ(platform_mount_root((dir / "not/made/yet").c_str(), again, sizeof again), 0);
  EXPECT_STREQ(root, again);
  // The root /proc/ needs seven bytes with its terminator, so two must give an error and not a
  // shortened root.
  char tiny[2];
  EXPECT_EQ(platform_mount_root("/proc/self", tiny, sizeof tiny), -1);
  ASSERT_EQ(platform_mount_root("/proc/self", root, sizeof root), 0);
  EXPECT_STREQ(root, "/proc/");
}

TEST(DriveInfo, KindsAndLabels) {
  EXPECT_EQ(platform_get_drive_type("/proc"), PLATFORM_DRIVE_FIXED);
  EXPECT_EQ(platform_get_drive_type("/proc/"), PLATFORM_DRIVE_FIXED);
  TempDir dir;
  // A plain folder inside a volume is not a root, so it gets no drive type.
  EXPECT_EQ(platform_get_drive_type(dir.path().c_str()), PLATFORM_DRIVE_NO_ROOT_DIR);
  char label[64] = "junk";
  EXPECT_EQ(platform_get_volume_label("/proc/", label, sizeof label), 0);
  EXPECT_STREQ(label, "");  // a volume without a device has no label
  EXPECT_EQ(platform_get_volume_label(dir.path().c_str(), label, sizeof label), -1);
}

TEST(DriveInfo, TheVolumeListHoldsTheVolumeOfAFolder) {
  TempDir dir;
  char root[PLATFORM_PATH_MAX];
  ASSERT_EQ(platform_mount_root(dir.path().c_str(), root, sizeof root), 0);
  std::vector<platform_volume> volumes(256);
  int n = platform_list_volumes(volumes.data(), static_cast<int>(volumes.size()));
  ASSERT_GT(n, 0);
  bool listed = false;
  for (int i = 0; i < n; ++i) {
    const platform_volume &v = volumes[static_cast<size_t>(i)];
    EXPECT_EQ(v.mount_point[strlen(v.mount_point) - 1], '/') << v.mount_point;
    if (strcmp(v.mount_point, root) == 0) {
      listed = true;
      EXPECT_EQ(v.drive_type, platform_get_drive_type(root));
    }
  }
  EXPECT_TRUE(listed) << root;
  // With room for one entry the count returned must not pass one, however many volumes are
  // mounted.
  EXPECT_LE(platform_list_volumes(volumes.data(), 1), 1);
}
