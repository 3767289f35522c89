/*
 * Maps errno values to the program's error numbers with one switch, and keeps the raw value per
 * thread, since several errno values share a number and the result alone cannot tell them apart.
 */
#include "os/errno_map.h"

#include <errno.h>

namespace pixtrace {

namespace {

thread_local int lastMappedErrno = 0;

}  // namespace

int LastMappedErrno() { return lastMappedErrno; }

ErrorNumber ErrorNumberForErrno(int err, bool folderExists) {
  // Stored before the switch, so values that fall to the default are kept too.
  lastMappedErrno = err;
  switch (err) {
    case ENOENT: return folderExists ? ErrorNumber::fileNotFound : ErrorNumber::pathNotFound;
    case ENOTDIR: return ErrorNumber::pathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return ErrorNumber::pathFileAccessError;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:  // a lock held elsewhere
#if EWOULDBLOCK != EAGAIN
    // Where both names have one value, this label would be a duplicate case and fail to compile.
    case EWOULDBLOCK:
#endif
    case EDEADLK: return ErrorNumber::diskWriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ErrorNumber::diskFull;
    case ENAMETOOLONG:
    case ELOOP:
    case EILSEQ: return ErrorNumber::badFileName;
    case EMFILE:
    case ENFILE: return ErrorNumber::tooManyFiles;
    case ENXIO:
    case ENODEV: return ErrorNumber::deviceUnavailable;
    default: return ErrorNumber::deviceIoError;
  }
}

}  // namespace pixtrace
