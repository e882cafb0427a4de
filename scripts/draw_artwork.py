#!/usr/bin/env python3
"""Draws the check-list artwork into assets/: the 30 vehicle silhouettes (by fleet type) and the two
tyre pictures. The SVG files are what the build compiles in; rerun this after changing a drawing:

    python3 scripts/draw_artwork.py [ASSETS_DIR]

Every silhouette is a side view, front to the left, 256 x 150, on a transparent background: the
vehicle stands on a ground line, its axles are labelled E1... under the wheels and the spacings
between consecutive axles are dimensioned d12, d23, d34.
"""

import os
import sys

W, H = 256, 150
GROUND = 108
FONT = "Liberation Sans, Arial, sans-serif"

INK = "#1d2b4a"        # outlines and labels
BODY = "#e3e9f1"       # painted panels
BODY2 = "#c9d4e3"      # second tone: cargo bodies, skirts
GLASS = "#8fb0d6"
TYRE = "#1f1f1f"
HUB = "#b9bfc8"
DARK = "#3b4456"       # chassis, bumpers
DIM = "#5a6478"        # dimension lines


def f(v):
    return ("%.1f" % v).rstrip("0").rstrip(".")


class Drawing:
    def __init__(self):
        self.back = []   # behind the wheels
        self.front = []  # over the wheels (mudguards)
        self.axles = []  # (x, kind) front to rear; kind 'S', 'D' or 'U'
        self.r = 12
        self.shift = 0   # moves a short vehicle to the middle of the picture

    def rect(self, x, y, w, h, fill=BODY, rx=0, stroke=INK, sw=1.4, layer=None):
        (layer if layer is not None else self.back).append(
            '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" stroke="%s" stroke-width="%s"/>'
            % (f(x), f(y), f(w), f(h), f(rx), fill, stroke, f(sw)))

    def path(self, d, fill=BODY, stroke=INK, sw=1.4, layer=None, extra=""):
        (layer if layer is not None else self.back).append(
            '<path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round"%s/>'
            % (d, fill, stroke, f(sw), extra))

    def line(self, x1, y1, x2, y2, stroke=INK, sw=1.2, layer=None, extra=""):
        (layer if layer is not None else self.back).append(
            '<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="%s"%s/>'
            % (f(x1), f(y1), f(x2), f(y2), stroke, f(sw), extra))

    def circle(self, cx, cy, r, fill, stroke="none", sw=1, layer=None):
        (layer if layer is not None else self.back).append(
            '<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="%s"/>'
            % (f(cx), f(cy), f(r), fill, stroke, f(sw)))

    def axle(self, x, kind):
        self.axles.append((x, kind))

    # --- building blocks -------------------------------------------------------------------

    def windows(self, x0, x1, y, h, n, gap=3, rx=1.5):
        w = (x1 - x0 - gap * (n - 1)) / n
        for i in range(n):
            self.rect(x0 + i * (w + gap), y, w, h, GLASS, rx, sw=1)

    def arch(self, x, top):
        """A dark wheel arch cut into a body panel that comes down to the wheels."""
        r = self.r + 3
        cy = GROUND - self.r
        self.path("M%s %s A%s %s 0 0 1 %s %s Z" % (f(x - r), f(cy), f(r), f(r), f(x + r), f(cy)),
                  fill=DARK, stroke=INK, sw=1)

    def mudguard(self, x0, x1):
        """A mudguard band over a group of wheels, clear of the tyres."""
        top = GROUND - 2 * self.r - 5
        self.path("M%s %s L%s %s Q%s %s %s %s L%s %s Q%s %s %s %s L%s %s L%s %s L%s %s L%s %s L%s %s Z"
                  % (f(x0 - 1), f(top + 12), f(x0 - 1), f(top + 3), f(x0 - 1), f(top), f(x0 + 4), f(top),
                     f(x1 - 4), f(top), f(x1 + 1), f(top), f(x1 + 1), f(top + 3), f(x1 + 1), f(top + 12),
                     f(x1 - 2), f(top + 12), f(x1 - 2), f(top + 4), f(x0 + 2), f(top + 4), f(x0 + 2), f(top + 12)),
                  fill=DARK, stroke=INK, sw=0.8, layer=self.front)

    def chassis(self, x0, x1, y=84, h=7):
        self.rect(x0, y, x1 - x0, h, DARK, 0, sw=1)

    def cab(self, x, width=34, top=34, bottom=92, sleeper=False, deflector=False):
        """A cab-over truck cab with its front at x."""
        slope = 5
        self.path("M%s %s Q%s %s %s %s L%s %s L%s %s L%s %s L%s %s Z"
                  % (f(x + slope), f(top + 4), f(x + slope), f(top), f(x + slope + 4), f(top),
                     f(x + width), f(top), f(x + width), f(bottom), f(x), f(bottom), f(x), f(top + 30)))
        # windscreen and door window
        self.path("M%s %s L%s %s L%s %s L%s %s Z"
                  % (f(x + slope + 2.5), f(top + 5), f(x + 12), f(top + 4), f(x + 12), f(top + 24),
                     f(x + 1.5), f(top + 24)), fill=GLASS, sw=1)
        self.rect(x + 15, top + 5, width - 19, 17, GLASS, 1.5, sw=1)
        # door, step and bumper
        self.line(x + 13, top + 2, x + 13, bottom - 8, sw=1)
        self.line(x + width - 2, top + 2, x + width - 2, bottom - 8, sw=1)
        self.rect(x + 15, top + 30, 6, 2, DARK, 0.5, sw=0.6)
        self.rect(x - 2, bottom - 10, 12, 8, DARK, 1.5, sw=1)
        self.rect(x + 1, top + 34, 6, 4, "#f4d35e", 1, sw=0.8)  # headlamp
        if deflector:
            self.path("M%s %s Q%s %s %s %s L%s %s L%s %s Z"
                      % (f(x + 9), f(top), f(x + 12), f(top - 13), f(x + 24), f(top - 15), f(x + width + 10),
                         f(top - 15), f(x + width + 10), f(top + 2)), fill=BODY2)
        if sleeper:
            self.rect(x + width, top + 2, 10, bottom - top - 12, BODY, 1, sw=1.2)
        # mirror
        self.line(x + 3, top + 8, x - 2, top + 10, sw=1.4)
        self.rect(x - 4, top + 8, 3, 9, DARK, 1, sw=0.6)

    def box(self, x0, x1, top=22, bottom=84, ribs=True):
        self.rect(x0, top, x1 - x0, bottom - top, BODY2, 1.5)
        if ribs:
            n = max(2, int((x1 - x0) / 22))
            step = (x1 - x0) / n
            for i in range(1, n):
                self.line(x0 + i * step, top + 2, x0 + i * step, bottom - 2, stroke="#9aa8bd", sw=1)
        self.line(x1 - 1.5, top + 3, x1 - 1.5, bottom - 3, sw=1)

    def grain_body(self, x0, x1, top=40, bottom=84):
        self.rect(x0, top, x1 - x0, bottom - top, BODY2, 1)
        n = max(3, int((x1 - x0) / 14))
        step = (x1 - x0) / n
        for i in range(1, n):
            self.line(x0 + i * step, top, x0 + i * step, bottom, sw=1)
        self.line(x0, top + (bottom - top) / 2, x1, top + (bottom - top) / 2, stroke="#9aa8bd", sw=1)

    def tank(self, x0, x1, top=38, bottom=82):
        h = bottom - top
        self.rect(x0, top, x1 - x0, h, BODY2, h / 2)
        for x in (x0 + (x1 - x0) / 3, x0 + 2 * (x1 - x0) / 3):
            self.line(x, top + 1, x, bottom - 1, stroke="#9aa8bd", sw=1.2)
        self.rect((x0 + x1) / 2 - 8, top - 4, 16, 4, DARK, 1, sw=0.8)  # manhole
        self.line(x0 + 10, top - 3, x1 - 10, top - 3, stroke=DARK, sw=1.2)  # walkway rail
        for x in (x0 + 10, x1 - 10):
            self.line(x, top - 3, x, top + 2, stroke=DARK, sw=1.2)
        for x in (x0 + 4, x1 - 10):
            self.rect(x, bottom, 6, 84 - bottom + 1, DARK, 0, sw=0.6)

    def tipper(self, x0, x1, top=40, bottom=84):
        self.path("M%s %s L%s %s L%s %s L%s %s Z"
                  % (f(x0), f(top), f(x1), f(top - 4), f(x1 - 6), f(bottom), f(x0 + 4), f(bottom)),
                  fill=BODY2)
        for i in range(1, 4):
            x = x0 + i * (x1 - x0) / 4
            self.line(x, top - i + 1, x + 0.5 - i, bottom, stroke="#9aa8bd", sw=1)
        self.path("M%s %s L%s %s L%s %s Z" % (f(x0 - 4), f(top), f(x0 + 6), f(top - 10), f(x0 + 8), f(top)),
                  fill=BODY2)  # cab protector

    def flatbed(self, x0, x1, y=76, boards=8):
        self.rect(x0, y, x1 - x0, 84 - y, BODY2, 0.5)
        if boards:
            self.rect(x0, y - boards, x1 - x0, boards, BODY, 0.5, sw=1)

    def fifth_wheel(self, x):
        self.rect(x - 9, 79, 18, 4, DARK, 1, sw=0.8)

    def landing_gear(self, x, top=84):
        self.rect(x - 1.5, top, 3, GROUND - top - 6, DARK, 0, sw=0.6)
        self.rect(x - 4, GROUND - 6, 8, 4, DARK, 0.5, sw=0.6)

    def kingpin_front(self, x0, top, bottom):
        """The raised front of a semi-trailer that sits over a tractor's fifth wheel."""
        self.rect(x0, bottom, 26, 4, DARK, 0, sw=0.8)
        self.rect(x0 + 10, bottom + 4, 4, 3, DARK, 0, sw=0.6)

    def bus_body(self, x0, x1, top, bottom=100, front="flat", decks=1, doors=(), skirts=True):
        nose = {"flat": 3, "coach": 10, "round": 14}[front]
        self.path("M%s %s L%s %s Q%s %s %s %s L%s %s Q%s %s %s %s L%s %s Q%s %s %s %s Z"
                  % (f(x0 + nose), f(top), f(x1 - 4), f(top), f(x1), f(top), f(x1), f(top + 4),
                     f(x1), f(bottom - 3), f(x1), f(bottom), f(x1 - 4), f(bottom),
                     f(x0 + 2), f(bottom), f(x0), f(bottom), f(x0), f(top + nose * 2.2) if front != "flat"
                     else f(top + 3)))
        # front glass
        glass_top = top + (3 if decks == 1 else 32)
        if front == "flat":
            self.rect(x0 + 1.5, glass_top, 6, 30 if decks == 1 else 26, GLASS, 1, sw=1)
        else:
            self.path("M%s %s L%s %s L%s %s L%s %s Z"
                      % (f(x0 + nose + 1), f(top + 3), f(x0 + nose + 9), f(top + 3), f(x0 + 9), f(top + 36),
                         f(x0 + 1), f(top + 36)) if decks == 1 else
                      "M%s %s L%s %s L%s %s L%s %s Z"
                      % (f(x0 + 4), f(top + 5), f(x0 + 12), f(top + 5), f(x0 + 9), f(top + 24), f(x0 + 1.5),
                         f(top + 24)), fill=GLASS, sw=1)
        self.rect(x0 - 1, bottom - 12, 8, 9, DARK, 1.5, sw=1)
        self.rect(x0 + 1, bottom - 20, 5, 4, "#f4d35e", 1, sw=0.8)
        if skirts:
            self.line(x0 + 4, bottom - 14, x1 - 2, bottom - 14, stroke="#9aa8bd", sw=1)


