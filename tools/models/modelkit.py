# Shared building blocks of the model scripts: parts placed in the game's coordinates (x right,
# y up, z forward, metres), materials by name, and a .glb export that gives the same bytes for
# the same script. The game reads the file's +Z as forward and mirrors X; Blender's exporter
# turns Blender's (x, y, z) into the file's (x, z, -y); so a game point (x, y, z) is Blender's
# (-x, -z, y), a mirror, which is why every face's corners are listed in reverse.
import math
import os

import bpy

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
_materials = {}


def clear():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    _materials.clear()


def to_blender(p):
    return (-p[0], -p[2], p[1])


def material(name, color, metallic=0.0, roughness=0.5, emission=None):
    if name in _materials:
        return _materials[name]
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    bsdf = mat.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (color[0], color[1], color[2], 1.0)
    bsdf.inputs["Metallic"].default_value = metallic
    bsdf.inputs["Roughness"].default_value = roughness
    if emission:
        bsdf.inputs["Emission"].default_value = (emission[0], emission[1], emission[2], 1.0)
        bsdf.inputs["Emission Strength"].default_value = 1.0
    _materials[name] = mat
    return mat


def empty(name, parent=None):
    o = bpy.data.objects.new(name, None)
    bpy.context.scene.collection.objects.link(o)
    o.parent = parent
    return o


def mesh(name, parent, centre, verts, faces, mat, smooth=False):
    """A part from vertices relative to `centre` and faces listed outward (counter-clockwise seen
    from outside) in game coordinates; quads get 0..1 texture coordinates."""
    me = bpy.data.meshes.new(name)
    me.from_pydata([to_blender(v) for v in verts], [], [tuple(reversed(f)) for f in faces])
    uv = me.uv_layers.new(name="UVMap")
    corners = [(0, 0), (0, 1), (1, 1), (1, 0)]
    for poly in me.polygons:
        for k, li in enumerate(poly.loop_indices):
            uv.data[li].uv = corners[k % 4] if poly.loop_total == 4 else (0.5, 0.5)
        poly.use_smooth = smooth
    if smooth:
        me.use_auto_smooth = True
        me.auto_smooth_angle = math.radians(40)
    me.materials.append(mat)
    me.update()
    o = bpy.data.objects.new(name, me)
    bpy.context.scene.collection.objects.link(o)
    o.parent = parent
    o.location = to_blender(centre)
    return o


def box(name, parent, centre, size, mat):
    x, y, z = size[0] / 2, size[1] / 2, size[2] / 2
    v = [(-x, -y, -z), (x, -y, -z), (x, y, -z), (-x, y, -z), (-x, -y, z), (x, -y, z), (x, y, z), (-x, y, z)]
    # Outward for the game's left-handed axes: clockwise seen from outside in a right-handed view.
    f = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 4, 7, 3), (1, 2, 6, 5), (3, 7, 6, 2), (0, 1, 5, 4)]
    return mesh(name, parent, centre, v, f, mat)


def wedge(name, parent, centre, size, drop, mat):
    """A box whose top falls by `drop` towards the front (+z): a bonnet, a wing."""
    x, y, z = size[0] / 2, size[1] / 2, size[2] / 2
    v = [(-x, -y, -z), (x, -y, -z), (x, y, -z), (-x, y, -z), (-x, -y, z), (x, -y, z), (x, y - drop, z),
         (-x, y - drop, z)]
    f = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 4, 7, 3), (1, 2, 6, 5), (3, 7, 6, 2), (0, 1, 5, 4)]
    return mesh(name, parent, centre, v, f, mat)


def _outward(verts, faces):
    """Turns each face of a convex solid away from its centre: cross(b - a, c - a) outward, as
    the game's meshes have it."""
    return outward_from(verts, faces, [sum(v[i] for v in verts) / len(verts) for i in range(3)])


def outward_from(verts, faces, c):
    """The same for a solid every face of which can see the point c (star-shaped round it)."""
    out = []
    for f in faces:
        a, b, d = verts[f[0]], verts[f[1]], verts[f[2]]
        u = [b[i] - a[i] for i in range(3)]
        w = [d[i] - a[i] for i in range(3)]
        n = (u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0])
        fc = [sum(verts[k][i] for k in f) / len(f) for i in range(3)]
        dot = sum(n[i] * (fc[i] - c[i]) for i in range(3))
        out.append(tuple(f) if dot > 0 else tuple(reversed(f)))
    return out


