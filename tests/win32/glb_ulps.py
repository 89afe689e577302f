"""Two .glb files agree: the same JSON, the same integer data, floats within one unit in the
last place of each other."""
import json
import struct
import sys


def chunks(path):
    data = open(path, "rb").read()
    magic, _, length = struct.unpack_from("<III", data, 0)
    assert magic == 0x46546C67 and length == len(data), path
    at, found = 12, {}
    while at < len(data):
        size, kind = struct.unpack_from("<II", data, at)
        found[kind] = data[at + 8 : at + 8 + size]
        at += 8 + size
    return json.loads(found[0x4E4F534A]), found.get(0x004E4942, b"")


def float_views(doc):
    views = set()
    for accessor in doc.get("accessors", []):
        if accessor.get("componentType") == 5126:
            views.add(accessor["bufferView"])
    return views


def main(a_path, b_path):
    a_doc, a_bin = chunks(a_path)
    b_doc, b_bin = chunks(b_path)
    if a_doc != b_doc or len(a_bin) != len(b_bin):
        print(f"FAIL {b_path}: the JSON or the buffer size differs")
        return 1
    floats = float_views(a_doc)
    worst = 0
    for index, view in enumerate(a_doc.get("bufferViews", [])):
        start = view.get("byteOffset", 0)
        end = start + view["byteLength"]
        if index not in floats:
            if a_bin[start:end] != b_bin[start:end]:
                print(f"FAIL {b_path}: integer data of buffer view {index} differs")
                return 1
            continue
        count = (end - start) // 4
        xs = struct.unpack_from(f"<{count}i", a_bin, start)
        ys = struct.unpack_from(f"<{count}i", b_bin, start)
        for x, y in zip(xs, ys):
            # Same-signed floats' bit patterns are ordered as the values: the difference of the
            # patterns counts the representable floats between them.
            if (x < 0) != (y < 0):
                if (x & 0x7FFFFFFF) or (y & 0x7FFFFFFF):
                    print(f"FAIL {b_path}: a float changed sign in buffer view {index}")
                    return 1
                continue
            worst = max(worst, abs(x - y))
    if worst > 1:
        print(f"FAIL {b_path}: floats differ by {worst} units in the last place")
        return 1
    print(f"within {worst} ulp {b_path.rsplit('/', 1)[-1]}")
    return 0


sys.exit(main(sys.argv[1], sys.argv[2]))
