#!/usr/bin/python3
"""A folder shown again at a mount point, comparing names without case the
way a FAT or exFAT stick mounted through FUSE does: every spelling of a name
reaches the one entry the folder holds, a new name keeps the spelling it was
made with, and each spelling gets an inode number of its own, as where the
numbering is left to the FUSE library. Used by the file-identity tests.

Usage: case_insensitive_fuse.py FOLDER MOUNT_POINT (runs until unmounted).
"""

import errno
import itertools
import os
import sys
import threading

from fusepy import FUSE, FuseOSError, Operations


class CaseInsensitivePassthrough(Operations):
    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.numbering = threading.Lock()
        self.numbers = {}
        self.next_number = itertools.count(2)

    # The stored entry every spelling of the path reaches; a last part that
    # no entry matches keeps the spelling asked for.
    def real(self, path):
        current = self.root
        for part in [p for p in path.split("/") if p]:
            candidate = os.path.join(current, part)
            if not os.path.lexists(candidate) and os.path.isdir(current):
                folded = part.casefold()
                for entry in os.listdir(current):
                    if entry.casefold() == folded:
                        candidate = os.path.join(current, entry)
                        break
            current = candidate
        return current

    def number(self, path):
        with self.numbering:
            if path not in self.numbers:
                self.numbers[path] = next(self.next_number)
            return self.numbers[path]

    def getattr(self, path, fh=None):
        try:
            st = os.lstat(self.real(path))
        except OSError as error:
            raise FuseOSError(error.errno)
        attributes = {key: getattr(st, key) for key in (
            "st_mode", "st_nlink", "st_uid", "st_gid", "st_size",
            "st_atime", "st_mtime", "st_ctime")}
        attributes["st_ino"] = 1 if path == "/" else self.number(path)
        return attributes

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self.real(path))

    def access(self, path, mode):
        if not os.access(self.real(path), mode):
            raise FuseOSError(errno.EACCES)

    def chmod(self, path, mode):
        os.chmod(self.real(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self.real(path), uid, gid)

    def utimens(self, path, times=None):
        os.utime(self.real(path), times)

    def mkdir(self, path, mode):
        os.mkdir(self.real(path), mode)

    def rmdir(self, path):
        os.rmdir(self.real(path))

    def unlink(self, path):
        os.unlink(self.real(path))

    def rename(self, old, new):
        os.rename(self.real(old), self.real(new))

    def link(self, target, source):
        os.link(self.real(source), self.real(target))

    def statfs(self, path):
        st = os.statvfs(self.real(path))
        return {key: getattr(st, key) for key in (
            "f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail",
            "f_ffree", "f_files", "f_flag", "f_frsize", "f_namemax")}

    def open(self, path, flags):
        return os.open(self.real(path), flags)

    def create(self, path, mode, fi=None):
        return os.open(self.real(path), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)

    def read(self, path, length, offset, fh):
        return os.pread(fh, length, offset)

    def write(self, path, data, offset, fh):
        return os.pwrite(fh, data, offset)

    def truncate(self, path, length, fh=None):
        if fh is None:
            os.truncate(self.real(path), length)
        else:
            os.ftruncate(fh, length)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        os.fsync(fh)

    def release(self, path, fh):
        os.close(fh)


if __name__ == "__main__":
    # No caching by the kernel: every lookup is the folder's own.
    FUSE(CaseInsensitivePassthrough(sys.argv[1]), sys.argv[2], foreground=True, use_ino=True,
         entry_timeout=0, attr_timeout=0, negative_timeout=0)