def wheel(d, x, kind):
    r = d.r
    cy = GROUND - r
    out = []
    out.append('<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="1"/>'
               % (f(x), f(cy), f(r), TYRE, INK))
    out.append('<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="0.8"/>'
               % (f(x), f(cy), f(r * 0.52), HUB, "#6b7280"))
    if kind == "D":
        # twin wheels: the deep dish of the outer rim shows the inner wheel behind it
        out.append('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="#6b7280" stroke-width="0.9"/>'
                   % (f(x), f(cy), f(r * 0.34)))
    out.append('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (f(x), f(cy), f(max(1.6, r * 0.16)), INK))
    return out


def finish(d):
    xs = [x for x, _ in d.axles]
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (W, H, W, H)]
    parts.append('  <line x1="4" y1="%d" x2="252" y2="%d" stroke="#8a94a6" stroke-width="1.2"/>' % (GROUND, GROUND))
    if d.shift:
        parts.append('  <g transform="translate(%s 0)">' % f(d.shift))
    parts += ["  " + e for e in d.back]
    for x, kind in d.axles:
        parts += ["  " + e for e in wheel(d, x, kind)]
    parts += ["  " + e for e in d.front]
    if d.shift:
        parts.append("  </g>")
    xs = [x + d.shift for x in xs]
    # axle labels
    for i, x in enumerate(xs):
        parts.append('  <text x="%s" y="122" font-family="%s" font-size="10" font-weight="bold" fill="%s"'
                     ' text-anchor="middle">E%d</text>' % (f(x), FONT, INK, i + 1))
    # spacings: extension lines from the axle centres, dimension lines with arrows, names below
    dim_y = 131
    for x in xs:
        parts.append('  <line x1="%s" y1="124.5" x2="%s" y2="%s" stroke="%s" stroke-width="0.8"/>'
                     % (f(x), f(x), f(dim_y + 3), DIM))
    for i in range(len(xs) - 1):
        a, b = xs[i], xs[i + 1]
        parts.append('  <line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="0.9"/>'
                     % (f(a + 1), dim_y, f(b - 1), dim_y, DIM))
        parts.append('  <path d="M%s %s l4 -2 v4 Z M%s %s l-4 -2 v4 Z" fill="%s"/>'
                     % (f(a + 0.5), dim_y, f(b - 0.5), dim_y, DIM))
        parts.append('  <text x="%s" y="143" font-family="%s" font-size="9" fill="%s" text-anchor="middle">'
                     'd%d%d</text>' % (f((a + b) / 2), FONT, INK, i + 1, i + 2))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


