# The land round the courses: the hills ring that closes the horizon, and the things the
# levels scatter over the plain (trees, cacti, rocks, snowy pines, city blocks, lamp posts).
# Run with
#   blender --background --factory-startup --python tools/models/scenery.py
# Metres, origin on the ground. The hills' "Surface" and "Ridge" take the level's own ground
# materials; the scattered models keep their own colours unless a level gives a slot.
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import modelkit as kit  # noqa: E402


def cone(name, parent, y0, y1, radius, mat, n=8, phase=0.0):
    v = [(math.sin(phase + 2 * math.pi * i / n) * radius, y0, math.cos(phase + 2 * math.pi * i / n) * radius)
         for i in range(n)]
    v.append((0, y1, 0))
    f = [(i, (i + 1) % n, n) for i in range(n)] + [tuple(range(n))]
    return kit.mesh(name, parent, (0, 0, 0), v, kit.outward_from(v, f, (0, (y0 * 2 + y1) / 3, 0)), mat)


def blob(name, parent, centre, radius, mat, rng, rough=0.2, rings=5, n=8, squash=1.0):
    """A lumpy ball: a low sphere with its points pushed in and out (a crown, a rock)."""
    v = [(0, -radius * squash, 0)]
    for k in range(1, rings):
        a = math.pi * k / rings
        for i in range(n):
            b = 2 * math.pi * (i + 0.5 * (k % 2)) / n
            r = radius * (1 + rng.uniform(-rough, rough))
            v.append((math.sin(a) * math.cos(b) * r, -math.cos(a) * r * squash, math.sin(a) * math.sin(b) * r))
    v.append((0, radius * squash, 0))
    top = len(v) - 1
    f = [(0, 1 + (i + 1) % n, 1 + i) for i in range(n)]
    for k in range(rings - 2):
        for i in range(n):
            a, b = 1 + k * n + i, 1 + k * n + (i + 1) % n
            c, d = a + n, b + n
            if k % 2 == 0:
                c, d = 1 + (k + 1) * n + i, 1 + (k + 1) * n + (i + 1) % n
            f.append((a, b, d, c))
    last = 1 + (rings - 2) * n
    f += [(last + i, last + (i + 1) % n, top) for i in range(n)]
    return kit.mesh(name, parent, centre, v, kit.outward_from(v, f, (0, 0, 0)), mat, smooth=True)


def pine(snow=False):
    kit.clear()
    bark = kit.material("Bark", (0.32, 0.2, 0.12), roughness=0.9)
    needles = kit.material("Needles", (0.14, 0.32, 0.16), roughness=0.85)
    root = kit.empty("Pine")
    kit.cylinder("Trunk", root, (0, 1.0, 0), 0.25, 2.0, "y", bark, 6)
    for k, (y0, y1, r) in enumerate(((1.2, 5.0, 2.4), (3.0, 6.8, 1.9), (4.8, 8.4, 1.3))):
        cone("Crown", root, y0, y1, r, needles, 8, phase=0.4 * k)
    if snow:
        white = kit.material("Snow", (0.93, 0.95, 0.98), roughness=0.6)
        for y0, y1, r in ((4.1, 5.3, 0.95), (5.9, 7.1, 0.8), (7.5, 8.6, 0.55)):
            cone("Cap", root, y0, y1, r, white, 8)
    return root


def tree():
    kit.clear()
    bark = kit.material("Bark", (0.35, 0.24, 0.15), roughness=0.9)
    leaves = kit.material("Leaves", (0.3, 0.5, 0.18), roughness=0.85)
    root = kit.empty("Tree")
    rng = random.Random(7)
    kit.cylinder("Trunk", root, (0, 1.5, 0), 0.3, 3.0, "y", bark, 6)
    blob("Crown", root, (0, 4.6, 0), 2.4, leaves, rng, rough=0.15, squash=0.85)
    blob("Crown", root, (1.2, 3.9, 0.4), 1.5, leaves, rng, rough=0.15)
    return root


def cactus():
    kit.clear()
    green = kit.material("Cactus", (0.3, 0.5, 0.25), roughness=0.8)
    root = kit.empty("Cactus")
    kit.cylinder("Stem", root, (0, 2.2, 0), 0.38, 4.4, "y", green, 8)
    kit.cylinder("Top", root, (0, 4.4, 0), 0.3, 0.2, "y", green, 8)
    for s, y, h in ((-1, 1.8, 1.6), (1, 2.5, 1.3)):
        kit.cylinder("Arm", root, (s * 0.75, y, 0), 0.22, 0.8, "x", green, 6)
        kit.cylinder("Arm", root, (s * 1.1, y + h / 2, 0), 0.24, h, "y", green, 6)
    return root


def rock():
    kit.clear()
    stone = kit.material("Stone", (0.5, 0.47, 0.44), roughness=0.95)
    root = kit.empty("Rock")
    rng = random.Random(11)
    blob("Stone", root, (0, 0.6, 0), 1.5, stone, rng, rough=0.3, rings=4, n=7, squash=0.6)
    blob("Stone", root, (1.3, 0.35, 0.6), 0.8, stone, rng, rough=0.3, rings=4, n=6, squash=0.6)
    return root


