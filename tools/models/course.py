# The course's furniture: ramps with chevrons, the start and finish arch, checkpoint gates,
# corner barriers, turn and jump signs, kerbs, side rails, fences, tyre stacks and containers. Run with
#   blender --background --factory-startup --python tools/models/course.py
# The ramp fits the unit cube like the primitive ramp it replaces (the prefab scales it to each
# level's size); everything else is built in metres at its real size, origin on the ground.
# A part made of the "Surface" material is drawn with the renderer's own material, so a level
# keeps recolouring its ramps, pillars and containers as it did the primitive shapes.
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import modelkit as kit  # noqa: E402


def flat(name, parent, corners, y_of, lift, mat):
    """A flat quad over (x, z) corners, lifted `lift` above the surface y_of(x, z), facing up."""
    verts = [(x, y_of(x, z) + lift, z) for x, z in corners]
    below = (sum(v[0] for v in verts) / 4, min(v[1] for v in verts) - 1, sum(v[2] for v in verts) / 4)
    return kit.mesh(name, parent, (0, 0, 0), verts, kit.outward_from(verts, [(0, 1, 2, 3)], below), mat)


def solid(name, parent, verts, faces, mat):
    c = tuple(sum(v[i] for v in verts) / len(verts) for i in range(3))
    return kit.mesh(name, parent, (0, 0, 0), verts, kit.outward_from(verts, faces, c), mat)


def ramp():
    kit.clear()
    surface = kit.material("Surface", (0.6, 0.6, 0.62), roughness=0.7)
    chevron = kit.material("Chevron", (0.98, 0.82, 0.15), roughness=0.5, emission=(0.18, 0.13, 0.0))
    trim = kit.material("Trim", (0.1, 0.1, 0.11), roughness=0.8)
    root = kit.empty("Ramp")
    # The wedge of the ramp's collider: it rises from the back bottom edge to the front top edge.
    v = [(-.5, -.5, -.5), (.5, -.5, -.5), (-.5, -.5, .5), (.5, -.5, .5), (-.5, .5, .5), (.5, .5, .5)]
    solid("Wedge", root, v, [(0, 1, 3, 2), (0, 1, 5, 4), (2, 3, 5, 4), (0, 2, 4), (1, 3, 5)], surface)

    def slope(x, z):
        return z

    # Three chevrons pointing up the slope, dark edge strips and a bright lip at the top.
    for c in (-0.3, 0.02, 0.3):
        for s in (-1, 1):
            flat("Chevron", root, [(s * 0.3, c - 0.16), (0, c), (0, c + 0.08), (s * 0.3, c - 0.08)], slope, 0.006, chevron)
    for s in (-1, 1):
        flat("Edge", root, [(s * 0.5, -0.5), (s * 0.46, -0.5), (s * 0.46, 0.5), (s * 0.5, 0.5)], slope, 0.005, trim)
    flat("Lip", root, [(-0.46, 0.44), (0.46, 0.44), (0.46, 0.5), (-0.46, 0.5)], slope, 0.006, chevron)
    return root


def arch():
    """The start and finish arch, 22 m wide: pillars down to the arena floor, the beam at 7.8 m
    (the "Checker" slot: the finish's chequer or the start's colour), banners on the pillars and
    a row of pennants under the beam."""
    kit.clear()
    surface = kit.material("Surface", (0.3, 0.3, 0.34), roughness=0.6)
    checker = kit.material("Checker", (0.9, 0.9, 0.9), roughness=0.5)
    banner = kit.material("Banner", (0.9, 0.2, 0.15), roughness=0.7)
    white = kit.material("Pennant", (0.95, 0.95, 0.95), roughness=0.7)
    metal = kit.material("Metal", (0.7, 0.7, 0.72), metallic=0.9, roughness=0.3)
    root = kit.empty("Arch")
    for s in (-1, 1):
        kit.box("Pillar", root, (s * 10.2, -1.9, 0), (1.6, 20.2, 1.6), surface)
        kit.box("Foot", root, (s * 10.2, 0.3, 0), (2.0, 0.6, 2.0), metal)
        kit.box("Cap", root, (s * 10.2, 8.75, 0), (2.0, 0.3, 2.0), metal)
        kit.box("Banner", root, (s * 9.35, 4.2, 0), (0.1, 5.0, 1.3), banner)
    kit.box("Beam", root, (0, 7.8, 0), (22, 1.6, 1.2), checker)
    kit.box("Rail", root, (0, 6.9, 0), (18.8, 0.15, 0.15), metal)
    n = 14
    for i in range(n):
        x0 = -9.2 + 18.4 * i / n
        x1 = x0 + 18.4 / n
        mat = banner if i % 2 == 0 else white
        for zs in (-1, 1):
            tri = [(x0, 6.85, zs * 0.09), (x1, 6.85, zs * 0.09), ((x0 + x1) / 2, 5.9, zs * 0.09)]
            kit.mesh("Pennant", root, (0, 0, 0), tri, kit.outward_from(tri, [(0, 1, 2)], (0, 6.5, 0)), mat)
    return root


