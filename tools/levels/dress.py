#!/usr/bin/env python3
# Dresses the stunt levels from their own pieces, so the dressing follows the course when a
# course changes: run `python3 tools/levels/dress.py` and commit the levels it rewrites.
#
# - The land (each level's Scenery/Hills and Scenery/Scatter, and the level's ground and ridge
#   materials): the palette and the scattered things per level, in LEVELS below.
# - The course's dressing (Course/Dressing): kerbs on every deck edge no other piece touches,
#   barriers with colliders on the outside of each corner (where the route turns inside a
#   deck), a chevron board on the corner's far edge and turn boards before it, jump boards
#   before each kicker, steel side rails on the faces under the kerbs, and a timber fence round
#   the venue on the ground.
# Each run replaces what the last one wrote; the files keep their layout (level 6 is written with
# two-space indents, the others inline up to 110 columns).
import json
import math
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")) + "/"


def fmt(v, ind=0, width=110):
    one = json.dumps(v, ensure_ascii=False)
    if len(one) + ind * 2 <= width or not isinstance(v, (dict, list)) or not v:
        return one
    pad = "  " * (ind + 1)
    if isinstance(v, dict):
        items = [pad + json.dumps(k) + ": " + fmt(x, ind + 1, width) for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + "  " * ind + "}"
    items = [pad + fmt(x, ind + 1, width) for x in v]
    return "[\n" + ",\n".join(items) + "\n" + "  " * ind + "]"


def load(rel):
    with open(ROOT + rel) as f:
        return json.load(f)


def save(rel, d):
    with open(ROOT + rel) as f:
        old = f.read()
    two = json.dumps(json.loads(old), indent=2) + "\n" == old
    with open(ROOT + rel, "w") as f:
        f.write(json.dumps(d, indent=2) + "\n" if two else fmt(d) + "\n")


def save_text(rel, s):
    with open(ROOT + rel, "w") as f:
        f.write(s)

M = 'prefabs/levels/materials/'
def mat(name): return {"asset": M + name}
def item(model, w, lo=0.8, hi=1.2, material=None):
    d = {"model": {"asset": f"models/scenery/{model}.glb"}, "weight": w, "minScale": lo, "maxScale": hi}
    if model in ('container', 'tyre_stack'):
        d["model"] = {"asset": f"models/course/{model}.glb"}
    if material: d["material"] = mat(material)
    return d
LEVELS = {
    1: dict(floor="#d9b27c", ridge="#b8764f", count=240, spacing=9, clearance=32,
            items=[item("cactus", 3, 0.7, 1.4), item("rock", 2, 0.6, 1.8)]),
    2: dict(floor="#a3978a", ridge="#7e7468", count=240, spacing=9, clearance=32,
            items=[item("rock", 5, 0.8, 3.0), item("pine", 1, 0.8, 1.3)]),
    3: dict(floor="#62676d", ridge="#5f6f80", count=170, spacing=10, clearance=34,
            items=[item("container", 2, 1, 1, "l3_container_a.json"), item("container", 2, 1, 1, "l3_container_b.json"),
                   item("container", 2, 1, 1, "l3_container_c.json"), item("lamp_post", 1, 1, 1.2), item("tyre_stack", 1, 1, 1.3)]),
    4: dict(floor="#e4ebf1", ridge="#c3cfdb", count=280, spacing=8, clearance=32,
            items=[item("pine_snow", 4, 0.8, 1.6), item("rock", 1, 0.6, 1.6)]),
    5: dict(floor="#34373f", ridge="#262a33", count=150, spacing=26, clearance=62, drawDistance=0,
            items=[item("building", 3, 0.8, 1.9), item("lamp_post", 2, 1, 1.2)]),
    6: dict(floor="#4a4e3f", ridge="#5a5f52", count=120, spacing=10, clearance=75,
            items=[item("lamp_post", 1, 1, 1.3), item("tyre_stack", 2, 1, 1.4), item("tree", 1, 0.8, 1.3)]),
}
# Each level's sky, sun, ambient light and fog (an Atmosphere under its Scenery).
AIR = {
    1: {"skyColor": "#5a8fd0", "horizonColor": "#f0d9b0", "groundColor": "#b89a6a", "sunColor": "#fff0d0",
        "sunIntensity": 1.2, "sunElevation": 55, "sunHeading": 20, "ambientSky": "#a0b4cc", "ambientGround": "#8a7050",
        "fogColor": "#e8d8b8", "fogDensity": 0.0025, "cloudCover": 0.1},
    2: {"skyColor": "#6f95c0", "horizonColor": "#d8cdbd", "groundColor": "#9a8e7e", "sunColor": "#fff2dc",
        "sunIntensity": 1.1, "sunElevation": 38, "sunHeading": -40, "ambientSky": "#9fb0c4", "ambientGround": "#7a6e60",
        "fogColor": "#cfc4b4", "fogDensity": 0.003, "cloudCover": 0.5},
    3: {"skyColor": "#5d86b5", "horizonColor": "#c9d6e0", "groundColor": "#6c7a86", "sunColor": "#fff4e6",
        "sunIntensity": 1.05, "sunElevation": 35, "sunHeading": 60, "ambientSky": "#9db2c8", "ambientGround": "#5f6468",
        "fogColor": "#c2ced8", "fogDensity": 0.0036, "cloudCover": 0.6},
    4: {"skyColor": "#6e9fd6", "horizonColor": "#e6eef6", "groundColor": "#d0dae4", "sunColor": "#fffaf0",
        "sunIntensity": 1.2, "sunElevation": 28, "sunHeading": -60, "ambientSky": "#b9cde2", "ambientGround": "#c8d0d8",
        "fogColor": "#e2eaf2", "fogDensity": 0.0034, "cloudCover": 0.3},
    5: {"skyColor": "#070b18", "horizonColor": "#1e2540", "groundColor": "#121520", "sunColor": "#9fb4ff",
        "sunIntensity": 0.4, "sunElevation": 35, "sunHeading": 120, "ambientSky": "#3d4a72", "ambientGround": "#1e2230",
        "fogColor": "#1a2035", "fogDensity": 0.003, "cloudCover": 0.2, "cloudColor": "#3a4060"},
    6: {"skyColor": "#4d6fa8", "horizonColor": "#f0c890", "groundColor": "#6a6050", "sunColor": "#ffd9a0",
        "sunIntensity": 1.15, "sunElevation": 18, "sunHeading": 70, "ambientSky": "#8a9ab8", "ambientGround": "#6a5a48",
        "fogColor": "#d8b890", "fogDensity": 0.0035, "cloudCover": 0.35},
}
CONTAINERS = {"l3_container_a.json": "#c0392b", "l3_container_b.json": "#2e86c1", "l3_container_c.json": "#d4ac0d"}
def write_mat(name, shader, colour):
    save_text(f'assets/{M}{name}', json.dumps({"type": "Material", "fields": {"shader": shader, "colors": [{"name": "_Color", "value": colour}]}}) + "\n")
def land():
    for i, p in LEVELS.items():
        path = f'assets/prefabs/levels/stunts_level_{i}.json'
        d = load(path)
        kids = {c['name']: c for c in d['children']}
        kids['Route']['id'] = 'route'
        course = kids['Course']['children']
        floor = next(c for c in course if c['name'] in ('ArenaFloor', 'GroundFar'))
        fp, fs = floor['transform']['position'], floor['transform']['scale']
        top = fp[1] + fs[1] / 2
        write_mat(f'l{i}_floor.json', "ground", p['floor'])
        write_mat(f'l{i}_ridge.json', "ground", p['ridge'])
        scen = kids['Scenery']
        scen['children'] = [c for c in scen['children'] if c['name'] not in ('Hills', 'Scatter', 'Atmosphere')]
        scen['children'].append({"name": "Atmosphere", "components": [{"type": "Atmosphere", "fields": AIR[i]}]})
        scen['children'].append({"name": "Hills", "transform": {"position": [fp[0], top, fp[2]]}, "components": [
            {"type": "MeshRenderer", "fields": {"model": {"asset": "models/scenery/hills.glb"}, "material": mat(f'l{i}_floor.json'),
             "materials": [{"name": "Ridge", "material": mat(f'l{i}_ridge.json')}], "castShadows": False,
             "receiveShadows": False}}]})
        scen['children'].append({"name": "Scatter", "transform": {"position": [fp[0], top, fp[2]]}, "components": [
            {"type": "SceneryScatter", "fields": {"seed": 100 + i, "count": p['count'], "areaSize": [fs[0] - 40, 0, fs[2] - 40],
             "clearance": p['clearance'], "spacing": p['spacing'], "route": {"ref": "route"}, "items": p['items'],
             "drawDistance": p.get('drawDistance', 650)}}]})
        save(path, d)
    for n, c in CONTAINERS.items():
        write_mat(n, "standard", c)

C = 'models/course/'
def r3(v): return [round(x, 3) for x in v]
def footprint(o):
    p, s = o['transform']['position'], o['transform'].get('scale', [1, 1, 1])
    yaw = o['transform'].get('euler', [0, 0, 0])[1] % 180
    sx, sz = (s[2], s[0]) if abs(yaw - 90) < 1 else (s[0], s[2])
    return (p[0] - sx / 2, p[0] + sx / 2, p[2] - sz / 2, p[2] + sz / 2, p[1] - s[1] / 2, p[1] + s[1] / 2)
def inside(f, x, z, m=0.0): return f[0] - m <= x <= f[1] + m and f[2] - m <= z <= f[3] + m
def model(name, asset, pos, yaw=0, scale=None, slots=None):
    t = {"position": r3(pos)}
    if yaw: t["euler"] = [0, round(yaw, 2), 0]
    if scale: t["scale"] = r3(scale)
    f = {"model": {"asset": C + asset}}
    if slots: f.update(slots)
    return {"name": name, "transform": t, "components": [{"type": "MeshRenderer", "fields": f}]}
def instanced(objects):
    """The drawn pieces as one MeshInstances per model (placements in world space, the set at the
    origin); the colliders stay objects of their own."""
    sets, rest = {}, []
    for o in objects:
        if 'components' not in o:
            rest.append(o)
            continue
        f = o['components'][0]['fields']
        key = json.dumps(f, sort_keys=True)
        t = o['transform']
        place = {"position": t["position"]}
        if "euler" in t: place["euler"] = t["euler"]
        if "scale" in t: place["scale"] = t["scale"]
        sets.setdefault(key, (f, []))[1].append(place)
    out = []
    for f, places in sets.values():
        name = f["model"]["asset"].split("/")[-1].split(".")[0].title().replace("_", "") + "s"
        out.append({"name": name, "components": [{"type": "MeshInstances", "fields": dict(f, placements=places)}]})
    return out + rest


# Rails and fence are thin and many: no shadows of their own (the shadow pass would redraw them
# all), and the fence fades out past 300 m.
QUIET = {"castShadows": False, "receiveShadows": False}
def yaw_facing(fx, fz): return math.degrees(math.atan2(fx, fz))
def snap(dx, dz):
    return (1 if dx > 0 else -1, 0) if abs(dx) > abs(dz) else (0, 1 if dz > 0 else -1)
def course():
    for L in range(1, 6):
        path = f'assets/prefabs/levels/stunts_level_{L}.json'
        d = load(path)
        kids = {c['name']: c for c in d['children']}
        course = kids['Course']
        course['children'] = [c for c in course['children'] if c['name'] != 'Dressing']
        pieces = [c for c in course['children'] if c.get('prefab', '').endswith(('block.json', 'ramp.json'))
                  and c['name'] not in ('ArenaFloor',)]
        decks = [c for c in pieces if c['prefab'].endswith('block.json')]
        route = [w['transform']['position'] for w in kids['Route']['children']]
        out = []
        def top_at(x, z):
            best = None
            for c in decks:
                f = footprint(c)
                if inside(f, x, z) and (best is None or f[5] > best): best = f[5]
            return best
        # Corners: where the route turns inside a deck.
        barrier_edges = {}
        for c in decks:
            f = footprint(c)
            ins = [i for i, p in enumerate(route) if inside(f, p[0], p[2])]
            if not ins or ins[0] == 0 or ins[-1] + 1 >= len(route): continue
            i, j = ins[0], ins[-1]
            h = snap(route[i][0] - route[i - 1][0], route[i][2] - route[i - 1][2])
            e = snap(route[j + 1][0] - route[j][0], route[j + 1][2] - route[j][2])
            if h == e: continue
            far = ('x', 1 if h[0] > 0 else 0) if h[0] else ('z', 3 if h[1] > 0 else 2)
            outer = ('x', 0 if e[0] > 0 else 1) if e[0] else ('z', 2 if e[1] > 0 else 3)
            barrier_edges[c['name']] = [far[1], outer[1]]
            top = f[5]
            for k in (far[1], outer[1]):
                if k in (0, 1):  # an edge along z at x = f[k]
                    x = f[k] + (0.45 if k == 0 else -0.45)
                    n = max(1, round((f[3] - f[2]) / 4))
                    seg = (f[3] - f[2]) / n
                    for s in range(n):
                        out.append(model(f"Barrier{c['name']}{k}_{s}", "barrier.glb", (x, top, f[2] + seg * (s + 0.5)),
                                         scale=(1, 1, seg / 4)))
                    out.append({"name": f"BarrierWall{c['name']}{k}", "transform": {"position": r3((x, top + 0.4, (f[2] + f[3]) / 2)),
                                "scale": r3((0.6, 0.8, f[3] - f[2]))}, "collider": {}})
                else:  # along x at z = f[k]
                    z = f[k] + (0.45 if k == 2 else -0.45)
                    n = max(1, round((f[1] - f[0]) / 4))
                    seg = (f[1] - f[0]) / n
                    for s in range(n):
                        out.append(model(f"Barrier{c['name']}{k}_{s}", "barrier.glb", (f[0] + seg * (s + 0.5), top, z), yaw=90,
                                         scale=(1, 1, seg / 4)))
                    out.append({"name": f"BarrierWall{c['name']}{k}", "transform": {"position": r3(((f[0] + f[1]) / 2, top + 0.4, z)),
                                "scale": r3((f[1] - f[0], 0.8, 0.6))}, "collider": {}})
            # Which way the turn goes, as the driver sees it: right of heading (hx, hz) is (hz, -hx).
            right = e[0] * h[1] - e[1] * h[0] > 0
            sign = "sign_right.glb" if right else "sign_left.glb"
            face = yaw_facing(-h[0], -h[1])
            # A big board on the far edge, in line with the approach, inside the barrier.
            p = route[i]
            fx = f[1] - 1.6 if h[0] > 0 else f[0] + 1.6
            fz = f[3] - 1.6 if h[1] > 0 else f[2] + 1.6
            at = (fx, top, p[2]) if h[0] else (p[0], top, fz)
            out.append(model(f"TurnBoard{c['name']}", sign, at, face, (1.3, 1.3, 1.3)))
            # Smaller boards on the approach, on the outside of the turn, 25 and 50 m out.
            entry = (f[1] if h[0] < 0 else f[0]) if h[0] else (f[3] if h[1] < 0 else f[2])
            side = (-h[1], h[0]) if right else (h[1], -h[0])  # towards the outside
            for k, back in enumerate((25, 50)):
                if h[0]: x, z = entry - h[0] * back, p[2] + side[1] * 8.2
                else: x, z = p[0] + side[0] * 8.2, entry - h[1] * back
                y = top_at(x, z)
                if y is not None:
                    out.append(model(f"TurnSign{c['name']}_{k}", sign, (x, y, z), face, (0.6, 0.6, 0.6)))
        # Jump boards before the kickers.
        for c in pieces:
            if not c['prefab'].endswith('ramp.json') or 'Kicker' not in c['name'] and 'TakeOff' not in c['name']: continue
            f = footprint(c)
            cx, cz = (f[0] + f[1]) / 2, (f[2] + f[3]) / 2
            # The route leg through the ramp gives the heading.
            best = None
            for a, b in zip(route, route[1:]):
                for t in [k / 20 for k in range(21)]:
                    x, z = a[0] + (b[0] - a[0]) * t, a[2] + (b[2] - a[2]) * t
                    dd = (x - cx) ** 2 + (z - cz) ** 2
                    if best is None or dd < best[0]: best = (dd, snap(b[0] - a[0], b[2] - a[2]))
            h = best[1]
            start = (f[1] if h[0] < 0 else f[0]) if h[0] else (f[3] if h[1] < 0 else f[2])
            for k, s in enumerate((-1, 1)):
                if h[0]: x, z = start - h[0] * 18, cz + s * 8.2
                else: x, z = cx + s * 8.2, start - h[1] * 18
                y = top_at(x, z)
                if y is not None:
                    out.append(model(f"JumpSign{c['name']}_{k}", "sign_up.glb", (x, y, z), yaw_facing(-h[0], -h[1]), (0.6, 0.6, 0.6)))
        # Kerbs on deck edges that no other piece touches and no barrier holds.
        for c in decks:
            f = footprint(c)
            top = f[5]
            for k in range(4):
                if k in barrier_edges.get(c['name'], []): continue
                touched = False
                for o in pieces:
                    if o is c: continue
                    g = footprint(o)
                    if g[5] < top - 3 or g[4] > top + 1: continue
                    if k in (0, 1):
                        x = f[k] + (-0.6 if k == 0 else 0.6)
                        if g[0] <= x <= g[1] and g[2] < f[3] and g[3] > f[2]: touched = True
                    else:
                        z = f[k] + (-0.6 if k == 2 else 0.6)
                        if g[2] <= z <= g[3] and g[0] < f[1] and g[1] > f[0]: touched = True
                if touched: continue
                along_z = k in (0, 1)
                length = (f[3] - f[2]) if along_z else (f[1] - f[0])
                if length < 10 and not along_z: pass
                n = max(1, round(length / 12))
                seg = length / n
                for s in range(n):
                    if along_z:
                        pos = (f[k] + (0.25 if k == 0 else -0.25), top, f[2] + seg * (s + 0.5)); yaw = 0
                    else:
                        pos = (f[0] + seg * (s + 0.5), top, f[k] + (0.25 if k == 2 else -0.25)); yaw = 90
                    out.append(model(f"Kerb{c['name']}{k}_{s}", "kerb.glb", pos, yaw, (1, 1, round(seg / 12, 4))))
                    # The steel side rail on the deck's face under the kerb, its band facing out.
                    if along_z:
                        rail = ((f[k], top, pos[2]), 180 if k == 0 else 0)
                    else:
                        rail = ((pos[0], top, f[k]), 90 if k == 2 else -90)
                    out.append(model(f"SideRail{c['name']}{k}_{s}", "side_rail.glb", rail[0], rail[1],
                                     (1, 1, round(seg / 12, 4)), QUIET))
        # A timber fence round the venue on the ground, 14 m out from the decks.
        floor = next(c for c in course['children'] if c['name'] in ('ArenaFloor', 'GroundFar'))
        gf = footprint(floor)
        boxes = [footprint(c) for c in decks]
        x0, x1 = min(b[0] for b in boxes) - 14, max(b[1] for b in boxes) + 14
        z0, z1 = min(b[2] for b in boxes) - 14, max(b[3] for b in boxes) + 14
        x0, x1, z0, z1 = max(x0, gf[0] + 2), min(x1, gf[1] - 2), max(z0, gf[2] + 2), min(z1, gf[3] - 2)
        for name, a, b, fixed, along_z in (("W", z0, z1, x0, True), ("E", z0, z1, x1, True),
                                           ("S", x0, x1, z0, False), ("N", x0, x1, z1, False)):
            n = max(1, round((b - a) / 4))
            seg = (b - a) / n
            for s in range(n):
                at = a + seg * (s + 0.5)
                pos = (fixed, gf[5], at) if along_z else (at, gf[5], fixed)
                out.append(model(f"Fence{name}_{s}", "fence.glb", pos, 0 if along_z else 90, (1, 1, round(seg / 4, 4)),
                                 dict(QUIET, drawDistance=300)))
        course['children'].append({"name": "Dressing", "children": instanced(out)})
        print(L, len(out), "objects,", sum(1 for o in out if 'collider' in o), "colliders", barrier_edges)
        save(path, d)



def ramp_marks():
    """Dark chevrons on light ramps (yellow kickers, cream arena ramps), where yellow ones vanish."""
    for L in range(1, 7):
        path = f'assets/prefabs/levels/stunts_level_{L}.json'
        d = load(path)
        for c in next(k for k in d['children'] if k['name'] == 'Course')['children']:
            if not c.get('prefab', '').endswith('ramp.json'):
                continue
            r = c['overrides']['MeshRenderer']
            colour = load('assets/' + r['material']['asset'])['fields']['colors'][0]['value']
            rgb = [int(colour[k:k + 2], 16) / 255 for k in (1, 3, 5)]
            light = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2] > 0.65
            r.pop('materials', None)
            if light:
                r['materials'] = [{"name": "Chevron", "material": mat('chevron_dark.json')}]
        save(path, d)
    save_text(f'assets/{M}chevron_dark.json', json.dumps({"type": "Material", "fields": {"shader": "standard", "colors": [
        {"name": "_Color", "value": "#1d1d22"}]}}) + "\n")


land()
course()
ramp_marks()