# --- the fleet ------------------------------------------------------------------------------

def moto():
    d = Drawing()
    d.r = 16
    a, b = 70, 186
    cy = GROUND - d.r
    d.path("M%d %d Q%d %d %d %d" % (a - 15, cy - 8, a, cy - 24, a + 16, cy - 12), fill="none", stroke=DARK, sw=3)
    d.path("M%d %d Q%d %d %d %d" % (b - 12, cy - 14, b + 2, cy - 24, b + 17, cy - 10), fill="none", stroke=DARK,
           sw=3)
    d.line(142, 86, b, cy, stroke=DARK, sw=3.5)                                  # swing arm
    d.line(150, 54, 174, 84, stroke=DIM, sw=2.5)                                 # rear shock
    d.path("M92 46 L140 58 L144 88", fill="none", stroke=DARK, sw=3)            # frame
    d.rect(104, 62, 36, 24, DARK, 4, sw=1)                                       # engine
    for x in (112, 118, 124):
        d.line(x, 64, x, 76, stroke=DIM, sw=1.2)
    d.line(116, 92, 198, 84, stroke="#8a94a6", sw=4.5, extra=' stroke-linecap="round"')  # exhaust
    d.path("M140 54 L172 52 L162 72 L144 74 Z", fill=BODY2, sw=1.2)             # side cover
    d.path("M96 52 Q102 36 126 37 Q138 38 144 50 L100 60 Z")                     # tank
    d.path("M136 46 L178 45 Q190 45 196 52 L142 55 Z", fill=DARK, sw=1)          # seat
    d.path("M186 50 L206 54 L204 58 L186 56 Z", fill=BODY2, sw=1)               # tail
    d.rect(202, 53, 6, 4, "#d9534f", 1, sw=0.6)                                  # tail lamp
    d.line(a, cy, 90, 40, stroke=DARK, sw=3.5)                                   # fork
    d.line(86, 36, 104, 31, stroke=DARK, sw=2.5, extra=' stroke-linecap="round"')  # handlebar
    d.circle(82, 46, 5.5, "#f4d35e", INK, 1)                                     # headlamp
    d.axle(a, "U")
    d.axle(b, "U")
    return d


