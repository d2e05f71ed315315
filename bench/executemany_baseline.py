#!/usr/bin/env python3
"""The baseline of saving: the rows a save stored, written again by Python's sqlite3
executemany into empty tables of the same schema, with the same settings of the engine.

    executemany_baseline.py SAVED TARGET [--skip-insert]

SAVED is a database a save wrote. Its tables and indexes (not its triggers: saving keeps
them idle and makes the marks at the end) are made in the new file TARGET, set up as the
program sets up a file it writes (WAL, synchronous=NORMAL, a 64 MB page cache, reads
through a memory map). Every row of every table is read into memory first, in the order
the save stored it, without the ids the engine assigns; then one transaction inserts them
all with one executemany per table. Prints the seconds of that transaction and the rows.
--skip-insert does everything but the inserts, so that the instructions of the inserts
alone are the difference of two runs under callgrind.
"""

import sqlite3
import sys
import time

# The order the save writes them in, the marks last.
TABLES = ["Meas", "ExchName", "RecPrd", "Objects", "OGData", "INCData", "TKGMNEM",
          "BothDirections"]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    saved, target = sys.argv[1], sys.argv[2]
    skip_insert = "--skip-insert" in sys.argv[3:]

    source = sqlite3.connect(saved)
    schema = [sql for (sql,) in source.execute(
        "SELECT sql FROM sqlite_master WHERE type IN ('table', 'index') AND sql IS NOT NULL "
        "AND name NOT LIKE 'sqlite_%' ORDER BY type DESC, rowid")]
    work = []
    for table in TABLES:
        (created,) = source.execute(
            "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", (table,)).fetchone()
        # The ids the engine assigns (the marks' key is an Objects id, given as it is).
        assigned = "AUTOINCREMENT" in created.upper()
        columns = [name for (_, name, _, _, _, pk) in source.execute(
            f'PRAGMA table_info("{table}")') if not (pk and assigned)]
        names = ", ".join(f'"{c}"' for c in columns)
        rows = source.execute(f'SELECT {names} FROM "{table}" ORDER BY rowid').fetchall()
        marks = ", ".join("?" * len(columns))
        work.append((f'INSERT INTO "{table}" ({names}) VALUES ({marks})', rows))
    source.close()

    db = sqlite3.connect(target, isolation_level=None)
    db.execute("PRAGMA journal_mode=WAL")
    db.execute("PRAGMA synchronous=NORMAL")
    db.execute("PRAGMA cache_size=-65536")
    db.execute("PRAGMA mmap_size=1073741824")
    for sql in schema:
        db.execute(sql)

    start = time.perf_counter()
    db.execute("BEGIN IMMEDIATE")
    if not skip_insert:
        for sql, rows in work:
            db.executemany(sql, rows)
    db.execute("COMMIT")
    seconds = time.perf_counter() - start
    db.close()
    print(f"executemany {seconds:.3f} s, {sum(len(rows) for _, rows in work)} rows")


if __name__ == "__main__":
    main()
