"""Packs the built page: NAME.gz beside each of its files in the folder, for
a server to send as they are, and the whole page as one HTML file that
opens from disk, its scripts inline and the module in base64.

  python3 pack_page.py FOLDER ONE_FILE"""

import base64
import gzip
import os
import sys

PACKED = ("index.html", "page.js", "sound.js", "corvaxil.js", "corvaxil.wasm")


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def write(path, data):
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)


def script(source, attributes=""):
    # An inline script ends at the first "</script" and changes its parsing at "<!--".
    lowered = source.lower()
    if "</script" in lowered or "<!--" in lowered:
        sys.exit("pack_page.py: a script holds </script or <!--, which can't go inline")
    return f"<script{attributes}>{source}</script>"


def one_file(folder):
    page = read(folder, "index.html").decode()
    sources = {name: read(folder, name).decode() for name in ("sound.js", "page.js", "corvaxil.js")}
    module = base64.b64encode(read(folder, "corvaxil.wasm")).decode()
    lines = []
    for line in page.splitlines():
        if line.startswith('<link rel="preload"'):
            continue  # nothing to fetch
        if line == '<script src="sound.js"></script>':
            line = script(sources["sound.js"], ' id="corvaxil-sound"')
        elif line == '<script src="page.js"></script>':
            line = "\n".join((script(sources["corvaxil.js"], ' type="text/plain" id="corvaxil-program"'),
                              script(module, ' type="application/octet-stream" id="corvaxil-module"'),
                              script(sources["page.js"])))
        lines.append(line)
    if not all(f'id="{i}"' in "\n".join(lines) for i in ("corvaxil-sound", "corvaxil-program")):
        sys.exit("pack_page.py: index.html no longer loads sound.js and page.js as it did")
    return ("\n".join(lines) + "\n").encode()


def main():
    folder, single = sys.argv[1], sys.argv[2]
    for name in PACKED:
        write(os.path.join(folder, name + ".gz"), gzip.compress(read(folder, name), 9, mtime=0))
    write(single, one_file(folder))


if __name__ == "__main__":
    main()