def car():
    d = Drawing()
    d.r = 13
    x0, x1 = 22, 234
    d.path("M%s 96 L%s 76 Q%s 70 %s 68 L%s 64 L%s 44 Q%s 40 %s 40 L%s 40 L%s 64 L%s 64 Q%s 64 %s 70 L%s 96 Z"
           % (x0, x0, x0, x0 + 12, x0 + 52, x0 + 72, x0 + 74, x0 + 80, x0 + 128, x0 + 138, x1 - 2, x1, x1,
              x1))
    # cab glass and the pick-up bed
    d.path("M%s 64 L%s 46 L%s 46 L%s 64 Z" % (x0 + 56, x0 + 74, x0 + 98, x0 + 98), fill=GLASS, sw=1)
    d.path("M%s 64 L%s 46 L%s 46 L%s 64 Z" % (x0 + 102, x0 + 102, x0 + 126, x0 + 134), fill=GLASS, sw=1)
    d.line(x0 + 100, 44, x0 + 100, 92, sw=1)
    d.line(x0 + 138, 64, x0 + 138, 92, sw=1)
    d.line(x0 + 140, 70, x1 - 4, 70, stroke="#9aa8bd", sw=1)
    d.rect(x0 - 2, 84, 14, 8, DARK, 2, sw=1)
    d.rect(x1 - 10, 84, 12, 8, DARK, 2, sw=1)
    d.rect(x0 + 1, 72, 9, 5, "#f4d35e", 1.5, sw=0.8)
    d.rect(x0 + 88, 72, 7, 2, DARK, 0.5, sw=0.6)
    d.rect(x0 + 114, 72, 7, 2, DARK, 0.5, sw=0.6)
    a, b = x0 + 34, x1 - 38
    d.arch(a, 0)
    d.arch(b, 0)
    d.axle(a, "S")
    d.axle(b, "S")
    return d


