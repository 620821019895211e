#!/usr/bin/env python3
"""Checks that every user text of the window program has a Turkish translation.

Runs lupdate over the program's sources into a temporary .ts file, merges the catalogue
under i18n/ with lconvert (as the build merges it with lrelease) and fails, naming each text,
when a (context, source) pair of the sources is missing from the catalogue or left empty or
unfinished, or when a translation's placeholders (%1, %2, ..., %n) differ from its source's.
"""

import argparse
import collections
import glob
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SOURCE_EXTENSIONS = {".cpp", ".cc", ".cxx", ".h", ".hpp", ".qml", ".js", ".mjs", ".ui"}
PLACEHOLDER = re.compile(r"%L?(\d{1,2}|n)")


def source_files(root, excluded):
    """Every source file under root, less the excluded folders, hidden folders and build trees."""
    excluded = {os.path.normpath(os.path.join(root, e)) for e in excluded}
    found = []
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(
            d for d in subfolders
            if not d.startswith(".")
            and os.path.normpath(os.path.join(folder, d)) not in excluded
            and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt")))
        found.extend(os.path.join(folder, f) for f in sorted(files)
                     if os.path.splitext(f)[1] in SOURCE_EXTENSIONS)
    return found


def run(command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        sys.exit("check_translations: %s failed (%d):\n%s" % (command[0], result.returncode, result.stdout))


def messages(ts_path):
    """(context, source, disambiguation) -> (translation texts, unfinished, location) of a .ts file."""
    table = {}
    for context in ET.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name") or ""
        for message in context.iter("message"):
            source = message.findtext("source") or ""
            key = (name, source, message.findtext("comment") or "")
            translation = message.find("translation")
            texts, unfinished = [], True
            if translation is not None:
                forms = translation.findall("numerusform")
                texts = [f.text or "" for f in forms] if forms else [translation.text or ""]
                unfinished = translation.get("type") in ("unfinished", "vanished", "obsolete")
            location = message.find("location")
            where = None
            if location is not None and location.get("filename"):
                # lupdate writes the file name relative to the .ts file.
                where = (os.path.normpath(os.path.join(os.path.dirname(ts_path), location.get("filename"))),
                         location.get("line"))
            table[key] = (texts, unfinished, where)
    return table


def shown(key):
    context, source, comment = key
    text = source.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")
    extra = " (disambiguation \"%s\")" % comment if comment else ""
    return "context %s: \"%s\"%s" % (context, text, extra)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lupdate", required=True)
    parser.add_argument("--lconvert", required=True)
    parser.add_argument("--source-root", required=True)
    parser.add_argument("--catalogue", required=True, help="folder of the catalogue's .ts files")
    parser.add_argument("--exclude", action="append", default=[],
                        help="folder, relative to the source root, whose texts need no translation")
    args = parser.parse_args()
    root = os.path.abspath(args.source_root)

    catalogue_files = sorted(glob.glob(os.path.join(args.catalogue, "*.ts")))
    if not catalogue_files:
        sys.exit("check_translations: no .ts file in %s" % args.catalogue)
    files = source_files(root, args.exclude)

    with tempfile.TemporaryDirectory(prefix="korvex4_i18n_") as scratch:
        listing = os.path.join(scratch, "sources.lst")
        with open(listing, "w", encoding="utf-8") as out:
            out.write("\n".join(files) + "\n")
        scanned_ts = os.path.join(scratch, "scanned.ts")
        merged_ts = os.path.join(scratch, "merged.ts")
        run([args.lupdate, "-silent", "-no-obsolete", "-locations", "absolute", "-I", root,
             "@" + listing, "-ts", scanned_ts])
        run([args.lconvert, "-i", *catalogue_files, "-o", merged_ts])
        scanned = messages(scanned_ts)
        catalogue = messages(merged_ts)

    missing = []
    for key in sorted(scanned):
        if key not in catalogue:
            missing.append((key, "not in the catalogue"))
            continue
        texts, unfinished, _ = catalogue[key]
        if unfinished:
            missing.append((key, "unfinished, so lrelease leaves it out"))
        elif not texts or any(not t.strip() for t in texts):
            missing.append((key, "empty translation"))

    mismatched = []
    for key in sorted(catalogue):
        texts, unfinished, _ = catalogue[key]
        if unfinished:
            continue
        wanted = set(PLACEHOLDER.findall(key[1]))
        for text in texts:
            if text.strip() and set(PLACEHOLDER.findall(text)) != wanted:
                mismatched.append((key, text))

    for key, reason in missing:
        where = scanned[key][2]
        place = ""
        if where:
            place = " at %s:%s" % (os.path.relpath(where[0], root), where[1])
        print("MISSING TRANSLATION  %s  (%s%s)" % (shown(key), reason, place))
    for key, text in mismatched:
        wanted = sorted(set(PLACEHOLDER.findall(key[1])))
        got = sorted(set(PLACEHOLDER.findall(text)))
        print("PLACEHOLDERS DIFFER  %s\n    source has %s, translation \"%s\" has %s" % (
            shown(key), ", ".join("%" + p for p in wanted) or "none",
            text.replace("\n", "\\n"), ", ".join("%" + p for p in got) or "none"))

    print("check_translations: %d source files, %d texts, %d missing a translation, "
          "%d translations with wrong placeholders" % (len(files), len(scanned), len(missing), len(mismatched)))
    if missing:
        contexts = collections.Counter(key[0] for key, _ in missing)
        print("missing by context: " + ", ".join("%s %d" % c for c in sorted(contexts.items())))
        print("Add the Turkish text to the subsystem's file under i18n/.")
    return 1 if missing or mismatched else 0


if __name__ == "__main__":
    sys.exit(main())
