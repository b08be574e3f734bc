#!/usr/bin/env python3
"""Runs the routing benchmark program with --routes on small CVRP and Solomon instances
written here, then checks every .sol file with its own reading of the instance: each
customer exactly once, the capacity of every route, the time windows (Solomon), and the
cost recomputed from the routes equal to the file's Cost line and the printed value.

usage: check_routing_solutions.py ROUTING_BENCH
"""
import math
import os
import random
import subprocess
import sys
import tempfile


def write_cvrp(path, name, capacity, xy, demand):
    with open(path, "w") as f:
        f.write(f"NAME : \t{name}\t\nCOMMENT : \tmade by the test\t\nTYPE : \tCVRP\t\n")
        f.write(f"DIMENSION : \t{len(xy)}\t\nEDGE_WEIGHT_TYPE : \tEUC_2D\t\nCAPACITY : \t{capacity}\t\n")
        f.write("NODE_COORD_SECTION\t\n")
        for i, (x, y) in enumerate(xy):
            f.write(f"{i + 1}\t{x}\t{y}\t\n")
        f.write("DEMAND_SECTION\t\n")
        for i, q in enumerate(demand):
            f.write(f"{i + 1}\t{q}\t\n")
        f.write("DEPOT_SECTION\t\n1\t\n-1\t\nEOF\n")


def write_solomon(path, name, vehicles, capacity, rows):
    with open(path, "w") as f:
        f.write(f"{name}\n\nVEHICLE\nNUMBER     CAPACITY\n  {vehicles}         {capacity}\n\nCUSTOMER\n")
        f.write("CUST NO.  XCOORD.   YCOORD.    DEMAND   READY TIME  DUE DATE   SERVICE   TIME\n\n")
        for i, (x, y, q, ready, due, service) in enumerate(rows):
            f.write(f"{i:5d} {x:8d} {y:8d} {q:8d} {ready:8d} {due:8d} {service:8d}\n")


def read_sol(path):
    routes, cost = [], None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith("Route #"):
                head, _, body = line.partition(":")
                routes.append([int(t) for t in body.split()])
            elif line.startswith("Cost "):
                cost = line.split()[1]
    return routes, cost


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def check_routes(name, routes, customers, demand, capacity):
    seen = sorted(c for r in routes for c in r)
    if seen != list(range(1, customers + 1)):
        fail(f"{name}: customers not each visited once: {seen}")
    for r in routes:
        if not r:
            fail(f"{name}: an empty route is listed")
        load = sum(demand[c] for c in r)
        if load > capacity:
            fail(f"{name}: route {r} carries {load} > {capacity}")


def run(program, instance, routes_dir):
    out = subprocess.run([program, "--work", "200000", "--time", "20", "--routes", routes_dir, instance],
                         capture_output=True, text=True, check=False)
    if out.returncode != 0:
        fail(f"{instance}: exit {out.returncode}: {out.stderr}")
    rows = [l.split() for l in out.stdout.splitlines()[1:] if l.strip()]
    return {r[0]: r for r in rows}


def main():
    program = sys.argv[1]
    rng = random.Random(7)
    with tempfile.TemporaryDirectory() as work:
        routes_dir = os.path.join(work, "routes")

        # CVRP, named like the X set: its k (2) is below the routes the demands need (3),
        # so the fleet must not be bounded by it. Files numbered from 1, the depot first.
        xy = [(50, 50)] + [(rng.randint(0, 100), rng.randint(0, 100)) for _ in range(14)]
        demand = [0] + [rng.randint(5, 20) for _ in range(14)]
        capacity = math.ceil(sum(demand) / 3) + 1
        cvrp = os.path.join(work, "X-n15-k2.vrp")
        write_cvrp(cvrp, "X-n15-k2", capacity, xy, demand)
        table = run(program, cvrp, routes_dir)
        routes, cost = read_sol(os.path.join(routes_dir, "X-n15-k2.sol"))
        check_routes("X-n15-k2", routes, 14, demand, capacity)
        nint = lambda a, b: int(math.sqrt((xy[a][0] - xy[b][0]) ** 2 + (xy[a][1] - xy[b][1]) ** 2) + 0.5)
        recomputed = sum(nint(a, b) for r in routes for a, b in zip([0] + r, r + [0]))
        if cost != str(recomputed):
            fail(f"X-n15-k2: Cost {cost}, recomputed {recomputed}")
        if table["X-n15-k2"][3] != cost:
            fail(f"X-n15-k2: printed {table['X-n15-k2'][3]}, file {cost}")

        # Solomon: customers by the file's own numbers (the depot is 0).
        rows = [(40, 50, 0, 0, 400, 0)]
        for _ in range(12):
            x, y = rng.randint(0, 80), rng.randint(0, 100)
            ready = rng.randint(0, 200)
            reach = math.ceil(math.hypot(x - 40, y - 50)) + 5  # each customer reachable alone
            rows.append((x, y, rng.randint(5, 25), ready, max(ready + rng.randint(30, 90), reach), 10))
        solomon = os.path.join(work, "T101.txt")
        write_solomon(solomon, "T101", 12, 60, rows)
        table = run(program, solomon, routes_dir)
        routes, cost = read_sol(os.path.join(routes_dir, "T101.sol"))
        check_routes("T101", routes, 12, [r[2] for r in rows], 60)
        dist = lambda a, b: math.hypot(rows[a][0] - rows[b][0], rows[a][1] - rows[b][1])
        total = 0.0
        for r in routes:
            clock, previous = rows[0][3], 0
            for c in r:
                clock = max(clock + rows[previous][5] + dist(previous, c), rows[c][3])
                if clock > rows[c][4] + 1e-2:
                    fail(f"T101: customer {c} reached at {clock:.3f} after {rows[c][4]}")
                previous = c
            if clock + rows[previous][5] + dist(previous, 0) > rows[0][4] + 1e-2:
                fail(f"T101: route {r} back after the depot closes")
            total += sum(dist(a, b) for a, b in zip([0] + r, r + [0]))
        if cost != f"{total:.2f}":
            fail(f"T101: Cost {cost}, recomputed {total:.2f}")
        if table["T101"][3] != cost:
            fail(f"T101: printed {table['T101'][3]}, file {cost}")
    print("ok")


if __name__ == "__main__":
    main()