def gate():
    """A checkpoint gate, 19.7 m wide: striped posts and the "Banner" across the top."""
    kit.clear()
    post = kit.material("Post", (0.95, 0.95, 0.95), roughness=0.5)
    stripe = kit.material("Stripe", (0.9, 0.45, 0.05), roughness=0.5)
    banner = kit.material("Banner", (0.1, 0.55, 0.85), roughness=0.6)
    lamp = kit.material("Lamp", (1.0, 0.85, 0.3), emission=(1.0, 0.8, 0.25))
    root = kit.empty("Gate")
    for s in (-1, 1):
        kit.cylinder("Post", root, (s * 9.6, 2.75, 0), 0.25, 5.5, "y", post, 12)
        for y in (0.6, 1.8, 3.0, 4.2):
            kit.cylinder("Band", root, (s * 9.6, y, 0), 0.26, 0.5, "y", stripe, 12)
        kit.box("Base", root, (s * 9.6, 0.15, 0), (0.9, 0.3, 0.9), stripe)
        kit.cylinder("Beacon", root, (s * 9.6, 5.9, 0), 0.22, 0.35, "y", lamp, 10)
    kit.box("Banner", root, (0, 5.2, 0), (19.7, 0.8, 0.2), banner)
    for x in (-6, -2, 2, 6):
        kit.box("Light", root, (x, 4.72, 0), (1.2, 0.14, 0.22), lamp)
    return root


def barrier():
    """A 4 m concrete barrier with red and white stripes, for the outside of a corner."""
    kit.clear()
    white = kit.material("Surface", (0.92, 0.92, 0.9), roughness=0.7)
    red = kit.material("Stripe", (0.85, 0.12, 0.1), roughness=0.6)
    root = kit.empty("Barrier")
    # The safety shape's section: wide foot, sloped face, narrow top (x across, y up).
    section = [(-0.35, 0), (0.35, 0), (0.3, 0.25), (0.12, 0.8), (-0.12, 0.8), (-0.3, 0.25)]
    for k in range(4):
        z0, z1 = -2 + k, -1 + k
        mat = red if k % 2 == 0 else white
        v = [(x, y, z0) for x, y in section] + [(x, y, z1) for x, y in section]
        n = len(section)
        faces = [tuple(range(n)), tuple(range(n, 2 * n))]
        faces += [(i, (i + 1) % n, n + (i + 1) % n, n + i) for i in range(n)]
        solid("Block", root, v, faces, mat)
    return root


def sign(direction):
    """A 3 m board on two posts, its face to +z: chevrons to the left or right, or an arrow up
    (a jump ahead)."""
    kit.clear()
    board = kit.material("Board", (0.08, 0.08, 0.1), roughness=0.6)
    mark = kit.material("Mark", (1.0, 0.85, 0.1), roughness=0.4, emission=(0.35, 0.28, 0.0))
    metal = kit.material("Metal", (0.6, 0.6, 0.62), metallic=0.8, roughness=0.4)
    root = kit.empty("Sign")
    for s in (-1, 1):
        kit.box("Post", root, (s * 1.1, 1.0, -0.08), (0.12, 2.0, 0.12), metal)
    kit.box("Board", root, (0, 2.2, 0), (3.0, 1.4, 0.1), board)
    z = 0.06

    def quad(pts):
        v = [(x, y, z) for x, y in pts]
        kit.mesh("Mark", root, (0, 0, 0), v, kit.outward_from(v, [(0, 1, 2, 3)], (0, 2.2, -1)), mark)

    if direction == "up":
        quad([(-0.15, 1.65), (0.15, 1.65), (0.15, 2.35), (-0.15, 2.35)])
        tri = [(-0.55, 2.3, z), (0.55, 2.3, z), (0, 2.8, z)]
        kit.mesh("Mark", root, (0, 0, 0), tri, kit.outward_from(tri, [(0, 1, 2)], (0, 2.2, -1)), mark)
        return root
    # Seen from in front (looking along -z), the viewer's left is +x.
    d = 1 if direction == "left" else -1
    for cx in (-0.9, 0.0, 0.9):
        # A chevron ">" (or "<"), its tip towards the turn.
        tip, back = cx + d * 0.3, cx - d * 0.3
        quad([(back, 2.75), (back + d * 0.25, 2.75), (tip + d * 0.1, 2.2), (tip - d * 0.15, 2.2)])
        quad([(tip - d * 0.15, 2.2), (tip + d * 0.1, 2.2), (back + d * 0.25, 1.65), (back, 1.65)])
    return root


