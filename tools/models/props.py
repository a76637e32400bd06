# The course's pickups and breakables: a crate, a barrel, a coin and a heart. Run with
#   blender --background --factory-startup --python tools/models/props.py
# Each fits the unit cube centred on its origin, like the primitive shapes the prefabs scale
# (the coin's axis is y, as the cylinder's), so a prefab keeps
# its object's scale and swaps the shape for the model.
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import modelkit as kit  # noqa: E402


def crate():
    kit.clear()
    wood = kit.material("Wood", (0.62, 0.42, 0.22), roughness=0.8)
    frame = kit.material("Frame", (0.42, 0.27, 0.13), roughness=0.85)
    root = kit.empty("Crate")
    kit.box("Panels", root, (0, 0, 0), (0.94, 0.94, 0.94), wood)
    h, t = 0.5, 0.1
    # The twelve edges of the frame.
    for a in (-1, 1):
        for b in (-1, 1):
            kit.box("EdgeY", root, (a * (h - t / 2), 0, b * (h - t / 2)), (t, 1.0, t), frame)
            kit.box("EdgeX", root, (0, a * (h - t / 2), b * (h - t / 2)), (1.0 - 2 * t, t, t), frame)
            kit.box("EdgeZ", root, (a * (h - t / 2), b * (h - t / 2), 0), (t, t, 1.0 - 2 * t), frame)
    # A diagonal brace on each side face.
    k = h - t
    for s in (-1, 1):
        kit.beam("BraceZ", root, (-k, -k, s * 0.485), (k, k, s * 0.485), 0.11, 0.04, (0, 0, 1), frame)
        kit.beam("BraceX", root, (s * 0.485, -k, k), (s * 0.485, k, -k), 0.11, 0.04, (1, 0, 0), frame)
    return root


def barrel():
    kit.clear()
    paint = kit.material("Paint", (0.78, 0.12, 0.08), metallic=0.4, roughness=0.45)
    band = kit.material("Band", (0.3, 0.3, 0.32), metallic=0.8, roughness=0.35)
    lid = kit.material("Lid", (0.22, 0.22, 0.24), metallic=0.6, roughness=0.5)
    root = kit.empty("Barrel")
    kit.cylinder("Drum", root, (0, 0, 0), 0.47, 1.0, "y", paint, 24)
    for y in (-0.42, -0.12, 0.18, 0.44):
        kit.cylinder("Band", root, (0, y, 0), 0.5, 0.05, "y", band, 24)
    kit.cylinder("Lid", root, (0, 0.5, 0), 0.43, 0.02, "y", lid, 24)
    kit.cylinder("Bung", root, (0.22, 0.52, 0), 0.06, 0.04, "y", band, 10)
    return root


def coin():
    kit.clear()
    gold = kit.material("Gold", (1.0, 0.76, 0.16), metallic=0.85, roughness=0.3, emission=(0.08, 0.05, 0.0))
    root = kit.empty("Coin")
    # A disc with a raised rim and a raised star on both faces (the prefab flattens it along y).
    kit.cylinder("Face", root, (0, 0, 0), 0.5, 0.6, "y", gold, 28)
    n = 20
    for s in (-1, 1):
        for i in range(n):
            a0, a1 = 2 * math.pi * i / n, 2 * math.pi * (i + 1.1) / n
            p0 = (math.sin(a0) * 0.44, s * 0.35, math.cos(a0) * 0.44)
            p1 = (math.sin(a1) * 0.44, s * 0.35, math.cos(a1) * 0.44)
            kit.beam("Rim", root, p0, p1, 0.12, 0.1, (0, 1, 0), gold)
        for i in range(5):
            a = 2 * math.pi * i / 5
            end = (math.sin(a) * 0.3, s * 0.34, math.cos(a) * 0.3)
            kit.beam("StarArm", root, (0, s * 0.34, 0), end, 0.1, 0.12, (0, 1, 0), gold)
    return root


def heart():
    kit.clear()
    red = kit.material("Heart", (0.9, 0.08, 0.16), metallic=0.1, roughness=0.3, emission=(0.12, 0.0, 0.02))
    root = kit.empty("Heart")
    # The classic heart curve, 1 m across; two rings a side (the edge and an inset face) make it
    # look puffed rather than cut from a board.
    n = 40
    outline = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        outline.append((x / 32, y / 32 + 0.08))
    verts = []
    for scale, z in ((1.0, -0.1), (1.0, 0.1), (0.78, -0.18), (0.78, 0.18)):
        verts += [(x * scale, (y - 0.02) * scale + 0.02, z) for x, y in outline]
    centre_back, centre_front = len(verts), len(verts) + 1
    verts += [(0, 0.0, -0.2), (0, 0.0, 0.2)]
    faces = []
    for i in range(n):
        j = (i + 1) % n
        faces.append((i, j, n + j, n + i))  # the edge
        faces.append((2 * n + i, 2 * n + j, j, i))  # back bevel
        faces.append((n + i, n + j, 3 * n + j, 3 * n + i))  # front bevel
        faces.append((2 * n + j, 2 * n + i, centre_back))
        faces.append((3 * n + i, 3 * n + j, centre_front))
    kit.mesh("Shape", root, (0, 0, 0), verts, kit.outward_from(verts, faces, (0, 0.0, 0)), red, smooth=True)
    return root


def main():
    out = os.path.join(kit.ROOT, "assets", "models", "props")
    os.makedirs(out, exist_ok=True)
    for name, make in (("crate", crate), ("barrel", barrel), ("coin", coin), ("heart", heart)):
        make()
        kit.export(os.path.join(out, name + ".glb"))


main()
