#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes an archive for the unpack's tests, apart from the library the program reads with.

make_archive.py FORMAT OUT ENTRY...

FORMAT: zip, tar, tar.gz, 7z, 7z-zip (a zip written by 7z), lha, zip-encrypted (by 7z).
ENTRY:  NAME/           a folder
        NAME=TEXT       a file holding TEXT
        NAME@PATH       a file holding the bytes of PATH
        NAME->TARGET    a symbolic link; NAME=>TARGET a hard link (tar only)
        NAME|fifo, NAME|chr  a FIFO or a character device (tar only)
        NAME~SIZE       a file of SIZE zeros (tar: its header alone); NAME~SIZE~SAID (zip, the
                        first entry): its headers say SAID
Every entry is dated 2001-02-03 04:05:06 UTC, the given file's time where one is given.
"""
import io
import os
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

STAMP = 981173106  # 2001-02-03 04:05:06 UTC


def parse(entry):
    for mark, kind in (("->", "symlink"), ("=>", "hardlink"), ("|", "special"), ("@", "path"),
                       ("~", "zeros"), ("=", "text")):
        if mark in entry:
            name, value = entry.split(mark, 1)
            return name, kind, value
    if entry.endswith("/"):
        return entry, "dir", None
    raise SystemExit("bad entry: " + entry)


def content(kind, value):
    if kind == "text":
        return value.encode()
    with open(value, "rb") as file:
        return file.read()


def write_tar(out, entries, mode):
    with tarfile.open(out, mode, format=tarfile.GNU_FORMAT) as tar:
        for name, kind, value in entries:
            info = tarfile.TarInfo(name)
            info.mtime = STAMP
            data = None
            if kind == "dir":
                info.type, info.mode = tarfile.DIRTYPE, 0o755
            elif kind == "symlink":
                info.type, info.linkname = tarfile.SYMTYPE, value
            elif kind == "hardlink":
                info.type, info.linkname = tarfile.LNKTYPE, value
            elif kind == "special":
                info.type = tarfile.FIFOTYPE if value == "fifo" else tarfile.CHRTYPE
            elif kind == "zeros":
                # A header alone, for a size no test writes out.
                info.size = int(value)
                tar.fileobj.write(info.tobuf(tar.format, tar.encoding, tar.errors))
                tar.fileobj.write(b"\0" * 4096)
                continue
            else:
                data = content(kind, value)
                info.size, info.mode = len(data), 0o644
            tar.addfile(info, io.BytesIO(data) if data is not None else None)


def patch_sizes(blob, said):
    blob = bytearray(blob)
    local = blob.find(b"PK\x03\x04")
    central = blob.find(b"PK\x01\x02")
    struct.pack_into("<I", blob, local + 22, said)
    struct.pack_into("<I", blob, central + 24, said)
    return bytes(blob)


def write_zip(out, entries):
    stamp = time.gmtime(STAMP)[:6]
    lying = None
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, kind, value in entries:
            info = zipfile.ZipInfo(name, stamp)
            info.create_system = 3  # Unix: the mode bits below are read
            if kind == "dir":
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b"")
            elif kind == "symlink":
                info.external_attr = 0o120777 << 16
                archive.writestr(info, value.encode())
            elif kind == "zeros":
                size, _, said = value.partition("~")
                info.external_attr = 0o100644 << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, b"\0" * int(size))
                lying = int(said) if said else None
            else:
                info.external_attr = 0o100644 << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, content(kind, value))
    if lying is not None:
        with open(out, "rb") as file:
            blob = file.read()
        with open(out, "wb") as file:
            file.write(patch_sizes(blob, lying))


def staged(entries):
    stage = tempfile.mkdtemp()
    for name, kind, value in entries:
        path = os.path.join(stage, name)
        if kind == "dir":
            os.makedirs(path, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as file:
                file.write(content(kind, value))
    for root, dirs, files in os.walk(stage):
        for name in dirs + files:
            os.utime(os.path.join(root, name), (STAMP, STAMP))
    return stage


def write_7z(out, entries, kind):
    stage = staged(entries)
    try:
        args = {"7z": ["-t7z"], "7z-zip": ["-tzip"], "zip-encrypted": ["-tzip", "-psecret"]}[kind]
        names = sorted({name.split("/")[0] for name, _, _ in entries})
        subprocess.run(["7z", "a", "-bd", "-y"] + args + [os.path.abspath(out)] + names,
                       cwd=stage, check=True, stdout=subprocess.DEVNULL)
    finally:
        shutil.rmtree(stage)


def crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def write_lha(out, entries):
    # Level 0 headers, stored (-lh0-): a folder is the path of its files, "\" between.
    tm = time.gmtime(STAMP)
    dos = ((tm.tm_year - 1980) << 25 | tm.tm_mon << 21 | tm.tm_mday << 16 | tm.tm_hour << 11
           | tm.tm_min << 5 | tm.tm_sec // 2)
    with open(out, "wb") as file:
        for name, kind, value in entries:
            if kind == "dir":
                continue
            data = content(kind, value)
            path = name.replace("/", "\\").encode()
            body = (b"-lh0-" + struct.pack("<IIIBB", len(data), len(data), dos, 0x20, 0)
                    + bytes([len(path)]) + path + struct.pack("<H", crc16(data)))
            file.write(bytes([len(body), sum(body) & 0xFF]) + body + data)
        file.write(b"\0")


def main():
    kind, out, raw = sys.argv[1], sys.argv[2], sys.argv[3:]
    entries = [parse(entry) for entry in raw]
    if kind in ("tar", "tar.gz"):
        write_tar(out, entries, "w" if kind == "tar" else "w:gz")
    elif kind == "zip":
        write_zip(out, entries)
    elif kind in ("7z", "7z-zip", "zip-encrypted"):
        write_7z(out, entries, kind)
    elif kind == "lha":
        write_lha(out, entries)
    else:
        raise SystemExit("bad format: " + kind)


main()