def rigid(kinds, positions, body, cab_x=10, cab_w=34, end=246):
    d = Drawing()
    d.chassis(cab_x + 8, end - 2)
    d.cab(cab_x, cab_w)
    body(d, cab_x + cab_w + 4, end)
    for x, k in zip(positions, kinds):
        d.axle(x, k)
    # mudguards over each group of axles
    groups, cur = [], [positions[0]]
    for x in positions[1:]:
        if x - cur[-1] < 34:
            cur.append(x)
        else:
            groups.append(cur)
            cur = [x]
    groups.append(cur)
    for g in groups[1:] if positions[0] < cab_x + cab_w else groups:
        d.mudguard(g[0] - d.r - 2, g[-1] + d.r + 2)
    return d


def light_truck():
    d = Drawing()
    x0, end = 34, 220
    d.chassis(x0 + 8, end - 2)
    # a rounder, lower cab
    d.path("M%s 92 L%s 62 Q%s 46 %s 44 L%s 44 L%s 92 Z" % (x0, x0, x0 + 2, x0 + 14, x0 + 32, x0 + 32))
    d.path("M%s 64 Q%s 50 %s 49 L%s 49 L%s 64 Z" % (x0 + 3, x0 + 4, x0 + 14, x0 + 14, x0 + 3), fill=GLASS, sw=1)
    d.rect(x0 + 17, 49, 12, 14, GLASS, 1.5, sw=1)
    d.line(x0 + 15.5, 46, x0 + 15.5, 86, sw=1)
    d.rect(x0 - 2, 82, 12, 8, DARK, 1.5, sw=1)
    d.rect(x0 + 1, 70, 6, 4, "#f4d35e", 1, sw=0.8)
    d.box(x0 + 36, end, top=38, bottom=84)
    d.axle(x0 + 20, "S")
    d.axle(end - 40, "S")
    d.mudguard(end - 40 - 14, end - 40 + 14)
    return d


