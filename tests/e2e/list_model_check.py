#!/usr/bin/env python3
"""The list screen at every terminal width from 1 to 130, against a model of
the table written independently of the C++ code: column measures, widening,
the three narrowing passes, row heights, cell drawing and the finishing cut,
each rule transcribed directly for the sample machines' plain ASCII cells.
Standard output is a pipe (no colour); standard input a pseudo-terminal of
the width under test.

usage: list_model_check.py PATH-TO-ORVO
"""
import fcntl, os, pty, struct, subprocess, sys, termios

def tw(s): return len(s)  # sample data: ASCII, one cell per char ("…" and "─" one cell too)

def truncate(text, width, tail):
    if tw(text) <= width: return text
    w = width - tw(tail)
    if w < 0: return ""
    out = ""; c = 0; cut = False
    for ch in text:
        if c >= w and not cut: out += tail; cut = True
        if cut: continue
        out += ch; c += 1
    return out

def wrap(text, limit, plain):
    """The styled wrap that draws a cell, or with `plain` the one that counts a
    cell's lines; for ASCII words and spaces they differ in two rules only."""
    if text == "" and not plain: return ""
    if limit < 1: return text
    S = dict(out='', word='', ww=0, sp='', lw=0)
    def fs(): S['out'] += S['sp']; S['lw'] += len(S['sp']); S['sp'] = ''
    def fw():
        if S['word']: fs(); S['out'] += S['word']; S['lw'] += S['ww']; S['word'] = ''; S['ww'] = 0
    def br(): S['out'] += '\n'; S['lw'] = 0; S['sp'] = ''
    for ch in text:
        if ch == ' ': fw(); S['sp'] += ' '; continue
        if plain:
            if S['lw'] == limit: br()
        elif S['ww'] + 1 > limit:
            fw()
        S['word'] += ch; S['ww'] += 1
        if plain and S['ww'] == limit: fw()
        if S['lw'] + S['ww'] + len(S['sp']) > limit: br()
    if S['ww'] == 0:
        if S['lw'] + len(S['sp']) > limit: S['sp'] = ''
        else: S['out'] += S['sp']; S['sp'] = ''
    fw()
    return S['out']

def render_cell(text, W, h, header):
    # padding right 2; width W; max width W; height h (data) or max height 1 (header)
    if W > 0 and W - 2 >= 1: text = wrap(text, W - 2, plain=False)
    lines = [l + "  " for l in text.split("\n")]
    if not header and h > 0 and len(lines) < h: lines += [""] * (h - len(lines))
    if len(lines) > 1 or W > 0:
        target = max([W] + [tw(l) for l in lines])
        lines = [l + " " * (target - tw(l)) for l in lines]
    if W > 0: lines = [truncate(l, W, "") for l in lines]
    lines = lines[:1] if header else lines[:h]
    return lines

def table(width):
    headers = ["Status", "Name", "vCPU", "Memory", "Datastore"]
    rows = [["Creating", "Velmora VM", "8", "8", "datastore"], ["Running", "Velmora VM2", "18", "8", "datastore2"]]
    fit = width if 0 < width < 100 else 0
    n = 5
    widest = [max(tw(headers[c]), *(tw(r[c]) for r in rows)) for c in range(n)]
    def median(v):
        v = sorted(v); k = len(v)
        return 0 if k == 0 else (v[k // 2] if k % 2 else (v[k // 2 - 1] + v[k // 2]) // 2)
    med = [median([tw(r[c]) for r in rows]) for c in range(n)]
    W = [w + 2 for w in widest]
    T = fit if fit > 0 else sum(W)
    adj = lambda c: W[c] != 0
    if sum(W) > T:
        while sum(W) > T:
            cand = [c for c in range(n) if adj(c) and W[c] >= T // 2]
            if not cand: break
            c = max(cand, key=lambda c: (W[c], -c))
            if W[c] == 0: break
            W[c] -= 1
        while sum(W) > T:
            cand = [c for c in range(n) if adj(c) and W[c] > med[c]]
            if not cand: break
            c = max(cand, key=lambda c: (W[c] - med[c], -c))
            if W[c] == 0: break
            W[c] -= 1
        while sum(W) > T:
            cand = [c for c in range(n) if adj(c)]
            if not cand: break
            c = max(cand, key=lambda c: (W[c], -c))
            if W[c] == 0: break
            W[c] -= 1
    else:
        while sum(W) < T:
            cand = [c for c in range(n) if adj(c)]
            c = min(cand, key=lambda c: (W[c], c)) if cand else 0
            W[c] += 1
    heights = []
    for r in rows:
        h = 1
        for c in range(n):
            cw = W[c] - 2
            if cw <= 0: lines = 1
            else: lines = sum(wrap(p, cw, plain=True).count("\n") + 1 for p in r[c].split("\n"))
            h = max(h, lines)
        heights.append(h)
    out = []
    out.append("".join(render_cell(truncate(headers[i], W[i], "…"), W[i], 1, True)[0] for i in range(n)))
    out.append("".join("─" * W[i] for i in range(n)))
    for r, h in zip(rows, heights):
        blocks = [render_cell(r[c], W[c], h, False) for c in range(n)]
        H = max(len(b) for b in blocks)
        for k in range(H):
            line = ""
            for b in blocks:
                bw = max(tw(l) for l in b)
                l = b[k] if k < len(b) else ""
                line += l + " " * (bw - tw(l))
            out.append(line)
    widest_line = max(tw(l) for l in out)
    out = [l + " " * (widest_line - tw(l)) for l in out]
    if fit > 0: out = [truncate(l, fit, "") for l in out]
    bar = " Virtual machines  Total: 2  Run: 1 "
    return bar + "\n\n" + "\n".join(out) + "\n"

def run(width):
    m, s = pty.openpty()
    fcntl.ioctl(s, termios.TIOCSWINSZ, struct.pack("HHHH", 24, width, 0, 0))
    p = subprocess.run([sys.argv[1], "list"], stdin=s, capture_output=True, env={})
    os.close(s); os.close(m)
    return p.stdout.decode()

bad = 0
# 100 and above keep the natural width; the sweep runs past it.
for width in range(1, 131):
    want, got = table(width), run(width)
    if want != got:
        bad += 1
        if bad <= 3: print("width", width, "\nwant:\n" + want + "got:\n" + got)
print(f"{130 - bad} passed, {bad} failed")
sys.exit(1 if bad else 0)
