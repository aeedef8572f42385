#!/usr/bin/env python3
"""Writes SITE_DIR/sw.js for the files in SITE_DIR: each file's SHA-256 and, as the build's
name, a hash of all of them.

    web/worker.py SITE_DIR
"""
import hashlib
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    site = sys.argv[1]
    files = {}
    for folder, dirs, names in os.walk(site):
        dirs.sort()
        for n in sorted(names):
            path = os.path.join(folder, n)
            rel = os.path.relpath(path, site).replace(os.sep, "/")
            # The compressed copies are how a server sends a file, not files of their own.
            if rel == "sw.js" or rel.endswith(".gz"):
                continue
            with open(path, "rb") as f:
                files[rel] = hashlib.sha256(f.read()).hexdigest()
    build = hashlib.sha256(json.dumps(files, sort_keys=True).encode()).hexdigest()[:16]
    with open(os.path.join(HERE, "sw.js"), encoding="utf-8") as f:
        text = f.read()
    text = text.replace("@BUILD@", build).replace("@FILES@", json.dumps(files, indent=1, sort_keys=True))
    tmp = os.path.join(site, "sw.js.tmp")
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, os.path.join(site, "sw.js"))
    print(build)


if __name__ == "__main__":
    main()
