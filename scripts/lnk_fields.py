#!/usr/bin/env python3
"""Prints a Windows shortcut's (.lnk) target, working folder and arguments as
shell assignments, lnk_target='...', lnk_workdir='...' and lnk_arguments='...',
read from the file as
the Shell Link format lays it out: the header, the item list (skipped), the
link info with the target's local path, then the counted strings."""
import shlex
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS = 0x1, 0x2, 0x4, 0x8, 0x10, 0x20
IS_UNICODE = 0x80


def fields(data):
    if struct.unpack_from('<I', data, 0)[0] != 0x4C:
        raise ValueError('no shortcut')
    flags = struct.unpack_from('<I', data, 0x14)[0]
    at = 0x4C
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from('<H', data, at)[0]
    target = ''
    if flags & HAS_LINK_INFO:
        size, header, info_flags, _, base = struct.unpack_from('<IIIII', data, at)
        if info_flags & 1:
            if header >= 0x24:
                start = end = at + struct.unpack_from('<I', data, at + 0x1C)[0]
                while data[end:end + 2] != b'\0\0':
                    end += 2
                target = data[start:end].decode('utf-16-le')
            else:
                target = data[at + base:data.index(b'\0', at + base)].decode('mbcs' if sys.platform == 'win32' else 'cp1252')
        at += size
    strings = {}
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS):
        if flags & flag:
            count = struct.unpack_from('<H', data, at)[0]
            at += 2
            width = 2 if flags & IS_UNICODE else 1
            raw = data[at:at + count * width]
            strings[flag] = raw.decode('utf-16-le' if width == 2 else 'cp1252')
            at += count * width
    # Some writers count the string's closing nul; a folder may end in '\\'.
    return (target.rstrip('\0'), strings.get(HAS_WORKING_DIR, '').rstrip('\0').rstrip('\\'),
            strings.get(HAS_ARGUMENTS, '').rstrip('\0'))


target, workdir, arguments = fields(open(sys.argv[1], 'rb').read())
print(f'lnk_target={shlex.quote(target)}')
print(f'lnk_workdir={shlex.quote(workdir)}')
print(f'lnk_arguments={shlex.quote(arguments)}')
