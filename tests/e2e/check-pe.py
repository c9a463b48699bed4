#!/usr/bin/python3
"""Checks the built Windows program as Windows will load it: a 32-bit x86 GUI
executable that imports only the system's DLLs, carrying its layout, manifest,
version block and icon as real resources made from the project's files.
Usage: check-pe.py PROGRAM SOURCE_DIR VERSION"""
import pathlib
import struct
import sys

import pefile

program, source, version = sys.argv[1:4]
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from checks import Checks  # noqa: E402

check = Checks()


pe = pefile.PE(program)
check("machine", "i386", pefile.MACHINE_TYPE[pe.FILE_HEADER.Machine].replace("IMAGE_FILE_MACHINE_", "").lower())
check("PE32 (not PE32+)", 0x10B, pe.OPTIONAL_HEADER.Magic)
check("subsystem", "IMAGE_SUBSYSTEM_WINDOWS_GUI", pefile.SUBSYSTEM_TYPE[pe.OPTIONAL_HEADER.Subsystem])

# DLLs every Windows installation ships; nothing of the compiler's runtime.
system = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll", "advapi32.dll"}
imports = sorted(entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT)
check("imports only system DLLs", [], [dll for dll in imports if dll not in system])
print("imports:", " ".join(imports))


def resources(kind):
    """{name or id: bytes} of one resource type."""
    found = {}
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id != kind:
            continue
        for named in entry.directory.entries:
            key = str(named.name) if named.name is not None else named.id
            language = named.directory.entries[0]
            data = language.data.struct
            found[key] = pe.get_data(data.OffsetToData, data.Size)
    return found


def read(path):
    with open(path, "rb") as f:
        return f.read()


RT_ICON, RT_GROUP_ICON, RT_RCDATA, RT_VERSION, RT_MANIFEST = 3, 14, 10, 16, 24

check("RCDATA TFORM1 is the stored layout, byte for byte", read(f"{source}/ui/Unit1.form"),
      resources(RT_RCDATA).get("TFORM1"))

manifest = resources(RT_MANIFEST).get(1, b"")
check("manifest (type 24, id 1) is the project's", read(f"{source}/resources/rounding-probes.manifest"), manifest)
for needle in (b'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"', b'level="asInvoker"',
               b'uiAccess="false"', b'SMI/2005/WindowsSettings">true</dpiAware>'):
    check(f"manifest says {needle.decode()}", True, needle in manifest)

# Shipped stripped: no debug sections for the loader to copy.
debug = [s.Name.rstrip(b"\0").decode() for s in pe.sections if s.Name.startswith(b"/") or s.Name.startswith(b".debug")]
check("debug sections", [], debug)

check("version resource id 1", True, 1 in resources(RT_VERSION))
fixed = pe.VS_FIXEDFILEINFO[0]
numeric = f"{fixed.FileVersionMS >> 16}.{fixed.FileVersionMS & 0xFFFF}.{fixed.FileVersionLS >> 16}.{fixed.FileVersionLS & 0xFFFF}"
check("numeric FILEVERSION", version, numeric)
product = f"{fixed.ProductVersionMS >> 16}.{fixed.ProductVersionMS & 0xFFFF}.{fixed.ProductVersionLS >> 16}.{fixed.ProductVersionLS & 0xFFFF}"
check("numeric PRODUCTVERSION", version, product)
strings, translations = {}, []
for info in pe.FileInfo[0]:
    if info.Key == b"StringFileInfo":
        for table in info.StringTable:
            strings[table.LangID.decode()] = {k.decode(): v.decode() for k, v in table.entries.items()}
    elif info.Key == b"VarFileInfo":
        translations += [var.entry.get(b"Translation") for var in info.Var]
check("string table blocks", ["040904E4"], [k.upper() for k in strings])
table = next(iter(strings.values()), {})
check("FileVersion string", version, table.get("FileVersion"))
check("ProductVersion string", version, table.get("ProductVersion"))
check("translation US English, code page 1252", ["0x0409 0x04e4"], translations)

# The main icon group (the lowest id): the five images of the project's icon file.
groups = resources(RT_GROUP_ICON)
check("an icon group", True, len(groups) > 0)
group = groups[min(groups)] if groups else b"\0" * 6
count = struct.unpack_from("<H", group, 4)[0]
entries = [struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i) for i in range(count)]
check("icon sizes", [16, 24, 32, 48, 256], [e[0] or 256 for e in entries])
check("icon bits per pixel", [32] * 5, [e[5] for e in entries])
icons = resources(RT_ICON)
ico = read(f"{source}/resources/icon/rounding-probes.ico")
images = []
for i in range(struct.unpack_from("<H", ico, 4)[0]):
    size, offset = struct.unpack_from("<II", ico, 6 + 16 * i + 8)
    images.append(ico[offset:offset + size])
check("icon images are the icon file's", images, [icons.get(e[7]) for e in entries])
check("the 256-pixel image is a PNG", True, (icons.get(entries[-1][7]) or b"").startswith(b"\x89PNG") if entries else False)

check.finish("PE")