def bodies():
    return {
        "box": lambda d, a, b: d.box(a, b),
        "grain": lambda d, a, b: d.grain_body(a, b),
        "tank": lambda d, a, b: d.tank(a + 2, b),
        "tipper": lambda d, a, b: d.tipper(a + 4, b),
        "deck": lambda d, a, b: d.flatbed(a, b),
    }


def crane_truck():
    d = rigid("SSSD", [28, 58, 170, 204], lambda d, a, b: None)
    # deck behind the crane, the folded crane between cab and deck
    d.back.insert(1, "")
    d.flatbed(92, 246)
    d.rect(81, 46, 10, 38, DARK, 1, sw=1)                       # column
    d.path("M84 50 L236 36 L238 42 L86 58 Z", fill="#f2b134")   # folded boom
    d.path("M150 44 L236 36 L236 40 L150 48 Z", fill="#d99a1e", sw=1)
    d.line(92, 56, 104, 70, stroke=DARK, sw=3)                  # ram
    d.rect(76, 80, 20, 6, DARK, 1, sw=0.8)                      # outrigger
    d.back = [e for e in d.back if e]
    return d


def tractor(kinds, positions, cab_w=38):
    d = Drawing()
    x0 = 30
    end = positions[-1] + 26
    d.chassis(x0 + 8, end)
    d.cab(x0, cab_w, top=36, sleeper=True, deflector=True)
    d.rect(x0 + cab_w + 11, 42, 5, 42, DARK, 1.5, sw=0.8)        # exhaust stack
    d.rect(x0 + cab_w + 2, 72, 18, 12, BODY2, 2, sw=1)            # fuel tank
    rear = [p for p, k in zip(positions, kinds)][1:]
    d.fifth_wheel((rear[0] + rear[-1]) / 2 if len(rear) > 1 else rear[0] - 2)
    for x, k in zip(positions, kinds):
        d.axle(x, k)
    first_rear = 2 if kinds[:2] == "SS" else 1
    d.mudguard(positions[first_rear] - d.r - 2, positions[-1] + d.r + 2)
    d.shift = round((W - (end - x0 + 6)) / 2 - (x0 - 6))
    return d


def semi_trailer(kinds, positions, body):
    d = Drawing()
    x0, x1 = 8, 246
    d.chassis(x0 + 2, x1 - 2, y=84, h=5)
    d.kingpin_front(x0 + 4, 22, 84)
    d.landing_gear(x0 + 62)
    body(d, x0, x1)
    for x, k in zip(positions, kinds):
        d.axle(x, k)
    d.mudguard(positions[0] - d.r - 2, positions[-1] + d.r + 2)
    return d


def full_trailer(kinds, positions, front_count, body):
    d = Drawing()
    x0, x1 = 40, 246
    # drawbar to the towing eye, turntable over the front axle(s)
    d.path("M8 %s L%s 84 L%s 90 Z" % (92, positions[0] - 8, positions[0] - 8), fill=DARK, sw=1)
    d.circle(8, 92, 3, "none", INK, 1.4)
    front = positions[:front_count]
    d.rect(front[0] - 18, 84, front[-1] - front[0] + 36, 6, DARK, 0, sw=0.8)
    d.chassis(x0, x1, y=80, h=5)
    body(d, x0, x1)
    for x, k in zip(positions, kinds):
        d.axle(x, k)
    d.mudguard(front[0] - d.r - 2, front[-1] + d.r + 2)
    rear = positions[front_count:]
    d.mudguard(rear[0] - d.r - 2, rear[-1] + d.r + 2)
    return d


