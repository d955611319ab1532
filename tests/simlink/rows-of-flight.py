#!/usr/bin/env python3
# Whether every row of a traced flight is a row of the flight the simulator
# replayed (held between its rows), within 1e-6 relative: the clock aside,
# which the simulator runs on its own. rows-of-flight.py FLIGHT.csv TRACE.csv
import csv, sys
def rows(p):
    with open(p) as f:
        r = list(csv.reader(f))
    return r[0], [[float(x) for x in row] for row in r[1:]]
fh, fr = rows(sys.argv[1]); th, tr = rows(sys.argv[2])
skip = {"time", "clock_hours", "clock_minutes", "clock_seconds"}
cols = [c for c in th if c in fh and c not in skip]
fi = [fh.index(c) for c in cols]; ti = [th.index(c) for c in cols]
close = lambda a, b: abs(a - b) <= 1e-6 * max(1, abs(a), abs(b))
bad = 0
for k, row in enumerate(tr):
    if not any(all(close(row[t], f[i]) for t, i in zip(ti, fi)) for f in fr):
        bad += 1
        if bad == 1:
            best = min(fr, key=lambda f: sum(not close(row[t], f[i]) for t, i in zip(ti, fi)))
            print("row", k + 1, "is no row of the flight:", [(c, row[t], best[i]) for c, t, i in zip(cols, ti, fi) if not close(row[t], best[i])][:5])
print(f"{len(tr) - bad} of {len(tr)} rows are rows of the flight")
sys.exit(1 if bad else 0)
