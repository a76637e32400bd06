# The trucks' models: one generator, a table of trucks. Run with
#   blender --background --factory-startup --python tools/models/trucks.py
# It writes assets/models/trucks/<name>_body.glb and <name>_wheel.glb for every truck below.
#
# Coordinates here are the game's: x to the truck's right, y up, z forward, metres, the origin
# at the truck object's pivot (the body parts are placed as the truck's colliders are). Material
# names are the slots the prefabs fill with their own materials: Paint and Lamp (recoloured by
# the garage), Cab, Trim, Chrome, Glass, TailLamp, Tyre, Rim.
import math
import os
import sys

import bpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import modelkit as kit  # noqa: E402

TRUCKS = {
    # The classic: a flat-fronted cab over the axle and a long bed.
    "truck_0": dict(paint=(0.85, 0.18, 0.12), cab=(0.92, 0.92, 0.9), width=2.3, length=7.0, frame_y=0.15,
                    cab_z=(1.3, 3.4), cab_y=(0.45, 1.95), hood=None, bed=(-3.4, 0.8, 0.45, 1.15),
                    stacks=[0.95], stack_top=2.8, roof_lamps=2, bull_bar=False, roll_bar=False, wing=False,
                    wheel=dict(radius=0.55, width=0.5, x=1.2, y=-0.25, front=2.5, rear=-2.3, spokes=6)),
    # The pickup: a bonnet in front of a low cab, a walled bed and a roll bar with lamps.
    "truck_1": dict(paint=(0.15, 0.45, 0.85), cab=(0.16, 0.16, 0.18), width=2.2, length=6.4, frame_y=0.1,
                    cab_z=(0.0, 2.2), cab_y=(0.35, 1.65), hood=(2.2, 3.2, 0.85), bed=(-3.2, -0.1, 0.35, 0.75),
                    stacks=[], stack_top=0, roof_lamps=4, bull_bar=False, roll_bar=True, wing=False,
                    wheel=dict(radius=0.5, width=0.45, x=1.15, y=-0.25, front=2.2, rear=-2.2, spokes=5)),
    # The monster: tall, wide, a bull bar and twin stacks.
    "truck_2": dict(paint=(0.25, 0.62, 0.2), cab=(0.14, 0.32, 0.12), width=2.5, length=6.6, frame_y=0.35,
                    cab_z=(0.4, 2.8), cab_y=(0.75, 2.35), hood=(2.8, 3.3, 1.5), bed=(-3.3, 0.3, 0.7, 1.3),
                    stacks=[-1.0, 1.0], stack_top=3.3, roof_lamps=2, bull_bar=True, roll_bar=False, wing=False,
                    wheel=dict(radius=0.75, width=0.7, x=1.35, y=-0.2, front=2.3, rear=-2.3, spokes=8)),
    # The racer: low and long-nosed, a rear wing and side pipes.
    "truck_3": dict(paint=(0.95, 0.7, 0.1), cab=(0.16, 0.16, 0.18), width=2.5, length=6.2, frame_y=0.1,
                    cab_z=(-0.7, 1.9), cab_y=(0.4, 1.5), hood=(1.9, 3.1, 0.75), bed=None,
                    stacks=[], stack_top=0, roof_lamps=0, bull_bar=False, roll_bar=False, wing=True,
                    wheel=dict(radius=0.55, width=0.5, x=1.3, y=-0.2, front=2.2, rear=-2.2, spokes=5)),
    # The two opponents.
    "brute": dict(paint=(0.45, 0.16, 0.55), cab=(0.2, 0.2, 0.22), width=2.3, length=7.0, frame_y=0.15,
                  cab_z=(1.3, 3.4), cab_y=(0.45, 1.95), hood=None, bed=(-3.4, 0.8, 0.45, 1.15),
                  stacks=[0.95], stack_top=2.8, roof_lamps=0, bull_bar=True, roll_bar=False, wing=False,
                  wheel=dict(radius=0.55, width=0.5, x=1.2, y=-0.25, front=2.5, rear=-2.3, spokes=6)),
    "crusher": dict(paint=(0.7, 0.1, 0.1), cab=(0.2, 0.2, 0.22), width=2.3, length=7.0, frame_y=0.15,
                    cab_z=(1.3, 3.4), cab_y=(0.45, 1.95), hood=None, bed=(-3.4, 0.8, 0.45, 1.15),
                    stacks=[-0.95, 0.95], stack_top=2.9, roof_lamps=2, bull_bar=True, roll_bar=False, wing=False,
                    wheel=dict(radius=0.55, width=0.5, x=1.2, y=-0.25, front=2.5, rear=-2.3, spokes=6)),
}


def materials(p):
    return {
        "Paint": kit.material("Paint", p["paint"], metallic=0.3, roughness=0.35),
        "Cab": kit.material("Cab", p["cab"], metallic=0.2, roughness=0.4),
        "Trim": kit.material("Trim", (0.1, 0.1, 0.11), metallic=0.1, roughness=0.7),
        "Chrome": kit.material("Chrome", (0.85, 0.86, 0.88), metallic=1.0, roughness=0.2),
        "Glass": kit.material("Glass", (0.2, 0.32, 0.45), metallic=0.0, roughness=0.05),
        "Lamp": kit.material("Lamp", (1.0, 0.95, 0.8), emission=(1.0, 0.92, 0.7)),
        "TailLamp": kit.material("TailLamp", (0.8, 0.05, 0.05), emission=(0.9, 0.05, 0.03)),
    }