def kerb():
    """A 12 m kerb: red and white blocks, 0.5 m wide and 0.12 m high, along z."""
    kit.clear()
    red = kit.material("Stripe", (0.85, 0.12, 0.1), roughness=0.6)
    white = kit.material("Surface", (0.93, 0.93, 0.9), roughness=0.6)
    root = kit.empty("Kerb")
    for k in range(8):
        kit.box("Block", root, (0, 0.06, -6 + 1.5 * k + 0.75), (0.5, 0.12, 1.5), red if k % 2 == 0 else white)
    return root


def side_rail():
    """A 12 m steel guard rail for a deck's side face, along z: its top 0.1 m under the deck's
    surface (the origin is the deck's top edge), so it frames the deck without a collider and
    nothing drives into it; posts every 4 m down the face, yellow reflectors on the band."""
    kit.clear()
    steel = kit.material("Steel", (0.62, 0.64, 0.67), metallic=0.7, roughness=0.35)
    post = kit.material("Post", (0.2, 0.21, 0.23), metallic=0.4, roughness=0.6)
    glow = kit.material("Reflector", (1.0, 0.8, 0.1), roughness=0.4, emission=(0.4, 0.3, 0.0))
    root = kit.empty("SideRail")
    kit.box("Band", root, (0.06, -0.27, 0), (0.06, 0.3, 12.0), steel)
    kit.box("Lip", root, (0.09, -0.12, 0), (0.05, 0.04, 12.0), steel)
    for k in range(3):
        z = -4 + 4 * k
        kit.box("Post", root, (0.02, -0.55, z), (0.1, 0.9, 0.12), post)
        kit.box("Reflector", root, (0.1, -0.27, z + 2), (0.02, 0.08, 0.16), glow)
    return root


def fence():
    """A 4 m timber fence panel along z: two posts and three rails, origin on the ground."""
    kit.clear()
    wood = kit.material("Wood", (0.52, 0.38, 0.24), roughness=0.85)
    dark = kit.material("Post", (0.34, 0.25, 0.16), roughness=0.9)
    root = kit.empty("Fence")
    for s in (-1, 1):
        kit.box("Post", root, (0, 0.7, s * 1.95), (0.14, 1.4, 0.14), dark)
    for y in (0.35, 0.75, 1.15):
        kit.box("Rail", root, (0.05, y, 0), (0.04, 0.16, 4.0), wood)
    return root


def tyre_stack():
    kit.clear()
    rubber = kit.material("Tyre", (0.07, 0.07, 0.08), roughness=0.9)
    band = kit.material("Stripe", (0.95, 0.95, 0.95), roughness=0.6)
    root = kit.empty("TyreStack")
    for k in range(4):
        kit.cylinder("Tyre", root, (0, 0.15 + 0.3 * k, 0), 0.45, 0.28, "y", rubber, 14)
    kit.cylinder("Band", root, (0, 0.75, 0), 0.46, 0.1, "y", band, 14)
    return root


def container():
    """A 6 m shipping container (the "Surface" slot takes each one's colour), ribbed sides."""
    kit.clear()
    paint = kit.material("Surface", (0.7, 0.25, 0.12), metallic=0.3, roughness=0.55)
    frame = kit.material("Frame", (0.18, 0.18, 0.2), metallic=0.5, roughness=0.5)
    root = kit.empty("Container")
    kit.box("Shell", root, (0, 1.3, 0), (2.44, 2.6, 6.06), paint)
    for k in range(11):
        z = -2.6 + 0.52 * k
        for s in (-1, 1):
            kit.box("Rib", root, (s * 1.23, 1.3, z), (0.04, 2.3, 0.18), paint)
    for y in (0.06, 2.54):
        for s in (-1, 1):
            kit.box("Rail", root, (s * 1.2, y, 0), (0.1, 0.12, 6.1), frame)
    for s in (-1, 1):
        kit.box("End", root, (0, 1.3, s * 3.0), (2.46, 2.62, 0.1), frame)
    return root


def main():
    out = os.path.join(kit.ROOT, "assets", "models", "course")
    os.makedirs(out, exist_ok=True)
    models = [("ramp", ramp), ("arch", arch), ("gate", gate), ("barrier", barrier), ("kerb", kerb),
              ("tyre_stack", tyre_stack), ("container", container), ("side_rail", side_rail), ("fence", fence)]
    models += [("sign_" + d, lambda d=d: sign(d)) for d in ("left", "right", "up")]
    for name, make in models:
        make()
        kit.export(os.path.join(out, name + ".glb"))


main()