def beam(name, parent, a, b, width, depth, normal, mat):
    """A square-section bar from a to b, `width` across and `depth` along `normal`."""
    d = [b[i] - a[i] for i in range(3)]
    length = math.sqrt(sum(x * x for x in d))
    d = [x / length for x in d]
    v = (d[1] * normal[2] - d[2] * normal[1], d[2] * normal[0] - d[0] * normal[2], d[0] * normal[1] - d[1] * normal[0])
    centre = tuple((a[i] + b[i]) / 2 for i in range(3))
    verts = []
    for t in (-length / 2, length / 2):
        for sv in (-1, 1):
            for sn in (-1, 1):
                verts.append(tuple(d[i] * t + v[i] * sv * width / 2 + normal[i] * sn * depth / 2 for i in range(3)))
    faces = [(0, 1, 3, 2), (4, 5, 7, 6), (0, 1, 5, 4), (2, 3, 7, 6), (0, 2, 6, 4), (1, 3, 7, 5)]
    return mesh(name, parent, centre, verts, _outward(verts, faces), mat)


def _ring(axis, radius, at, n, phase=0.0, radii=None):
    pts = []
    for i in range(n):
        a = phase + 2 * math.pi * i / n
        r = radii[i] if radii else radius
        c, s = math.cos(a) * r, math.sin(a) * r
        pts.append({"x": (at, s, c), "y": (c, at, s), "z": (s, c, at)}[axis])
    return pts


def cylinder(name, parent, centre, radius, length, axis, mat, segments=16):
    v = _ring(axis, radius, -length / 2, segments) + _ring(axis, radius, length / 2, segments)
    n = segments
    f = [(i, (i + 1) % n, n + (i + 1) % n, n + i) for i in range(n)]
    f.append(tuple(range(n - 1, -1, -1)))
    f.append(tuple(range(n, 2 * n)))
    if axis == "y":  # the y ring turns the other way round its axis
        f = [tuple(reversed(q)) for q in f]
    return mesh(name, parent, centre, v, f, mat, smooth=True)


def arch(name, parent, centre, radius, width, mat, segments=10):
    """A mudguard: the upper half of a thin ring round an axle along x."""
    v = []
    for k in range(segments + 1):
        a = math.pi * k / segments
        for r in (radius, radius + 0.08):
            for x in (-width / 2, width / 2):
                v.append((x, math.sin(a) * r, math.cos(a) * r))
    f = []
    for k in range(segments):
        i, j = 4 * k, 4 * (k + 1)
        f.append((i + 2, j + 2, j + 3, i + 3))  # outer
        f.append((i + 0, i + 1, j + 1, j + 0))  # inner
        f.append((i + 0, j + 0, j + 2, i + 2))  # left side
        f.append((i + 1, i + 3, j + 3, j + 1))  # right side
    return mesh(name, parent, centre, v, f, mat)


def tyre(name, parent, radius, inner, width, blocks, mat):
    """A tyre round an axle along x: staggered tread blocks on three rings across the tread,
    flat side walls down to `inner`."""
    n = blocks * 4
    depth = radius * 0.07
    rings = []
    for k, x in enumerate((-width / 2, 0.0, width / 2)):
        shift = 2 if k == 1 else 0
        radii = [radius if ((i + shift) % 4) in (1, 2) else radius - depth for i in range(n)]
        rings.append(_ring("x", radius, x, n, radii=radii))
    v = rings[0] + rings[1] + rings[2]
    v += _ring("x", inner, -width / 2, n) + _ring("x", inner, width / 2, n)
    f = []
    for k in range(2):
        for i in range(n):
            a, b = k * n + i, k * n + (i + 1) % n
            f.append((a, a + n, b + n, b))
    for side, (outer, inn) in enumerate(((0, 3 * n), (2 * n, 4 * n))):
        for i in range(n):
            q = (outer + i, outer + (i + 1) % n, inn + (i + 1) % n, inn + i)
            f.append(q if side == 0 else tuple(reversed(q)))
    return mesh(name, parent, (0, 0, 0), v, f, mat)


def join_groups():
    """Joins each empty's mesh children into one object: one node per group, one primitive per
    material in it, so a truck is a handful of draws rather than one per part."""
    for group in [o for o in bpy.data.objects if o.type == "EMPTY"]:
        parts = [c for c in group.children if c.type == "MESH"]
        if len(parts) < 2:
            continue
        bpy.ops.object.select_all(action="DESELECT")
        for o in parts:
            o.select_set(True)
        bpy.context.view_layer.objects.active = parts[0]
        bpy.ops.object.join()
        parts[0].name = group.name + "Mesh"
        parts[0].data.name = group.name + "Mesh"


def export(path):
    join_groups()
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", export_yup=True, export_apply=True,
                              export_materials="EXPORT", export_cameras=False, export_lights=False,
                              export_extras=False, use_selection=False, export_animations=False)
