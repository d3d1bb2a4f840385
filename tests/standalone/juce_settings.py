#!/usr/bin/env python3
"""Reads and writes the standalone app's settings file (JUCE's PropertiesFile XML) and the
state block inside its "filterState" value, standard library only.

  juce_settings.py show FILE                 prints the state's program, editorScale and values
  juce_settings.py get FILE ID               prints one parameter's saved value
  juce_settings.py set FILE ID VALUE         rewrites filterState with that parameter changed
"""

import re
import struct
import sys
import xml.etree.ElementTree as ET

# JUCE's MemoryBlock::toBase64Encoding: "<size>." then 6-bit groups, least significant bit
# first, over its own alphabet.
ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
MAGIC = 0x21324356


def juce_b64_decode(text):
    size_text, _, chars = text.partition(".")
    size = int(size_text)
    out = bytearray(size)
    bit = 0
    for ch in chars:
        v = ALPHABET.index(ch)
        for k in range(6):
            if bit >= size * 8:
                break
            if v & (1 << k):
                out[bit // 8] |= 1 << (bit % 8)
            bit += 1
    return bytes(out)


def juce_b64_encode(data):
    nbits = len(data) * 8
    chars = []
    for start in range(0, nbits, 6):
        v = 0
        for k in range(6):
            b = start + k
            if b < nbits and data[b // 8] & (1 << (b % 8)):
                v |= 1 << k
        chars.append(ALPHABET[v])
    return "%d.%s" % (len(data), "".join(chars))


def state_xml(block):
    magic, length = struct.unpack("<Ii", block[:8])
    if magic != MAGIC or length <= 0:
        raise SystemExit("filterState is not a state block")
    return block[8:8 + length].decode("utf-8")


def state_block(xml_text):
    body = xml_text.encode("utf-8")
    return struct.pack("<Ii", MAGIC, len(body)) + body + b"\0"


def load(path):
    tree = ET.parse(path)
    for v in tree.getroot().iter("VALUE"):
        if v.get("name") == "filterState":
            return tree, v
    raise SystemExit("%s has no filterState" % path)


def main(argv):
    if len(argv) >= 3 and argv[1] in ("show", "get", "set"):
        tree, value = load(argv[2])
        text = state_xml(juce_b64_decode(value.get("val")))
        root = ET.fromstring(text.split("?>", 1)[1] if text.startswith("<?xml") else text)
        if root.tag != "ORVANE":
            raise SystemExit("root tag %s" % root.tag)
        params = {p.get("id"): p.get("value") for p in root.iter("PARAM")}
        if argv[1] == "show":
            print("program=%s editorScale=%s" % (root.get("program"), root.get("editorScale")))
            print(" ".join("%s=%s" % kv for kv in params.items()))
            return 0
        if argv[1] == "get":
            print(params[argv[3]])
            return 0
        # set: change one value in the XML text and write the block back
        pid, new = argv[3], argv[4]
        text, n = re.subn(r'(<PARAM id="%s" value=")[^"]*(")' % re.escape(pid), r"\g<1>%s\g<2>" % new, text)
        if n != 1:
            raise SystemExit("no PARAM %s in the state" % pid)
        value.set("val", juce_b64_encode(state_block(text)))
        tree.write(argv[2], encoding="UTF-8", xml_declaration=True)
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
