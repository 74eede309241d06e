"""SET and the SHOW of each setting: defaults, values, what they change, errors."""

import re

import h5py
import numpy as np
import pytest


@pytest.mark.parametrize("show, default, set_statement, rows", [
    ("LIBRARY BOUNDS", ["EARLIEST", "LATEST"], "LIBRARY BOUNDS V18 V110", ["V18", "V110"]),
    ("CACHE", ["521", "1048576", "0.750000"], "CACHE SLOTS 1009 SIZE 4194304 PREEMPTION 0.5",
     ["1009", "4194304", "0.500000"]),
    ("CACHE", ["521", "1048576", "0.750000"], "CACHE PREEMPTION 1 SIZE 0x100", ["521", "256", "1.000000"]),
    ("FLUSH", ["DISABLE"], "FLUSH ENABLE", ["GLOBAL"]),
    ("FLUSH", ["DISABLE"], "FLUSH ENABLE LOCAL", ["LOCAL"]),
    ("FLUSH", ["DISABLE"], "FLUSH ENABLE GLOBAL", ["GLOBAL"]),
    ("DEBUG", ["DISABLE"], "DEBUG DISABLE", ["DISABLE"]),
])
def test_setting_is_kept_until_the_process_ends(kelvo, show, default, set_statement, rows):
    assert kelvo.rows(f"SHOW {show}") == default
    assert kelvo.rows(f"SET {set_statement}", f"SHOW {show}") == rows
    assert kelvo.rows(f"SHOW {show}") == default


@pytest.mark.parametrize("name, change", [
    ("LIBRARY BOUNDS", "LATEST LATEST"), ("CACHE", "SLOTS 7"), ("THREAD", "3"), ("PLUGIN PATH", "."),
    ("EXTERNAL LINK PREFIX", ".")])
def test_default_is_what_a_new_process_begins_with(kelvo, name, change):
    begin = kelvo.rows(f"SHOW {name}")
    changed = kelvo.rows(f"SET {name} {change}", f"SHOW {name}")
    assert changed != begin
    assert kelvo.rows(f"SET {name} {change}", f"SET {name} DEFAULT", f"SHOW {name}") == begin


def test_flush_is_disabled_again(kelvo):
    assert kelvo.rows("SET FLUSH ENABLE LOCAL", "SET FLUSH DISABLE", "SHOW FLUSH") == ["DISABLE"]


def test_cache_parts_left_out_stay_as_they_are(kelvo):
    assert kelvo.rows("SET CACHE SLOTS 7", "SET CACHE SIZE 100", "SHOW CACHE") == ["7", "100", "0.750000"]


def test_threads(kelvo):
    assert 1 <= int(kelvo.row("SHOW THREAD")) <= 256
    assert kelvo.rows("SET THREAD 1", "SHOW THREAD", "SET THREAD 256", "SHOW THREAD") == ["1", "256"]


def test_directories_are_made_absolute(kelvo):
    kelvo.path("a").mkdir()
    kelvo.path("b").mkdir()
    assert kelvo.rows("SET EXTERNAL LINK PREFIX a", "USE DIRECTORY b", "SHOW EXTERNAL LINK PREFIX") == [
        str(kelvo.path("a"))]
    assert kelvo.rows("SET PLUGIN PATH a, ~/b", "SHOW PLUGIN PATH") == [str(kelvo.path("a")), str(kelvo.path("b"))]
    assert kelvo.rows("SHOW EXTERNAL LINK PREFIX") == []


def superblock_version(path):
    return path.read_bytes()[8]


def test_library_bounds_are_those_of_files_created_or_used_after_them(kelvo):
    kelvo.rows("CREATE FILE old.h5", "SET LIBRARY BOUNDS V110 LATEST", "CREATE FILE new.h5")
    assert superblock_version(kelvo.path("old.h5")) == 0
    assert superblock_version(kelvo.path("new.h5")) == 3


