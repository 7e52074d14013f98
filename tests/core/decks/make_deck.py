#!/usr/bin/env python3
"""Builds small flash-card decks for the deck tests, as the other program writes them.

make_deck.py LAYOUT KIND OUT
  LAYOUT  anki2 | anki21 | anki21b   (classic SQLite, classic SQLite with the newer name,
                                      zstd-compressed SQLite with a protobuf media map)
  KIND    good | traversal | absolute | bomb | notsqlite | damaged | bigmedia
"""
import io, json, math, os, shutil, sqlite3, struct, subprocess, sys, tempfile, wave, zipfile

BASIC, VOCAB, CLOZE = 1001, 1002, 1003
TYPES = {
    BASIC: ("Basic", ["Front", "Back"]),
    VOCAB: ("Vocabulary", ["Word", "IPA", "Meaning", "Example", "Audio"]),
    CLOZE: ("Cloze", ["Text", "Back Extra"]),
}
NOTES = [
    (BASIC, ["<b>quokka</b>", "n. 短尾矮袋鼠<br>&lt;animal&gt; &amp; more&nbsp;x[sound:quokka.wav]"]),
    (VOCAB, ["wombat", "/ˈwɒmbæt/", "<div>n. 袋熊</div><div>a burrowing animal</div>", "I like wombats.", "[sound:wombat.mp3]"]),
    (CLOZE, ["{{c1::cherry::fruit}} tree", "樱桃树"]),
    (BASIC, ["Quokka", "duplicate"]),
    (BASIC, ["&nbsp;<br>", "a note without a word"]),
]


def sine_wave(seconds=0.3, rate=16000):
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(i * 0.2))) for i in range(int(seconds * rate))))
    return out.getvalue()


def mp3_or_wave():
    """An MP3 made by ffmpeg when it is there (the converting path), else a wave."""
    if shutil.which("ffmpeg"):
        with tempfile.TemporaryDirectory() as folder:
            target = os.path.join(folder, "x.mp3")
            subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.5",
                            "-ac", "1", target], check=True)
            return open(target, "rb").read()
    return sine_wave(0.5)  # as long as the MP3, and unlike the other sound, so swapped sounds show


def zstd(data):
    return subprocess.run(["zstd", "-q", "-c"], input=data, stdout=subprocess.PIPE, check=True).stdout


def varint(n):
    out = bytearray()
    while n >= 0x80:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    out.append(n)
    return bytes(out)


def field(number, payload):
    return varint(number << 3 | 2) + varint(len(payload)) + payload


def collection(layout):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "c.db")
        db = sqlite3.connect(path)
        db.execute("create table col (id integer primary key, crt int, mod int, scm int, ver int, dty int, usn int, "
                   "ls int, conf text, models text, decks text, dconf text, tags text)")
        db.execute("create table notes (id integer primary key, guid text, mid int, mod int, usn int, tags text, "
                   "flds text, sfld text, csum int, flags int, data text)")
        db.execute("create table cards (id integer primary key, nid int, did int, ord int, mod int, usn int, type int, "
                   "queue int, due int, ivl int, factor int, reps int, lapses int, left int, odue int, odid int, "
                   "flags int, data text)")
        models = {}
        if layout == "anki21b":
            db.execute("create table notetypes (id integer primary key, name text, mtime_secs int, usn int, config blob)")
            db.execute("create table fields (ntid int, ord int, name text, config blob, primary key (ntid, ord))")
            for mid, (name, fields) in TYPES.items():
                db.execute("insert into notetypes values (?, ?, 0, 0, x'')", (mid, name))
                # Stored out of order: the reader must order by ord.
                for ord_, fname in reversed(list(enumerate(fields))):
                    db.execute("insert into fields values (?, ?, ?, x'')", (mid, ord_, fname))
        else:
            for mid, (name, fields) in TYPES.items():
                models[str(mid)] = {"id": mid, "name": name, "type": 1 if mid == CLOZE else 0,
                                    "flds": [{"name": f, "ord": i} for i, f in enumerate(fields)]}
        db.execute("insert into col values (1, 0, 0, 0, 11, 0, 0, 0, '{}', ?, '{}', '{}', '{}')",
                   (json.dumps(models) if models else "",))
        for i, (mid, fields) in enumerate(NOTES):
            db.execute("insert into notes values (?, ?, ?, 0, 0, '', ?, ?, 0, 0, '')",
                       (1000 + i, "g%d" % i, mid, "\x1f".join(fields), fields[0]))
        db.commit()
        db.close()
        return open(path, "rb").read()


def build(layout, kind, out):
    names = ["quokka.wav", "wombat.mp3"]
    media = [sine_wave(), mp3_or_wave()]
    db = collection(layout)
    if kind == "notsqlite":
        db = b"this is no database at all " * 10
    elif kind == "damaged":
        db = db[:100] + bytes(b ^ 0x5A for b in db[100:2000]) + db[2000:]
    if kind == "traversal":
        names[0] = "../../evil.wav"
    elif kind == "absolute":
        names[0] = "/tmp/evil.wav"
    elif kind == "bigmedia":
        media[0] = os.urandom(64 * 1024)
    elif kind == "bomb":
        media[0] = bytes(8 * 1024 * 1024)  # 8 MB of zeros pack to a few kB
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        if layout == "anki21b":
            z.writestr("collection.anki2", collection("anki2"))  # the stub older versions read
            z.writestr("collection.anki21b", zstd(db))
            z.writestr("media", zstd(b"".join(field(1, field(1, n.encode()) + varint(2 << 3) + varint(len(m)))
                                              for n, m in zip(names, media))))
            z.writestr("meta", bytes([0x08, 0x03]))  # version 3: media files compressed
            for i, m in enumerate(media):
                z.writestr(str(i), zstd(m))
        else:
            z.writestr("collection.anki21" if layout == "anki21" else "collection.anki2", db)
            z.writestr("media", json.dumps({str(i): n for i, n in enumerate(names)}))
            for i, m in enumerate(media):
                z.writestr(str(i), m)


if __name__ == "__main__":
    build(sys.argv[1], sys.argv[2], sys.argv[3])
