#!/usr/bin/env python3
"""Renames DLLs of the Windows package to names of our own and rewrites every
import table in the package that names them.

    rename-imports.py FOLDER OLD=NEW...

Windows binds an import by name to a module already loaded in the process,
whatever folder it came from: a host (or Wine's own user32) that holds a
zlib1.dll or a sqlite3.dll of its own would hand it to our libraries. Under
names of our own they cannot meet. The new names are no longer than the old,
so each import table is rewritten in place; every .dll and .exe under FOLDER
is rewritten whole (temporary file, then rename) or not at all.
"""
import os
import struct
import sys


def sections_of(data, optional_header, optional_size, count):
    sections = []
    table = optional_header + optional_size
    for index in range(count):
        virtual_size, address, raw_size, raw_offset = struct.unpack_from("<IIII", data, table + 40 * index + 8)
        sections.append((address, max(virtual_size, raw_size), raw_offset))
    return sections


def file_offset(sections, rva):
    for address, size, raw_offset in sections:
        if address <= rva < address + size:
            return raw_offset + rva - address
    raise ValueError(f"address {rva:#x} lies in no section")


def rename_imports(path, renames):
    """Rewrites the import names of one image; returns the names it changed."""
    with open(path, "rb") as image:
        data = bytearray(image.read())
    header = struct.unpack_from("<I", data, 0x3C)[0]
    if data[header:header + 4] != b"PE\0\0":
        raise ValueError(f"{path}: not a PE image")
    count, = struct.unpack_from("<H", data, header + 6)
    optional_size, = struct.unpack_from("<H", data, header + 20)
    optional_header = header + 24
    magic, = struct.unpack_from("<H", data, optional_header)
    directories = optional_header + (96 if magic == 0x10B else 112)
    import_rva, _ = struct.unpack_from("<II", data, directories + 8)
    if import_rva == 0:
        return []
    sections = sections_of(data, optional_header, optional_size, count)
    descriptor = file_offset(sections, import_rva)
    changed = []
    while True:
        fields = struct.unpack_from("<IIIII", data, descriptor)
        if fields == (0, 0, 0, 0, 0):
            break
        start = file_offset(sections, fields[3])
        end = data.index(b"\0", start)
        name = data[start:end].decode("ascii")
        new = renames.get(name.lower())
        if new:
            data[start:end] = new.encode("ascii").ljust(end - start, b"\0")
            changed.append(name)
        descriptor += 20
    if changed:
        temporary = path + ".renaming"
        with open(temporary, "wb") as image:
            image.write(data)
        os.replace(temporary, path)
    return changed


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: rename-imports.py FOLDER OLD=NEW...")
    folder = sys.argv[1]
    pairs = [pair.split("=", 1) for pair in sys.argv[2:]]
    for old, new in pairs:
        if len(new) > len(old):
            sys.exit(f"rename-imports: {new} is longer than {old}")
    for old, new in pairs:
        os.replace(os.path.join(folder, old), os.path.join(folder, new))
    renames = {old.lower(): new for old, new in pairs}
    for directory, _, files in os.walk(folder):
        for file in files:
            if file.lower().endswith((".dll", ".exe")):
                rename_imports(os.path.join(directory, file), renames)


if __name__ == "__main__":
    main()
