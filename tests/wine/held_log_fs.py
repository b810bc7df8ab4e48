#!/usr/bin/python3
# A FUSE file system that passes everything through to a backing folder and,
# once armed, kills the installer at one chosen step of an install log's
# rewrite: the step is held, the installer's process killed with SIGKILL
# while the step waits, and only then is the step let through, done in part,
# done or dropped. The process runs no instruction after the kill, so what is
# on the disk is what a kill at that very moment leaves.
#   held_log_fs.py BACKING MOUNT CONTROL
# CONTROL is a folder: a test arms the file system by writing one rule into
# CONTROL/arm (one shot); at the kill the rule and the process's command line
# go into CONTROL/killed. Rules:
#   write         the first write to instlog.txt or instlog.new: half of it
#                 is written
#   rename-new    the rename of instlog.new onto the log: dropped
#   rename-aside  the rename of the log to instlog.old: done
#   delete N      the Nth deletion of a file or folder anywhere on the drive
#                 (counted from the arming): done, after the kill
import errno
import os
import signal
import sys
import threading

from fusepy import FUSE, FuseOSError, Operations, fuse_get_context

LOG_NAMES = ("instlog.txt", "instlog.new")


class HeldLogFs(Operations):
    def __init__(self, backing, control):
        self.backing = backing
        self.control = control
        self.arming = threading.Lock()

    def _path(self, path):
        return os.path.join(self.backing, path.lstrip("/"))

    def _armed(self, rule):
        arm = os.path.join(self.control, "arm")
        with self.arming:
            try:
                with open(arm) as f:
                    if f.read().strip() != rule:
                        return False
                os.unlink(arm)
                return True
            except OSError:
                return False

    def _counted_down(self, rule):
        # "delete N" counts down in the arm file; true at the Nth.
        arm = os.path.join(self.control, "arm")
        with self.arming:
            try:
                with open(arm) as f:
                    words = f.read().split()
                if len(words) != 2 or words[0] != rule:
                    return False
                left = int(words[1])
                if left <= 1:
                    os.unlink(arm)
                    return True
                with open(arm, "w") as f:
                    f.write("%s %d" % (rule, left - 1))
                return False
            except (OSError, ValueError):
                return False

    @staticmethod
    def _prefix_of(pid):
        try:
            with open("/proc/%d/environ" % pid, "rb") as f:
                for entry in f.read().split(b"\0"):
                    if entry.startswith(b"WINEPREFIX="):
                        return entry
        except OSError:
            pass
        return None

    def _kill_installer_of(self, rule, pid):
        # Wine deletes a file when its handle closes, in the Wine server: the
        # installer killed is then the one of that server's prefix, never a
        # process of any other prefix.
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                caller = f.read()
        except OSError:
            caller = b""
        if b"wineserver" not in caller:
            return self._kill(rule, pid)
        prefix = self._prefix_of(pid)
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or prefix is None:
                continue
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    cmdline = f.read().lower()
            except OSError:
                continue
            if b"installer.exe" in cmdline and self._prefix_of(int(entry)) == prefix:
                return self._kill(rule, int(entry))
        with open(os.path.join(self.control, "killed"), "w") as f:
            f.write("%s not killed: no installer of the server's prefix\n" % rule)

    def _kill(self, rule, pid):
        # The thread that asked stands for its process; only the installer is killed.
        try:
            with open("/proc/%d/status" % pid) as f:
                tgid = int(next(l for l in f if l.startswith("Tgid:")).split()[1])
            with open("/proc/%d/cmdline" % tgid, "rb") as f:
                cmdline = f.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()
        except (OSError, StopIteration, ValueError):
            tgid, cmdline = 0, "<gone>"
        killed = "installer.exe" in cmdline.lower()
        if killed:
            os.kill(tgid, signal.SIGKILL)
        with open(os.path.join(self.control, "killed"), "w") as f:
            f.write("%s %s: %s\n" % (rule, "killed" if killed else "not killed", cmdline))

    # Passed through.
    def getattr(self, path, fh=None):
        st = os.lstat(self._path(path))
        return {k: getattr(st, k) for k in ("st_mode", "st_nlink", "st_size", "st_uid", "st_gid",
                                             "st_atime", "st_mtime", "st_ctime")}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._path(path))

    def statfs(self, path):
        st = os.statvfs(self._path(path))
        return {k: getattr(st, k) for k in ("f_bsize", "f_frsize", "f_blocks", "f_bfree", "f_bavail",
                                             "f_files", "f_ffree", "f_favail", "f_flag", "f_namemax")}

    def access(self, path, mode):
        if not os.access(self._path(path), mode):
            raise FuseOSError(errno.EACCES)

    def chmod(self, path, mode):
        os.chmod(self._path(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self._path(path), uid, gid)

    def utimens(self, path, times=None):
        os.utime(self._path(path), times)

    def mkdir(self, path, mode):
        os.mkdir(self._path(path), mode)

    def rmdir(self, path):
        if self._counted_down("delete"):
            self._kill_installer_of("delete", fuse_get_context()[2])
        os.rmdir(self._path(path))

    def unlink(self, path):
        if self._counted_down("delete"):
            self._kill_installer_of("delete", fuse_get_context()[2])
        os.unlink(self._path(path))

    def symlink(self, target, source):
        os.symlink(source, self._path(target))

    def readlink(self, path):
        return os.readlink(self._path(path))

    def open(self, path, flags):
        return os.open(self._path(path), flags)

    def create(self, path, mode, fi=None):
        return os.open(self._path(path), os.O_RDWR | os.O_CREAT, mode)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def truncate(self, path, length, fh=None):
        if fh is None:
            os.truncate(self._path(path), length)
        else:
            os.ftruncate(fh, length)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        os.fsync(fh)

    def release(self, path, fh):
        os.close(fh)

    # Where the rules hold.
    def write(self, path, data, offset, fh):
        if os.path.basename(path).lower() in LOG_NAMES:
            pid = fuse_get_context()[2]
            if self._armed("write"):
                self._kill("write", pid)
                return os.pwrite(fh, data[: len(data) // 2], offset)
        return os.pwrite(fh, data, offset)

    def rename(self, old, new):
        name = os.path.basename(old).lower()
        # Wine renames in its server: the installer killed is that
        # server's prefix's, not whoever wrote a log last (the test itself
        # writes one to cut it).
        if name == "instlog.new" and self._armed("rename-new"):
            self._kill_installer_of("rename-new", fuse_get_context()[2])
            raise FuseOSError(errno.EIO)
        if name == "instlog.txt" and os.path.basename(new).lower() == "instlog.old" and self._armed("rename-aside"):
            self._kill_installer_of("rename-aside", fuse_get_context()[2])
        os.rename(self._path(old), self._path(new))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: held_log_fs.py BACKING MOUNT CONTROL")
    backing, mount, control = sys.argv[1:]
    FUSE(HeldLogFs(os.path.abspath(backing), os.path.abspath(control)), mount, foreground=True, nothreads=False)