def building():
    """A 20 m block of flats: a dark shell with rows of lit and unlit windows on every side."""
    kit.clear()
    shell = kit.material("Surface", (0.22, 0.23, 0.27), roughness=0.8)
    lit = kit.material("Window", (1.0, 0.85, 0.55), emission=(0.95, 0.78, 0.45))
    dark = kit.material("WindowDark", (0.1, 0.12, 0.16), roughness=0.2)
    root = kit.empty("Building")
    w, h = 12.0, 20.0
    kit.box("Shell", root, (0, h / 2, 0), (w, h, w), shell)
    kit.box("Roof", root, (0, h + 0.4, 0), (w * 0.5, 0.8, w * 0.4), shell)
    rng = random.Random(3)
    for side in range(4):
        for row in range(6):
            for col in range(4):
                u = -w / 2 + 1.5 + col * 3.0
                y = 2.0 + row * 3.0
                mat = lit if rng.random() < 0.45 else dark
                a, b = u - 0.7, u + 0.7
                pts = [(a, y), (b, y), (b, y + 1.5), (a, y + 1.5)]
                if side == 0:
                    v = [(x, yy, w / 2 + 0.03) for x, yy in pts]
                elif side == 1:
                    v = [(x, yy, -w / 2 - 0.03) for x, yy in pts]
                elif side == 2:
                    v = [(w / 2 + 0.03, yy, x) for x, yy in pts]
                else:
                    v = [(-w / 2 - 0.03, yy, x) for x, yy in pts]
                kit.mesh("Window", root, (0, 0, 0), v, kit.outward_from(v, [(0, 1, 2, 3)], (0, y, 0)), mat)
    return root


def lamp_post():
    kit.clear()
    metal = kit.material("Metal", (0.25, 0.26, 0.28), metallic=0.7, roughness=0.4)
    lamp = kit.material("Lamp", (1.0, 0.88, 0.6), emission=(1.0, 0.85, 0.5))
    root = kit.empty("LampPost")
    kit.cylinder("Pole", root, (0, 4.0, 0), 0.12, 8.0, "y", metal, 8)
    kit.box("Arm", root, (0, 7.9, 0.8), (0.12, 0.12, 1.6), metal)
    kit.box("Lamp", root, (0, 7.75, 1.5), (0.5, 0.18, 0.8), lamp)
    return root


def hills():
    """A ring of hills from 520 m to 1350 m round its origin: flat and below the ground inside,
    rising into a rolling ridge that closes the horizon; "Surface" near, "Ridge" far."""
    kit.clear()
    near = kit.material("Surface", (0.45, 0.55, 0.3), roughness=0.95)
    far = kit.material("Ridge", (0.4, 0.45, 0.5), roughness=0.95)
    root = kit.empty("Hills")
    radii = [520, 580, 650, 730, 820, 920, 1030, 1150, 1270, 1350]
    n = 64
    rng = random.Random(5)
    waves = [(rng.randint(2, 9), rng.uniform(0, 2 * math.pi), rng.uniform(0.3, 1.0)) for _ in range(5)]

    def height(r, a):
        rise = min(1.0, max(0.0, (r - 560) / 450))
        rolling = sum(amp * math.sin(k * a + ph + r / 140.0) for k, ph, amp in waves) / 2.6
        return -1.0 + rise * (55 + 35 * rolling) + max(0.0, (r - 1000) / 350) * 60 * (1 + 0.5 * rolling)

    grid = [[(math.sin(2 * math.pi * i / n) * r, height(r, 2 * math.pi * i / n), math.cos(2 * math.pi * i / n) * r)
             for i in range(n)] for r in radii]
    for band, mat in (((0, 5), near), ((5, len(radii) - 1), far)):
        v, f = [], []
        rows = range(band[0], band[1] + 1)
        for k in rows:
            v += grid[k]
        for k in range(band[1] - band[0]):
            for i in range(n):
                a, b = k * n + i, k * n + (i + 1) % n
                q = (a, b, b + n, a + n)
                # Up-facing: counter-clockwise seen from above in the game's axes.
                p0, p1, p2 = v[q[0]], v[q[1]], v[q[2]]
                ny = (p1[2] - p0[2]) * (p2[0] - p0[0]) - (p1[0] - p0[0]) * (p2[2] - p0[2])
                f.append(q if ny > 0 else tuple(reversed(q)))
        kit.mesh("Land", root, (0, 0, 0), v, f, mat, smooth=True)
    return root


def main():
    out = os.path.join(kit.ROOT, "assets", "models", "scenery")
    os.makedirs(out, exist_ok=True)
    for name, make in (("pine", pine), ("pine_snow", lambda: pine(True)), ("tree", tree), ("cactus", cactus),
                       ("rock", rock), ("building", building), ("lamp_post", lamp_post), ("hills", hills)):
        make()
        kit.export(os.path.join(out, name + ".glb"))


main()