def windows_around(d, x0, x1, y, h, doors, door_w=13, target=24):
    """Passenger windows from x0 to x1 that leave the door openings free."""
    spans, start = [], x0
    for dx in sorted(doors):
        if dx >= x1:
            break
        if dx - 3 > start:
            spans.append((start, dx - 3))
        start = max(start, dx + door_w + 3)
    if x1 > start:
        spans.append((start, x1))
    for a, b in spans:
        if b - a >= 10:
            d.windows(a, b, y, h, max(1, round((b - a) / target)))


def door(d, dx, top, bottom, w=13):
    d.rect(dx, top, w, bottom - top, GLASS, 1, sw=1)
    d.line(dx + w / 2, top, dx + w / 2, bottom, sw=1)


def luggage_bays(d, start, stop, bottom):
    if stop - start > 20:
        n = max(1, int((stop - start) / 28))
        w = (stop - start) / n
        for i in range(n):
            d.rect(start + i * w + 1, bottom - 22, w - 2, 14, BODY2, 1, sw=0.8)


def bus(kinds, positions, x0=8, x1=248, top=30, front="flat", decks=1, doors=()):
    d = Drawing()
    bottom = 100
    d.bus_body(x0, x1, top, bottom, front, decks)
    first = x0 + (14 if front != "round" else 18)
    if decks == 1:
        windows_around(d, first, x1 - 6, top + 6, 20, doors)
        for dx in doors:
            door(d, dx, top + 6, bottom - 8)
    else:
        windows_around(d, x0 + 14, x1 - 6, top + 5, 18, ())
        windows_around(d, first, x1 - 6, top + 36, 18, doors)
        for dx in doors:
            door(d, dx, top + 36, bottom - 8)
        d.rect(x0 + 1.5, top + 34, 6, 26, GLASS, 1, sw=1)
    for x in positions:
        d.arch(x, 0)
    for x, k in zip(positions, kinds):
        d.axle(x, k)
    if front == "coach":
        # luggage bays between the front and the rear axle group
        lo = positions[1] if kinds[:2] == "SS" else positions[0]
        rear = [p for p in positions if p > lo]
        group = [p for p in rear if rear[-1] - p < 40]
        luggage_bays(d, lo + d.r + 8, group[0] - d.r - 8, bottom)
    return d


def articulated_bus(kinds, positions):
    d = Drawing()
    top, bottom = 32, 100
    joint = 132
    d.bus_body(8, joint - 5, top, bottom, "flat")
    d.path("M%s %s L%s %s Q%s %s %s %s L%s %s L%s %s Z"
           % (joint + 5, top, 244, top, 248, top, 248, top + 4, 248, bottom, joint + 5, bottom))
    # bellows between the sections
    d.rect(joint - 5, top + 2, 10, bottom - top - 6, DARK, 1, sw=1)
    for i in range(1, 5):
        d.line(joint - 5 + i * 2, top + 3, joint - 5 + i * 2, bottom - 5, stroke="#8a94a6", sw=0.8)
    doors = (20, 72, joint + 30)
    windows_around(d, 22, joint - 9, top + 6, 20, doors)
    windows_around(d, joint + 9, 242, top + 6, 20, doors)
    for dx in doors:
        door(d, dx, top + 6, bottom - 8)
    d.line(246, bottom - 14, joint + 6, bottom - 14, stroke="#9aa8bd", sw=1)
    for x in positions:
        d.arch(x, 0)
    for x, k in zip(positions, kinds):
        d.axle(x, k)
    return d


