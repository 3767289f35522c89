/*
 * Runs a table of errno values through ErrorNumberForErrno and compares each result with the
 * expected error number.
 */
#include "os/errno_map.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <cstring>

#include "support/error_of.h"

namespace pixtrace {
namespace {

struct ErrnoCase {
  int err;
  // Changes the result for ENOENT only, which therefore has a row for each state; the other rows
  // just pass true.
  bool folderExists;
  ErrorNumber number;
};

TEST(ErrorNumberForErrno, FollowsTheTable) {
  // The last three rows, EIO, EINVAL and 0, have no case of their own in the switch and so check
  // its default.
  const ErrnoCase cases[] = {
      {ENOENT, true, ErrorNumber::fileNotFound},
      {ENOENT, false, ErrorNumber::pathNotFound},
      {ENOTDIR, true, ErrorNumber::pathNotFound},
      {EACCES, true, ErrorNumber::pathFileAccessError},
      {EPERM, true, ErrorNumber::pathFileAccessError},
      {EISDIR, true, ErrorNumber::pathFileAccessError},
      {EROFS, true, ErrorNumber::diskWriteProtected},
      {ETXTBSY, true, ErrorNumber::diskWriteProtected},
      {EBUSY, true, ErrorNumber::diskWriteProtected},
      {EAGAIN, true, ErrorNumber::diskWriteProtected},
      {ENOSPC, true, ErrorNumber::diskFull},
      {EDQUOT, true, ErrorNumber::diskFull},
      {EFBIG, true, ErrorNumber::diskFull},
      {ENAMETOOLONG, true, ErrorNumber::badFileName},
      {ELOOP, true, ErrorNumber::badFileName},
      {EILSEQ, true, ErrorNumber::badFileName},
      {EMFILE, true, ErrorNumber::tooManyFiles},
      {ENFILE, true, ErrorNumber::tooManyFiles},
      {ENXIO, true, ErrorNumber::deviceUnavailable},
      {ENODEV, true, ErrorNumber::deviceUnavailable},
      {EIO, true, ErrorNumber::deviceIoError},
      {EINVAL, true, ErrorNumber::deviceIoError},
      {0, true, ErrorNumber::deviceIoError},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row, each with
  // its errno text and folder state.
  for (const ErrnoCase& c : cases)
    EXPECT_EQ(ErrorNumberForErrno(c.err, c.folderExists), c.number)
        << std::strerror(c.err) << " folder " << c.folderExists;
}

}  // namespace
}  // namespace pixtrace
