"""Writes one of the heavy projects the close test and the frame measures open.

  python3 heavy_project.py KIND COUNT OUT

KIND is "layers" (COUNT layers, each a 16x16 picture), "strokes" (COUNT
strokes of 24 points) or "stroke" (one stroke of COUNT points wandering over
the whole page). Built from drop_project.json beside this folder, seeded, so
that every run opens the same file.
"""
import base64, copy, json, os, random, struct, sys, zlib

kind, count, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
here = os.path.dirname(os.path.abspath(__file__))
base = json.load(open(os.path.join(here, "..", "drop_project.json")))
blank = copy.deepcopy(base["layers"][0])
blank.update(fill=None, strokes=[], texts=[], images=[], raster_png="", mask_png="", styles=[],
             raster_origin=[0, 0])
rng = random.Random(7)


def png16(r, g, b):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    rows = b"".join(b"\0" + bytes((r, g, b, 255)) * 16 for _ in range(16))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def stroke(sid, points, width):
    return {"id": sid, "points": [{"pos": p, "width": width} for p in points],
            "color": [sid % 256, 80, 160, 255], "base_width": width, "tool": "Brush",
            "fill": False, "z": float(sid), "gradient": None, "anchors": None, "smooth": False}


def walk(n, x, y, step, side):
    points = []
    for _ in range(n):
        points.append([round(x, 2), round(y, 2)])
        x = min(max(x + rng.uniform(-step, step), 0), side[0])
        y = min(max(y + rng.uniform(-step, step), 0), side[1])
    return points


size = [2000, 1500]
if kind == "layers":
    pictures = [base64.b64encode(png16(40 * i % 256, 90, 200 - 20 * i)).decode() for i in range(8)]
    layers = [dict(copy.deepcopy(blank), id=i, name="Layer %d" % i, raster_png=pictures[i % 8])
              for i in range(1, count + 1)]
elif kind == "strokes":
    layer = dict(copy.deepcopy(blank), id=1, name="strokes")
    layer["strokes"] = [stroke(s, walk(24, rng.uniform(0, 2000), rng.uniform(0, 1500), 20, size), 6.0)
                        for s in range(1, count + 1)]
    layers = [layer]
else:
    layer = dict(copy.deepcopy(blank), id=1, name="scribble")
    layer["strokes"] = [stroke(1, walk(count, 1000, 750, 60, size), 4.0)]
    layers = [layer]
doc = copy.deepcopy(base)
doc.update(size=size, layers=layers, active_layer=len(layers) - 1, next_layer_id=len(layers) + 1,
           next_z=float(count + 1), named_selections=[], guides=[], frames=[], active_frame=0)
with open(out, "w") as f:
    json.dump(doc, f, separators=(",", ":"))
