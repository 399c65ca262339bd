#!/usr/bin/env python3
"""A read-only view of a folder, as a pressed disc shows it, in which reads of
one chosen file fail with EIO after a number of bytes, as on a scratch.

    scratched_disc.py FOLDER MOUNTPOINT CONTROL

CONTROL names a file read at every open: "RELATIVE/PATH BYTES" scratches that
file after BYTES bytes; a missing or empty file is a clean disc. Runs in the
foreground until unmounted.
"""
import errno
import os
import stat
import sys

try:
    from fusepy import FUSE, FuseOSError, Operations  # Debian's python3-fusepy
except ImportError:
    from fuse import FUSE, FuseOSError, Operations


class ScratchedDisc(Operations):
    def __init__(self, folder, control):
        self.folder = folder
        self.control = control
        self.scratched = {}  # file handle -> readable bytes

    def _real(self, path):
        return os.path.join(self.folder, path.lstrip("/"))

    def _scratch(self):
        try:
            with open(self.control) as f:
                words = f.read().split()
        except FileNotFoundError:
            return None, 0
        if len(words) != 2:
            return None, 0
        return "/" + words[0].strip("/"), int(words[1])

    def getattr(self, path, fh=None):
        st = os.lstat(self._real(path))
        # Nothing on a pressed disc can be written.
        mode = st.st_mode & ~(stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH)
        return {
            "st_mode": mode,
            "st_nlink": st.st_nlink,
            "st_size": st.st_size,
            "st_uid": os.getuid(),
            "st_gid": os.getgid(),
            "st_atime": st.st_atime,
            "st_mtime": st.st_mtime,
            "st_ctime": st.st_ctime,
        }

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._real(path))

    def statfs(self, path):
        return {"f_bsize": 2048, "f_frsize": 2048, "f_blocks": 1, "f_bfree": 0, "f_bavail": 0, "f_namemax": 255}

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        fh = os.open(self._real(path), os.O_RDONLY)
        scratched, limit = self._scratch()
        if scratched is not None and scratched.lower() == path.lower():
            self.scratched[fh] = limit
        return fh

    def read(self, path, size, offset, fh):
        limit = self.scratched.get(fh)
        if limit is not None:
            if offset >= limit:
                raise FuseOSError(errno.EIO)
            size = min(size, limit - offset)
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        self.scratched.pop(fh, None)
        os.close(fh)
        return 0


if __name__ == "__main__":
    folder, mountpoint, control = sys.argv[1:4]
    # direct_io: every read reaches us, none is served from the page cache.
    FUSE(ScratchedDisc(folder, control), mountpoint, foreground=True, ro=True, direct_io=True, nothreads=True)