def test_flush_writes_what_closing_would(kelvo):
    for setting in ("ENABLE GLOBAL", "ENABLE LOCAL", "DISABLE"):
        kelvo.rows(f"SET FLUSH {setting}", "CREATE OR REPLACE FILE a.h5", "USE FILE a.h5",
                   "CREATE DATASET x INT [2] VALUES (1, 2)", "INSERT INTO x[0] VALUES (7)")
        with h5py.File(kelvo.path("a.h5")) as file:
            assert list(file["x"]) == [7, 2]


def test_cache_settings_read_the_same_values(kelvo):
    values = np.arange(60, dtype="i4").reshape(6, 10)
    with h5py.File(kelvo.path("a.h5"), "w") as file:
        file.create_dataset("x", data=values, chunks=(3, 2), compression="gzip")
    rows = kelvo.rows("USE FILE a.h5", "SELECT VALUE FROM x WHERE VALUE >= 0")
    assert rows == [str(value) for value in values.flat]
    for cache in ("SLOTS 1 SIZE 0 PREEMPTION 0", "SLOTS 10007 SIZE 100000000"):
        assert kelvo.rows("USE FILE a.h5", f"SET CACHE {cache}", "SELECT VALUE FROM x WHERE VALUE >= 0") == rows


@pytest.mark.parametrize("statement, error", [
    ("SET", (-1, "Expected LIBRARY, CACHE, ATOMIC, EXTERNAL, FLUSH, THREAD, PLUGIN or DEBUG, "
                 "found the end of the statement", 4)),
    ("SET LIBRARY BOUNDS V18", (-1, "Expected EARLIEST, V18, V110 or LATEST, found the end of the statement", 23)),
    ("SET LIBRARY BOUNDS V19 LATEST", (-1, 'Expected EARLIEST, V18, V110 or LATEST, found "V19"', 20)),
    ("SET LIBRARY BOUNDS LATEST V18",
     (-6, "Library bounds LATEST to V18 are not possible: the second is V18 or later, and not before the first")),
    ("SET LIBRARY BOUNDS EARLIEST EARLIEST",
     (-6, "Library bounds EARLIEST to EARLIEST are not possible: the second is V18 or later, and not before the first")),
    ("SET CACHE", (-1, "Expected SLOTS, SIZE, PREEMPTION or DEFAULT, found the end of the statement", 10)),
    ("SET CACHE SLOTS x", (-1, 'Expected a number of slots, found "x"', 17)),
    ("SET CACHE SLOTS 0", (-6, "The chunk cache needs at least 1 slot")),
    ("SET CACHE SLOTS 100000001", (-6, "Value 100000001 is too large for a number of slots (at most 100000000)")),
    ("SET CACHE SIZE 1 SIZE 2", (-1, 'Expected SLOTS, PREEMPTION or the end of the statement, found "SIZE"', 18)),
    ("SET CACHE PREEMPTION x", (-1, 'Expected a number from 0 to 1, found "x"', 22)),
    ("SET CACHE PREEMPTION 1.5", (-6, "PREEMPTION 1.5 is not from 0 to 1")),
    ("SET CACHE PREEMPTION -1", (-6, "PREEMPTION -1 is not from 0 to 1")),
    ("SET ATOMIC ENABLE", (-7, "This engine was built without MPI")),
    ("SET ATOMIC DISABLE", (-7, "This engine was built without MPI")),
    ("SET ATOMIC", (-1, "Expected ENABLE or DISABLE, found the end of the statement", 11)),
    ("SET EXTERNAL LINK PREFIX", (-1, "Expected a directory or DEFAULT, found the end of the statement", 25)),
    ("SET EXTERNAL LINK PREFIX nope", (-3, 'Directory "{}/nope" does not exist')),
    ("SET EXTERNAL LINK PREFIX file", (-5, '"{}/file" is a file, not a directory')),
    ("SET FLUSH", (-1, "Expected ENABLE or DISABLE, found the end of the statement", 10)),
    ("SET FLUSH ENABLE ALL", (-1, 'Expected LOCAL, GLOBAL or the end of the statement, found "ALL"', 18)),
    ("SET THREAD 0", (-6, "A number of threads is from 1 to 256")),
    ("SET THREAD 257", (-6, "Value 257 is too large for a number of threads (at most 256)")),
    ("SET THREAD -1", (-1, 'Expected a number of threads, found "-"', 12)),
    ("SET PLUGIN PATH nope", (-3, 'Directory "{}/nope" does not exist')),
    ("SET PLUGIN PATH ., nope", (-3, 'Directory "{}/nope" does not exist')),
    ("SET PLUGIN PATH .,", (-1, "Expected a directory or DEFAULT, found the end of the statement", 19)),
    ("SET DEBUG", (-1, "Expected ENABLE or DISABLE, found the end of the statement", 10)),
])
def test_errors(kelvo, statement, error):
    kelvo.path("file").touch()
    status, message, *position = error
    assert kelvo.error(statement) == (status, message.format(kelvo.folder), *position)