def silhouettes():
    b = bodies()
    return {
        0: moto(),
        1: car(),
        2: light_truck(),
        3: rigid("SD", [28, 176], b["box"], end=224),
        4: rigid("SDD", [28, 176, 206], b["grain"]),
        5: rigid("SDS", [28, 176, 206], b["box"]),
        6: rigid("SSD", [26, 58, 204], b["tank"]),
        7: rigid("SDDD", [28, 128, 196, 224], b["tipper"], end=244),
        8: rigid("SSDD", [26, 58, 180, 210], b["box"]),
        9: rigid("SSDS", [26, 58, 180, 210], b["grain"]),
        10: crane_truck(),
        11: tractor("SD", [46, 118]),
        12: tractor("SDD", [46, 118, 146]),
        13: tractor("SDS", [46, 118, 146]),
        14: tractor("SSDS", [46, 76, 150, 178]),
        15: tractor("SSDD", [46, 76, 150, 178]),
        16: semi_trailer("D", [206], b["box"]),
        17: semi_trailer("DD", [178, 208], b["grain"]),
        18: semi_trailer("DDD", [164, 192, 220], lambda d, a, c: d.tank(a + 6, c, top=36, bottom=80)),
        19: full_trailer("DD", [66, 214], 1, lambda d, a, c: d.box(a, c, top=24, bottom=80)),
        20: full_trailer("DDD", [66, 190, 218], 1, lambda d, a, c: d.grain_body(a, c, top=38, bottom=80)),
        21: full_trailer("DDDD", [60, 88, 192, 220], 2, lambda d, a, c: d.box(a, c, top=24, bottom=80)),
        22: bus("SS", [62, 160], x0=40, x1=198, top=42, front="round", doors=(66,)),
        23: bus("SD", [48, 190], front="flat", doors=(16, 110)),
        24: bus("SDD", [44, 186, 214], top=22, front="coach", doors=(30,)),
        25: bus("SSD", [40, 72, 208], top=22, front="coach", doors=(30,)),
        26: bus("SDS", [44, 186, 214], top=22, front="coach", doors=(30,)),
        27: bus("SSDD", [40, 70, 186, 214], top=12, front="coach", decks=2, doors=(18,)),
        28: articulated_bus("SSSD", [44, 112, 154, 226]),
        29: bus("SSDS", [40, 70, 186, 214], top=12, front="coach", decks=2, doors=(18,)),
    }


def tyre(filled):
    # a tyre seen from above: tread band with its grooves, side walls rounded at the ends
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="48" height="70" viewBox="0 0 48 70">']
    if filled:
        out.append('  <rect x="6" y="2" width="36" height="66" rx="9" fill="#111111" stroke="#000000"'
                   ' stroke-width="1.5"/>')
        for y in range(10, 62, 8):
            out.append('  <path d="M10 %d L18 %d L24 %d L30 %d L38 %d" fill="none" stroke="#3a3a3a"'
                       ' stroke-width="2" stroke-linejoin="round"/>' % (y, y + 3, y, y + 3, y))
        out.append('  <line x1="24" y1="5" x2="24" y2="65" stroke="#3a3a3a" stroke-width="1.5"/>')
    else:
        out.append('  <rect x="6.75" y="2.75" width="34.5" height="64.5" rx="8.5" fill="none" stroke="#000000"'
                   ' stroke-width="1.5"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets")
    os.makedirs(os.path.join(out, "silhuetas"), exist_ok=True)
    for number, drawing in silhouettes().items():
        with open(os.path.join(out, "silhuetas", "tipo_frota_%02d.svg" % number), "w") as fh:
            fh.write(finish(drawing))
    with open(os.path.join(out, "pneu_montado.svg"), "w") as fh:
        fh.write(tyre(True))
    with open(os.path.join(out, "pneu_vazio.svg"), "w") as fh:
        fh.write(tyre(False))


if __name__ == "__main__":
    main()
