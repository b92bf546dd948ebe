#!/usr/bin/env python3
"""Writes the packing benchmark's inputs from this machine's own files:

  TEXT/TEXT.TXT   32 MiB of text (C headers, documentation, manual pages)
  DOS/            a DOS-era collection: about 24 MB in some 600 files of 5 to
                  300 KB, named 8.3: documents (55%), programs (40%) and
                  incompressible files (5%), as a BBS file area held them

The same machine gives the same files (fixed seed, sorted file lists).
Usage: make_inputs.py DIRECTORY"""
import glob, gzip, os, random, sys

root = sys.argv[1]
random.seed(3)

def contents(path):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    if path.endswith(".gz"):
        try:
            data = gzip.decompress(data)
        except Exception:
            return None
    return data

def is_text(data):
    return data is not None and b"\0" not in data[:4096]

texts = sorted(p for p in glob.glob("/usr/share/doc/**/*", recursive=True) + glob.glob("/usr/include/**/*.h", recursive=True)
               + glob.glob("/usr/share/man/man*/*.gz") if os.path.isfile(p))
programs = sorted(p for p in glob.glob("/usr/bin/*") + glob.glob("/usr/lib/x86_64-linux-gnu/*.so*")
                  if os.path.isfile(p) and not os.path.islink(p))

os.makedirs(os.path.join(root, "TEXT"), exist_ok=True)
with open(os.path.join(root, "TEXT", "TEXT.TXT"), "wb") as out:
    left = 32 * 1024 * 1024
    for path in texts:
        data = contents(path)
        if not is_text(data):
            continue
        out.write(data[:left])
        left -= min(left, len(data))
        if left == 0:
            break

dos = os.path.join(root, "DOS")
os.makedirs(dos, exist_ok=True)
budget = 24_000_000
shuffled_texts, shuffled_programs = texts[:], programs[:]
random.shuffle(shuffled_texts)
random.shuffle(shuffled_programs)
count = 0

def take(paths, limit, prefix, extension, wanted):
    global count
    made = 0
    for path in paths:
        if made >= limit:
            break
        data = contents(path)
        if data is None or len(data) < 5000 or not wanted(data):
            continue
        size = min(len(data), random.randint(5000, 300000))
        with open(os.path.join(dos, "%s%05d.%s" % (prefix, count, extension)), "wb") as f:
            f.write(data[:size])
        count += 1
        made += size
    return made

take(shuffled_texts, budget * 0.55, "T", "TXT", is_text)
take(shuffled_programs, budget * 0.40, "P", "EXE", lambda data: True)
made = 0
while made < budget * 0.05:
    size = random.randint(5000, 300000)
    with open(os.path.join(dos, "R%05d.ZIP" % count), "wb") as f:
        f.write(random.randbytes(size))
    count += 1
    made += size
