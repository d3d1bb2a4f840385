#!/usr/bin/env python3
"""Helpers for the Ardour check, standard library only.

  wavtool.py signal DIR               writes the test signal as two mono float WAVs (L, R)
  wavtool.py add-region SESSION.ardour TRACK SRC_L SRC_R
                                      puts a stereo region of the two files on TRACK at 0 and
                                      sets the session range to its length
  wavtool.py complete FILE.wav      exits 0 when the render holds the whole session range
  wavtool.py compare DRY.wav WET.wav MAKEUP_DB LATENCY
                                      checks the rendered level change and the alignment
"""

import math
import os
import random
import re
import struct
import sys

RATE = 44100
SUPERCLOCK = 282240000          # Ardour 7's time unit per second
QUIET = (0.25, 2.25)            # seconds: band-limited noise at -36 dBFS RMS
LOUD = (2.75, 4.75)             # seconds: 1 kHz sine at -6 dBFS
LENGTH = 5.25


def write_float_wav(path, samples, rate=RATE):
    data = struct.pack("<%df" % len(samples), *samples)
    fmt = struct.pack("<HHIIHH", 3, 1, rate, rate * 4, 4, 32)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def read_wav(path):
    """Returns (rate, channels as lists of floats) for PCM 16/24/32 or float 32 WAV files."""
    with open(path, "rb") as f:
        raw = f.read()
    if raw[:4] != b"RIFF" or raw[8:12] != b"WAVE":
        raise SystemExit("%s: not a WAV file" % path)
    pos, fmt, data = 12, None, None
    while pos + 8 <= len(raw):
        cid, size = raw[pos:pos + 4], struct.unpack("<I", raw[pos + 4:pos + 8])[0]
        body = raw[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
            if fmt[0] == 0xFFFE:        # extensible: the sub-format's first two bytes
                fmt = (struct.unpack("<H", body[24:26])[0],) + fmt[1:]
        elif cid == b"data":
            data = body
        pos += 8 + size + (size & 1)
    tag, channels, rate, _, _, bits = fmt
    if tag == 3 and bits == 32:
        values = struct.unpack("<%df" % (len(data) // 4), data[:len(data) // 4 * 4])
    elif tag == 1 and bits == 16:
        values = [v / 32768.0 for v in struct.unpack("<%dh" % (len(data) // 2), data[:len(data) // 2 * 2])]
    elif tag == 1 and bits == 32:
        values = [v / 2147483648.0 for v in struct.unpack("<%di" % (len(data) // 4), data[:len(data) // 4 * 4])]
    elif tag == 1 and bits == 24:
        values = []
        for i in range(0, len(data) - 2, 3):
            v = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16)
            values.append((v - (1 << 24) if v & 0x800000 else v) / 8388608.0)
    else:
        raise SystemExit("%s: unsupported format %d/%d" % (path, tag, bits))
    return rate, [list(values[c::channels]) for c in range(channels)]


def band_noise(n, seed):
    """White noise through a 300 Hz high-pass and a 6 kHz low-pass (one-pole each), at unit RMS:
    broadband enough to show any offset, and clear of the model's low-frequency shaping."""
    rng = random.Random(seed)
    hp = math.exp(-2 * math.pi * 300 / RATE)
    lp = 1 - math.exp(-2 * math.pi * 6000 / RATE)
    x1 = y1 = z = 0.0
    out = []
    for _ in range(n):
        x = rng.uniform(-1.0, 1.0)
        y1 = hp * (y1 + x - x1)
        x1 = x
        z += lp * (y1 - z)
        out.append(z)
    level = math.sqrt(sum(v * v for v in out) / n)
    return [v / level for v in out]


def make_signal(directory):
    n = int(LENGTH * RATE)
    chans = [[0.0] * n, [0.0] * n]
    q0, q1 = int(QUIET[0] * RATE), int(QUIET[1] * RATE)
    quiet_gain = 10 ** (-36 / 20)
    for c, seed in ((0, 11), (1, 23)):
        noise = band_noise(q1 - q0, seed)
        for i in range(q0, q1):
            chans[c][i] = max(-0.2, min(0.2, noise[i - q0] * quiet_gain))
    l0, l1 = int(LOUD[0] * RATE), int(LOUD[1] * RATE)
    for i in range(l0, l1):
        v = 0.5 * math.sin(2 * math.pi * 1000 * (i - l0) / RATE)
        chans[0][i] = v
        chans[1][i] = v
    os.makedirs(directory, exist_ok=True)
    write_float_wav(os.path.join(directory, "signal-L.wav"), chans[0])
    write_float_wav(os.path.join(directory, "signal-R.wav"), chans[1])
    print(n)


def add_region(session_file, track, src_l, src_r):
    with open(session_file, encoding="utf-8") as f:
        xml = f.read()
    n = int(LENGTH * RATE)
    end = "a%d" % (n * SUPERCLOCK // RATE)
    length = end + "@a0"        # a duration is written with the position it starts from
    counter = int(re.search(r'id-counter="(\d+)"', xml).group(1))
    ids = list(range(counter + 1, counter + 6))
    xml = xml.replace('id-counter="%d"' % counter, 'id-counter="%d"' % (counter + 10), 1)
    common = ('muted="0" opaque="1" locked="0" video-locked="0" automatic="0" import="0" external="0" '
              'sync-marked="0" left-of-split="0" right-of-split="0" hidden="0" position-locked="0" '
              'valid-transients="0" start="a0" length="%s" position="a0" sync-position="a0" '
              'stretch="1" shift="1" layering-index="0" '
              'tags="" envelope-active="0" default-fade-in="0" default-fade-out="0" fade-in-active="1" '
              'fade-out-active="1" scale-amplitude="1" type="audio" first-edit="nothing" '
              'source-0="%d" source-1="%d" master-source-0="%d" master-source-1="%d" channels="2"'
              % (length, ids[0], ids[1], ids[0], ids[1]))
    sources = ('<Sources>\n'
               '    <Source name="%s" type="audio" flags="" id="%d" captured-for="" channel="0" origin="" gain="1"/>\n'
               '    <Source name="%s" type="audio" flags="" id="%d" captured-for="" channel="0" origin="" gain="1"/>\n'
               '  </Sources>' % (os.path.basename(src_l), ids[0], os.path.basename(src_r), ids[1]))
    regions = ('<Regions>\n    <Region name="signal" whole-file="1" %s id="%d"/>\n  </Regions>'
               % (common, ids[2]))
    locations = ('<Locations>\n    <Location id="%d" name="session" start="a0" end="%s" flags="IsSessionRange" '
                 'locked="0" timestamp="0" cd="0"/>\n  </Locations>' % (ids[4], end))
    xml = xml.replace("<Sources/>", sources, 1).replace("<Regions/>", regions, 1)
    xml = xml.replace("<Locations/>", locations, 1)
    pattern = re.compile(r'(<Playlist [^>]*name="%s"[^>]*?)/>' % re.escape(track))
    region = '<Region name="signal.1" whole-file="0" %s id="%d"/>' % (common, ids[3])
    xml, count = pattern.subn(lambda m: m.group(1) + ">\n      " + region + "\n    </Playlist>", xml, count=1)
    if count != 1:
        raise SystemExit("playlist of track %s not found" % track)
    with open(session_file, "w", encoding="utf-8") as f:
        f.write(xml)


def rms(x):
    return math.sqrt(sum(v * v for v in x) / max(1, len(x)))


def db(v):
    return 20 * math.log10(max(v, 1e-12))


def best_lag(x, y, start, length, max_lag):
    """The delay of y against x (y[i + lag] ~ x[i]) over x[start:start + length], searched over
    -max_lag ... max_lag, refined between samples by a parabola through the peak. Returns the
    delay and the normalised correlation at the best whole-sample lag."""
    a = x[start:start + length]
    ea = sum(v * v for v in a)

    def corr(lag):
        b = y[start + lag:start + lag + length]
        eb = sum(v * v for v in b)
        return sum(p * q for p, q in zip(a, b)) / math.sqrt(max(ea * eb, 1e-30))

    scores = {lag: corr(lag) for lag in range(-max_lag, max_lag + 1)}
    best = max(scores, key=scores.get)
    if -max_lag < best < max_lag:
        c0, c1, c2 = scores[best - 1], scores[best], scores[best + 1]
        denom = c0 - 2 * c1 + c2
        frac = 0.5 * (c0 - c2) / denom if denom != 0 else 0.0
    else:
        frac = 0.0
    return best + frac, scores[best]


def compare(dry_path, wet_path, makeup_db, latency):
    _, dry = read_wav(dry_path)
    _, wet = read_wav(wet_path)
    failures = []

    def seg(x, t0, t1, trim=0.25):
        return x[int((t0 + trim) * RATE):int((t1 - 0.05) * RATE)]

    for c in range(2):
        for v in wet[c]:
            if not math.isfinite(v):
                failures.append("channel %d: non-finite sample" % c)
                break
        quiet_gain = db(rms(seg(wet[c], *QUIET))) - db(rms(seg(dry[c], *QUIET)))
        loud_gain = db(rms(seg(wet[c], *LOUD))) - db(rms(seg(dry[c], *LOUD)))
        # A window in the middle of the noise burst: enough for a clear peak. Searched well past
        # the plug-in's reported latency, where an uncompensated render would line up.
        lag, corr = best_lag(dry[c], wet[c], int((QUIET[0] + 0.5) * RATE), 8192, max(100, 2 * latency))
        print("channel %d: quiet gain %+.2f dB, loud gain %+.2f dB, delay %.2f samples (correlation %.3f)"
              % (c, quiet_gain, loud_gain, lag, corr))
        # The model at rest is within a few tenths of a dB of unity gain.
        if abs(quiet_gain - makeup_db) > 1.0:
            failures.append("channel %d: quiet gain %+.2f dB, expected %+.1f dB" % (c, quiet_gain, makeup_db))
        if loud_gain > quiet_gain - 3.0:
            failures.append("channel %d: loud passage not limited (%+.2f dB against %+.2f dB)" % (c, loud_gain, quiet_gain))
        # The model's analogue low-pass stages delay the audio band by under a sample; anything
        # near the reported latency means the host did not compensate it.
        if not -0.5 <= lag <= 1.5 or corr < 0.8:
            failures.append("channel %d: wet render not aligned with the dry one (delay %.2f, correlation %.3f, "
                            "reported latency %d)" % (c, lag, corr, latency))
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "signal":
        make_signal(argv[2])
        return 0
    if len(argv) >= 2 and argv[1] == "add-region":
        add_region(*argv[2:6])
        return 0
    if len(argv) >= 2 and argv[1] == "complete":
        try:
            _, chans = read_wav(argv[2])
        except (OSError, struct.error, TypeError, SystemExit) as e:
            print("unreadable render: %s" % e)
            return 1
        want = int(LENGTH * RATE)
        ok = len(chans) == 2 and all(len(c) == want for c in chans)
        print("%s: %d channels of %s frames (want 2 of %d)" % (argv[2], len(chans), [len(c) for c in chans], want))
        return 0 if ok else 1
    if len(argv) >= 2 and argv[1] == "compare":
        return compare(argv[2], argv[3], float(argv[4]), int(argv[5]))
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