# --- What SET DEBUG shows ---

def debug_lines(output):
    """Without the times."""
    lines = [line for line in output.decode().splitlines() if line.startswith("[debug] ")]
    return [re.sub(r"\d+\.\d{3} ms$", "TIME", line.removeprefix("[debug] ")) for line in lines]


def test_debug_lines_tell_what_a_statement_did(kelvo):
    with h5py.File(kelvo.path("a.h5"), "w") as file:
        file["g/x"] = np.arange(10, dtype="i4")
    file = kelvo.path("a.h5")
    answer = kelvo.run("SET DEBUG ENABLE", "USE FILE a.h5", "USE GROUP g", "select * from x[2:5]",
                       "INSERT INTO x[0] VALUES (7)", "SHOW DEBUG", "SET DEBUG DISABLE", "SHOW USE GROUP")
    assert debug_lines(answer.output) == [
        "statement: USE FILE a.h5", "form: USE FILE", "status: 0, 0 elements returned, TIME",
        "statement: USE GROUP g", "form: USE GROUP", f'object: "/g" in file "{file}"',
        "status: 0, 0 elements returned, TIME",
        "statement: select * from x[2:5]", "form: SELECT", f'object: "/g/x" in file "{file}"',
        "read: 3 elements, 12 bytes", "status: 0, 3 elements returned, TIME",
        "statement: INSERT INTO x[0] VALUES (7)", "form: INSERT", f'object: "/g/x" in file "{file}"',
        "written: 1 elements, 4 bytes", "status: 0, 0 elements returned, TIME",
        "statement: SHOW DEBUG", "form: SHOW DEBUG", "status: 0, 1 elements returned, TIME",
        "statement: SET DEBUG DISABLE", "form: SET DEBUG", "status: 0, 0 elements returned, TIME"]
    assert [row for row in answer.rows if not row.startswith("[debug] ")] == ["2", "3", "4", "ENABLE", "/g"]


def test_debug_lines_of_text_that_is_no_statement(kelvo):
    answer = kelvo.run("SET DEBUG ENABLE", "SHOW NOTHING")
    assert debug_lines(answer.output) == ["statement: SHOW NOTHING", "form: SHOW",
                                          "status: -1, 0 elements returned, TIME"]


def test_debug_lines_hold_the_libraries_own_reasons(kelvo):
    with h5py.File(kelvo.path("a.h5"), "w") as file:
        dataset = file.create_dataset("x", (1000,), "i4", chunks=(1000,), compression="gzip")
        dataset[:] = 1
        offset = dataset.id.get_chunk_info(0).byte_offset
    data = bytearray(kelvo.path("a.h5").read_bytes())
    data[offset:offset + 8] = b"\xff" * 8
    kelvo.path("a.h5").write_bytes(data)
    answer = kelvo.run("SET DEBUG ENABLE", "USE FILE a.h5", "SELECT * FROM x")
    assert answer.status == -9
    stack = [line for line in debug_lines(answer.output) if line.startswith("hdf5: ")]
    assert stack[0].startswith("hdf5: H5Dread: ")
    assert any("inflate" in line for line in stack)


def test_debug_lines_hold_no_secret(kelvo):
    answer = kelvo.run("SET DEBUG ENABLE", 'USE FILE "http://me:hidden@127.0.0.1:1/x.h5?key=hidden"')
    assert answer.status != 0
    assert len(debug_lines(answer.output)) >= 3 and b"hidden" not in answer.output
