// A link planted at the output path in a shared folder (as /tmp is: sticky,
// anyone may write) by another user: the conversion refuses it as the
// kernel's fs.protected_symlinks would, and the file it points at stays.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "process.h"
#include "support/bmp_writer.h"

namespace pixtrace::testing {
namespace {

TEST(OutputLink, AnotherUsersLinkInASharedFolderIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  TempFolder folder;
  folder.Write("logo.bmp", MakeBitmap({8, 4, 1, [](int c, int r) { return (c + r) % 2; }}));
  mkdir((folder / "victim").c_str(), 0755);
  folder.Write("victim/precious.txt", "precious");
  mkdir((folder / "shared").c_str(), 0755);
  ASSERT_EQ(chmod((folder / "shared").c_str(), 01777), 0);
  const std::string link = folder / "shared/logo.scr";
  ASSERT_EQ(symlink((folder / "victim/precious.txt").c_str(), link.c_str()), 0);
  ASSERT_EQ(lchown(link.c_str(), 12345, 12345), 0);

  RunResult planted = RunCommand(folder, {"-o", "shared/logo.scr", "logo.bmp"});
  EXPECT_EQ(planted.exitStatus, 1);
  EXPECT_EQ(planted.out, "");
  EXPECT_EQ(planted.err, "pixtrace: shared/logo.scr: cannot create: Permission denied\n");
  EXPECT_EQ(folder.Read("victim/precious.txt"), "precious");
  struct stat info {};
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));

  // The user's own link there is followed, as in any folder of theirs.
  ASSERT_EQ(lchown(link.c_str(), 0, 0), 0);
  RunResult own = RunCommand(folder, {"-q", "-o", "shared/logo.scr", "logo.bmp"});
  EXPECT_EQ(own.exitStatus, 0) << own.err;
  EXPECT_NE(folder.Read("victim/precious.txt").find("RECT"), std::string::npos);
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

}  // namespace
}  // namespace pixtrace::testing