def body(name, p):
    kit.clear()
    m = materials(p)
    w, half = p["width"], p["width"] / 2
    z_back, z_front = -p["length"] / 2, p["length"] / 2
    fy = p["frame_y"]
    root = kit.empty(name)
    wh = p["wheel"]

    # Chassis: two rails, cross members, the bumpers; the truck's floor pan in the paint.
    frame = kit.empty("Chassis", root)
    for side in (-1, 1):
        kit.box("Rail", frame, (side * 0.55, fy - 0.05, 0), (0.2, 0.3, p["length"] - 0.3), m["Trim"])
    for z in (z_front - 0.6, 0.0, z_back + 0.6):
        kit.box("CrossMember", frame, (0, fy - 0.05, z), (1.1, 0.18, 0.18), m["Trim"])
    kit.box("Floor", frame, (0, fy + 0.2, 0), (w - 0.1, 0.14, p["length"] - 0.4), m["Paint"])
    kit.box("BumperFront", frame, (0, fy + 0.05, z_front - 0.08), (w + 0.1, 0.34, 0.22), m["Chrome"])
    kit.box("BumperRear", frame, (0, fy + 0.05, z_back + 0.08), (w + 0.05, 0.3, 0.2), m["Trim"])
    for side in (-1, 1):
        kit.box("TailLamp", frame, (side * (half - 0.25), fy + 0.3, z_back + 0.02), (0.32, 0.16, 0.06), m["TailLamp"])
        # Wheel arches over both axles.
        for z in (wh["front"], wh["rear"]):
            kit.arch("Arch", frame, (side * (wh["x"] - 0.02), wh["y"], z), wh["radius"] + 0.12, wh["width"] + 0.18,
                     m["Paint"])
    # Side steps and a fuel tank under the cab.
    c0, c1 = p["cab_z"]
    for side in (-1, 1):
        kit.box("Step", frame, (side * (half - 0.05), fy + 0.05, (c0 + c1) / 2), (0.3, 0.06, 0.8), m["Chrome"])
    kit.cylinder("FuelTank", frame, (-(half - 0.45), fy + 0.05, c0 + 0.2), 0.22, 0.9, "z", m["Chrome"], 14)

    # Cab: the box, its windows, mirrors and roof lamps.
    cab = kit.empty("Cab", root)
    y0, y1 = p["cab_y"]
    cz, cl, ch = (c0 + c1) / 2, c1 - c0, y1 - y0
    kit.box("CabBody", cab, (0, y0 + ch * 0.5, cz), (w - 0.05, ch, cl), m["Cab"])
    kit.box("Roof", cab, (0, y1 + 0.04, cz - 0.05), (w - 0.25, 0.08, cl - 0.3), m["Cab"])
    win_y = y0 + ch * 0.68
    win_h = ch * 0.42
    kit.box("Windscreen", cab, (0, win_y, c1 + 0.005), (w - 0.35, win_h, 0.04), m["Glass"])
    kit.box("RearWindow", cab, (0, win_y, c0 - 0.005), (w - 0.6, win_h * 0.8, 0.04), m["Glass"])
    for side in (-1, 1):
        kit.box("SideWindow", cab, (side * (half - 0.02), win_y, cz + 0.1), (0.04, win_h, cl * 0.6), m["Glass"])
        kit.box("MirrorArm", cab, (side * (half + 0.12), win_y, c1 - 0.25), (0.26, 0.05, 0.05), m["Trim"])
        kit.box("Mirror", cab, (side * (half + 0.27), win_y, c1 - 0.25), (0.08, 0.36, 0.2), m["Chrome"])
    if p["roof_lamps"]:
        n = p["roof_lamps"]
        kit.box("LampBar", cab, (0, y1 + 0.12, c1 - 0.3), (0.45 * n + 0.1, 0.08, 0.12), m["Trim"])
        for i in range(n):
            x = (i - (n - 1) / 2) * 0.45
            kit.cylinder("RoofLamp", cab, (x, y1 + 0.24, c1 - 0.27), 0.12, 0.12, "z", m["Lamp"], 12)

    # Front: a bonnet with a grille, or the flat face of a cab over the axle.
    front_z = c1
    face_top = y0 + ch * 0.45
    if p["hood"]:
        h0, h1, hy = p["hood"]
        kit.wedge("Bonnet", root, (0, (y0 + hy) / 2, (h0 + h1) / 2), (w - 0.15, hy - y0, h1 - h0), 0.2, m["Paint"])
        front_z, face_top = h1, hy
    kit.box("Grille", root, (0, (y0 + face_top) / 2 + 0.02, front_z + 0.02), (w * 0.45, (face_top - y0) * 0.7, 0.05),
            m["Trim"])
    for i in range(4):
        gy = y0 + 0.08 + i * (face_top - y0) * 0.17
        kit.box("GrilleBar", root, (0, gy + 0.06, front_z + 0.05), (w * 0.45, 0.04, 0.03), m["Chrome"])
    for side in (-1, 1):
        kit.cylinder("Headlamp", root, (side * (half - 0.35), (y0 + face_top) / 2 + 0.05, front_z + 0.03), 0.17, 0.08,
                     "z", m["Lamp"], 16)

    # Exhaust stacks behind the cab.
    for x in p["stacks"]:
        kit.cylinder("Stack", root, (x, (fy + p["stack_top"]) / 2 + 0.2, c0 - 0.2), 0.11, p["stack_top"] - fy - 0.4,
                     "y", m["Chrome"], 14)
        kit.cylinder("StackCap", root, (x, p["stack_top"] + 0.02, c0 - 0.2), 0.13, 0.08, "y", m["Trim"], 14)

    # The bed: a deck with walls and a tailgate.
    if p["bed"]:
        b0, b1, by0, by1 = p["bed"]
        bed = kit.empty("Bed", root)
        bz, bl = (b0 + b1) / 2, b1 - b0
        kit.box("Deck", bed, (0, by0 + 0.06, bz), (w - 0.1, 0.12, bl), m["Trim"])
        for side in (-1, 1):
            kit.box("BedWall", bed, (side * (half - 0.06), (by0 + by1) / 2, bz), (0.12, by1 - by0, bl), m["Paint"])
            kit.box("BedRail", bed, (side * (half - 0.06), by1 + 0.03, bz), (0.16, 0.06, bl), m["Chrome"])
        kit.box("Tailgate", bed, (0, (by0 + by1) / 2, b0 + 0.06), (w - 0.1, by1 - by0, 0.12), m["Paint"])
        kit.box("Headboard", bed, (0, (by0 + by1) / 2 + 0.15, b1 - 0.06), (w - 0.1, by1 - by0 + 0.3, 0.1), m["Trim"])
    if p["roll_bar"]:
        rz = c0 - 0.35
        for side in (-1, 1):
            kit.box("RollBarPost", root, (side * (half - 0.2), y1 - 0.2, rz), (0.12, 1.0, 0.12), m["Trim"])
        kit.box("RollBarTop", root, (0, y1 + 0.3, rz), (w - 0.3, 0.12, 0.12), m["Trim"])
        for i in range(4):
            kit.cylinder("BarLamp", root, ((i - 1.5) * 0.42, y1 + 0.3, rz + 0.1), 0.11, 0.1, "z", m["Lamp"], 12)
    if p["bull_bar"]:
        kit.box("BullBar", root, (0, fy + 0.55, z_front + 0.12), (w - 0.2, 0.12, 0.12), m["Chrome"])
        for side in (-1, 1):
            kit.box("BullBarPost", root, (side * (half - 0.4), fy + 0.3, z_front + 0.12), (0.12, 0.6, 0.12), m["Chrome"])
    if p["wing"]:
        for side in (-1, 1):
            kit.box("WingStrut", root, (side * 0.8, 0.8, z_back + 0.4), (0.1, 0.55, 0.1), m["Trim"])
            kit.cylinder("SidePipe", root, (side * 0.6, fy - 0.05, z_back + 0.1), 0.12, 0.4, "z", m["Chrome"], 12)
        kit.wedge("Wing", root, (0, 1.1, z_back + 0.35), (w - 0.1, 0.1, 0.7), 0.05, m["Trim"])
    return root


