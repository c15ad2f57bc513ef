#!/usr/bin/env python3
# Takes an open-file-description lock on a file for the model tests' cross-process
# cases: prints "locked" or "refused", then with "hold" waits for a line on stdin.
import fcntl, os, struct, sys

path, mode, action = sys.argv[1], sys.argv[2], sys.argv[3]
F_OFD_SETLK = 37
fd = os.open(path, os.O_RDONLY if mode == "r" else os.O_RDWR)
ltype = fcntl.F_RDLCK if mode == "r" else fcntl.F_WRLCK
# struct flock: short l_type, short l_whence, off_t l_start, off_t l_len, pid_t l_pid
lock = struct.pack("hhqqi4x", ltype, 0, 0, 0, 0)
try:
    fcntl.fcntl(fd, F_OFD_SETLK, lock)
    print("locked", flush=True)
except OSError:
    print("refused", flush=True)
if action == "hold":
    sys.stdin.readline()
