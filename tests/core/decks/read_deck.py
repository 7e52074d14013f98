#!/usr/bin/env python3
"""Prints what an .apkg holds, as Python's zipfile and sqlite3 read it: one JSON document with
the entries, the schema version, the deck names, the notes' fields and the media map with each
media file's first bytes and its size."""
import json, os, sqlite3, sys, tempfile, zipfile

with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    names = z.namelist()
    media = json.loads(z.read("media"))
    heads = {name: z.read(number)[:4].decode("latin-1") for number, name in media.items()}
    sizes = {name: len(z.read(number)) for number, name in media.items()}
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "c.anki2")
        with open(path, "wb") as f:
            f.write(z.read("collection.anki2"))
        db = sqlite3.connect(path)
        ver, decks, models = db.execute("select ver, decks, models from col").fetchone()
        notes = [r[0].split("\x1f") for r in db.execute("select flds from notes order by id")]
        cards = db.execute("select count(*) from cards").fetchone()[0]
        tables = sorted(r[0] for r in db.execute("select name from sqlite_master where type = 'table'"))
        integrity = db.execute("pragma integrity_check").fetchone()[0]
print(json.dumps({"bad": bad, "entries": names, "ver": ver, "tables": tables, "integrity": integrity,
                  "decks": sorted(d["name"] for d in json.loads(decks).values()),
                  "fields": [f["name"] for m in json.loads(models).values() for f in m["flds"]],
                  "notes": notes, "cards": cards, "media": media, "heads": heads,
                  "sizes": sizes}, ensure_ascii=False))