def wheel(name, p):
    kit.clear()
    wh = p["wheel"]
    tyre = kit.material("Tyre", (0.07, 0.07, 0.08), roughness=0.9)
    rim = kit.material("Rim", (0.75, 0.76, 0.78), metallic=0.9, roughness=0.3)
    hub = kit.material("Hub", (0.25, 0.25, 0.27), metallic=0.6, roughness=0.4)
    root = kit.empty(name)
    r, width = wh["radius"], wh["width"]
    kit.tyre("Tyre", root, r, r * 0.62, width, 28, tyre)
    kit.cylinder("Rim", root, (0, 0, 0), r * 0.64, width * 0.86, "x", rim, 20)
    for side in (-1, 1):
        kit.cylinder("HubCap", root, (side * width * 0.44, 0, 0), r * 0.2, 0.06, "x", hub, 12)
        for i in range(wh["spokes"]):
            a = 2 * math.pi * i / wh["spokes"]
            kit.box("Spoke", root, (side * width * 0.435, math.sin(a) * r * 0.38, math.cos(a) * r * 0.38),
                    (0.04, r * 0.1, r * 0.1), hub)
    return root


def main():
    out = os.path.join(kit.ROOT, "assets", "models", "trucks")
    os.makedirs(out, exist_ok=True)
    for name, params in TRUCKS.items():
        body(name, params)
        kit.export(os.path.join(out, name + "_body.glb"))
        wheel(name + "_wheel", params)
        kit.export(os.path.join(out, name + "_wheel.glb"))


main()
