#!/usr/bin/env python3
"""Writes the hand-made seed states into corpus/: a default state, program and scale edge
cases, unknown attributes and children, a lower-case root tag, broken wrappers, well-formed
blocks with comments, CDATA and processing instructions, and small members of each hostile
shape (deep nesting, many attributes, many references, many children, a cut-short block).
The large hostile blocks are made by the unit tests, not kept here."""

import os
import struct
import sys

IDS = ["inL", "inR", "thL", "thR", "tcL", "tcR", "metL", "metR", "agc", "zeroL", "zeroR",
       "balL", "balR", "vuzL", "vuzR", "bplus", "dcL", "dcR", "power", "link", "sc", "makeup"]
DEFAULTS = [10, 10, 5, 5, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0]


def xml(root="ORVANE", attrs='program="0" editorScale="0.699999988079071"', values=None, extra=""):
    values = dict(zip(IDS, DEFAULTS)) if values is None else values
    params = "".join('<PARAM id="%s" value="%s"/>' % (k, v) for k, v in values.items())
    return '<?xml version="1.0" encoding="UTF-8"?> <%s %s>%s%s</%s>' % (root, attrs, params, extra, root)


def wrap(text, length=None, magic=0x21324356):
    body = text.encode("utf-8")
    n = len(body) if length is None else length
    return struct.pack("<Ii", magic, n) + body + b"\0"


def seeds():
    d = dict(zip(IDS, DEFAULTS))
    yield "default", wrap(xml())
    yield "lower_case_root", wrap(xml(root="orvane"))
    yield "other_root", wrap(xml(root="SOMETHING"))
    yield "program_200", wrap(xml(attrs='program="200" editorScale="1"'))
    yield "program_negative", wrap(xml(attrs='program="-3" editorScale="1"'))
    yield "program_text", wrap(xml(attrs='program="abc" editorScale="1"'))
    yield "scale_5", wrap(xml(attrs='program="3" editorScale="5"'))
    yield "scale_small", wrap(xml(attrs='program="3" editorScale="0.1"'))
    yield "scale_nan", wrap(xml(attrs='program="3" editorScale="nan"'))
    yield "scale_inf", wrap(xml(attrs='program="3" editorScale="1e999"'))
    yield "no_attributes", wrap(xml(attrs=""))
    yield "unknown_attribute_and_child", wrap(xml(attrs='version="7" program="12" editorScale="1.3"',
                                                  extra='<EXTRA note="kept"/>'))
    no_makeup = dict(d)
    del no_makeup["makeup"]
    yield "missing_makeup", wrap(xml(values=no_makeup))
    wild = dict(d, inL=99, thL=-5, tcL=17, agc=3, makeup=1000, bplus="1e300", balL="-inf", dcL="nan", power="0.5")
    yield "out_of_range_values", wrap(xml(values=wild))
    text = dict(d, inR="loud", thR="", makeup="3.14159")
    yield "text_values", wrap(xml(values=text))
    dup = xml(extra='<PARAM id="thL" value="9"/><PARAM id="thL"/>')
    yield "duplicate_and_empty_children", wrap(dup)
    yield "length_too_long", wrap(xml(), length=1 << 30)
    yield "length_short", wrap(xml(), length=40)
    yield "length_zero", wrap(xml(), length=0)
    yield "length_negative", wrap(xml(), length=-5)
    yield "wrong_magic", wrap(xml(), magic=0x12345678)
    yield "eight_bytes", struct.pack("<Ii", 0x21324356, 4)
    yield "not_xml", wrap("this is not xml <<<")
    yield "empty", b""

    # Well-formed blocks that load.
    yield "comment_with_markup", wrap(xml(extra='<!-- a & b <? c -->'))
    yield "cdata_with_ampersand", wrap(xml(extra='<![CDATA[ a & b < c ]]>'))
    yield "instruction_after_declaration", wrap(xml().replace("?> <", "?><?orv note?> <", 1))
    yield "references_in_value", wrap(xml(extra='<EXTRA note="&#9;&#x41;&amp;&lt;&gt;&quot;&apos;"/>'))

    # Hostile shapes, small: nesting past and at the depth limit, attributes past the limit,
    # many references, many unknown children, a block cut short after "</".
    def nested(depth):
        return "<N>" * depth + "</N>" * depth
    yield "nesting_33", wrap(xml(extra=nested(32)))
    yield "nesting_32", wrap(xml(extra=nested(31)))
    yield "attributes_257", wrap(xml(attrs='program="1" editorScale="1" '
                                     + " ".join('a%d="%d"' % (i, i) for i in range(255))))
    yield "references_1000", wrap(xml(extra='<EXTRA v="%s"/>' % ("&#65;" * 1000)))
    yield "children_1000", wrap(xml(extra="<u/>" * 1000))
    full = xml(attrs='program="9" editorScale="1"')
    cut = full.index("</", full.index("thL"))
    yield "cut_after_end_tag_open", wrap(full[:cut + 2])
    yield "mismatched_end_tag", wrap(full.replace("</ORVANE>", "</OTHER>"))
    yield "duplicate_attribute", wrap(xml(attrs='program="1" program="2" editorScale="1"'))


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(out, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(out, "seed_" + name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
