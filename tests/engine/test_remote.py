"""Files behind addresses, served by a real server on this machine that each test starts and stops itself."""

import os
import shutil
import socket
import subprocess
import time

import h5py
import numpy as np
import pytest

REFUSED = -8
MISSING = -3
UNAVAILABLE = -7
DAMAGED = -9

CONFIGURATION = """
daemon off;
master_process off;
worker_processes 1;
pid {folder}/nginx.pid;
error_log {folder}/error.log;
events {{ worker_connections 64; }}
http {{
  access_log {folder}/access.log combined;
  log_format combined_with_credentials '$request "$http_authorization"';
  client_body_temp_path {folder}/tmp; proxy_temp_path {folder}/tmp; fastcgi_temp_path {folder}/tmp;
  uwsgi_temp_path {folder}/tmp; scgi_temp_path {folder}/tmp;
  server {{
    listen 127.0.0.1:{port};
    root {folder}/files;
    location /whole/ {{ alias {folder}/files/; max_ranges 0; }}
    location /moved/ {{ return 301 http://127.0.0.1:{port}/x.h5; }}
    location /forbidden/ {{ return 403; }}
    location /broken/ {{ return 503; }}
    location /bucket/ {{ alias {folder}/files/; access_log {folder}/bucket.log combined_with_credentials; }}
  }}
}}
"""


def free_port():
    with socket.socket() as listener:
        listener.bind(("127.0.0.1", 0))
        return listener.getsockname()[1]


class Server:
    def __init__(self, folder):
        self.folder = folder
        self.files = folder / "files"
        self.files.mkdir(parents=True)
        (folder / "tmp").mkdir()
        self.port = free_port()
        self.root = f"http://127.0.0.1:{self.port}"
        configuration = folder / "nginx.conf"
        configuration.write_text(("user root;\n" if os.geteuid() == 0 else "")
                                 + CONFIGURATION.format(folder=folder, port=self.port))
        nginx = shutil.which("nginx", path=f"{os.environ['PATH']}:/usr/sbin")
        assert nginx is not None, "nginx-light is not installed"
        self.process = subprocess.Popen([nginx, "-p", folder, "-c", configuration, "-e", folder / "error.log"])
        self.wait_until_it_listens()

    def wait_until_it_listens(self):
        deadline = time.monotonic() + 20
        while True:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                assert self.process.poll() is None, (self.folder / "error.log").read_text()
                assert time.monotonic() < deadline
                time.sleep(0.02)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=20)

    def log(self, name="access.log"):
        """Nginx writes a request's line once that is done, which may be a moment later than its answer."""
        return (self.folder / name).read_text()


@pytest.fixture
def server(tmp_path_factory):
    server = Server(tmp_path_factory.mktemp("server"))
    yield server
    server.stop()


@pytest.fixture
def remote(server):
    """The address of a file with one dataset of each storage."""
    with h5py.File(server.files / "x.h5", "w") as file:
        file["numbers"] = np.arange(5, dtype="int32")
        file["large"] = np.arange(100_000, dtype="int64")
        file.create_dataset("packed", data=np.arange(1000) / 8, compression="gzip", chunks=(100,))
        file["words"] = ["one", "two"]
        file.create_group("group")
        file["numbers"].attrs["units"] = "K"
    return f"{server.root}/x.h5"


def with_environment(kelvo, monkeypatch, **variables):
    clean = kelvo.environment()
    monkeypatch.setattr(kelvo, "environment", lambda: clean | variables)


def test_reading(kelvo, remote):
    assert kelvo.rows(f"USE FILE {remote}", "SHOW USE FILE", "SHOW DATASET", "SHOW GROUP", "SELECT * FROM numbers",
                      "SELECT * FROM numbers@units", "SELECT * FROM words", "SHOW DIMENSION large") == [
        remote, "large", "numbers", "packed", "words", "group", "0", "1", "2", "3", "4", "K", "one", "two", "100000"]


def test_reading_large_and_filtered_data(kelvo, remote):
    assert kelvo.rows(f"USE FILE {remote}", "SELECT * FROM large") == [str(value) for value in range(100_000)]
    assert kelvo.rows(f"USE FILE {remote}", "SELECT * FROM packed") == [f"{value / 8:f}" for value in range(1000)]


def test_reading_by_ranges(kelvo, server, remote):
    kelvo.rows(f"SELECT * FROM /numbers IN {remote}")
    server.stop()  # so that its log is whole
    requests = server.log().splitlines()
    assert {request.split('" ')[1].split()[0] for request in requests if '"GET' in request} == {"206"}


def test_in_clause_and_other_files_in_use(kelvo, remote):
    with h5py.File(kelvo.path("local.h5"), "w") as file:
        file["numbers"] = [7]
    assert kelvo.rows("USE FILE local.h5", f"SELECT * FROM /numbers[4] IN {remote}", "SELECT * FROM numbers",
                      f"USE FILE {remote}", "CLOSE FILE", "SELECT * FROM numbers") == ["4", "7", "7"]


@pytest.mark.parametrize("statement", ["CREATE GROUP g", "INSERT INTO numbers VALUES (0)",
                                       "CREATE ATTRIBUTE numbers@x INT VALUES (1)"])
def test_writing(kelvo, server, remote, statement):
    before = (server.files / "x.h5").read_bytes()
    assert kelvo.error(f"USE FILE {remote}", statement) == (
        REFUSED, f'File "{remote}" is remote and cannot be written (copy it to this machine)')
    assert (server.files / "x.h5").read_bytes() == before


def test_reading_goes_on_after_writing_was_refused(kelvo, remote):
    script = kelvo.path("s")
    script.write_text(f"USE FILE {remote}\nCREATE GROUP g\nSELECT * FROM numbers[1:3]\nexit\n")
    with open(script, "rb") as lines:
        finished = subprocess.run([kelvo.program, "--no-status"], cwd=kelvo.folder, env=kelvo.environment(), stdin=lines,
                                  stdout=subprocess.PIPE, timeout=60, check=True)
    rows = finished.stdout.decode().splitlines()
    assert [row for row in rows if row in ("1", "2")] == ["1", "2"]


def test_creating(kelvo, server):
    assert kelvo.error(f"CREATE FILE {server.root}/new.h5") == (
        REFUSED, f'File "{server.root}/new.h5" is remote and cannot be created')


def test_missing_file(kelvo, server):
    assert kelvo.error(f"USE FILE {server.root}/none.h5") == (
        MISSING, f'File "{server.root}/none.h5" does not exist (the server answered 404)')


def test_refused_connection(kelvo):
    port = free_port()
    assert kelvo.error(f"USE FILE http://127.0.0.1:{port}/x.h5") == (
        REFUSED, f'File "http://127.0.0.1:{port}/x.h5" cannot be opened: Couldn\'t connect to server')


def test_unknown_host(kelvo):
    assert kelvo.error("USE FILE http://no-such-host.invalid/x.h5") == (
        REFUSED, 'File "http://no-such-host.invalid/x.h5" cannot be opened: Couldn\'t resolve host name')


def test_server_without_ranges(kelvo, server, remote):
    address = f"{server.root}/whole/x.h5"
    assert kelvo.error(f"USE FILE {address}") == (
        REFUSED, f'File "{address}" cannot be opened: its server does not deliver parts of files (range requests); copy '
                 'the file to this machine')


@pytest.mark.parametrize("place, answer", [("forbidden", 403), ("broken", 503)])
def test_server_that_refuses(kelvo, server, place, answer):
    address = f"{server.root}/{place}/x.h5"
    assert kelvo.error(f"USE FILE {address}") == (
        REFUSED, f'File "{address}" cannot be opened: the server answered {answer}')


def test_moved_file(kelvo, server, remote):
    address = f"{server.root}/moved/x.h5"
    assert kelvo.error(f"USE FILE {address}") == (REFUSED, f'File "{address}" has moved to "{remote}"')


def test_empty_file(kelvo, server):
    (server.files / "empty.h5").touch()
    address = f"{server.root}/empty.h5"
    assert kelvo.error(f"USE FILE {address}") == (DAMAGED, f'File "{address}" is not an HDF5 file: it is empty')


def test_not_an_hdf5_file(kelvo, server):
    (server.files / "page.h5").write_text("<html>" + "x" * 4000)
    address = f"{server.root}/page.h5"
    assert kelvo.error(f"USE FILE {address}") == (DAMAGED, f'File "{address}" is not an HDF5 file')


def test_truncated_file(kelvo, server, remote):
    content = (server.files / "x.h5").read_bytes()
    (server.files / "cut.h5").write_bytes(content[:-1])
    address = f"{server.root}/cut.h5"
    assert kelvo.error(f"USE FILE {address}") == (
        DAMAGED, f'File "{address}" is truncated: it has {len(content) - 1} of {len(content)} bytes; copy it again from '
                 'its source')


def test_server_that_dies(kelvo, server, remote):
    """A file in use whose server is gone is an error, not a wait."""
    with subprocess.Popen([kelvo.program, "--no-status"], cwd=kelvo.folder, env=kelvo.environment(),
                          stdin=subprocess.PIPE, stdout=subprocess.PIPE) as session:
        session.stdin.write(f"USE FILE {remote}\nSHOW USE FILE\n".encode())
        session.stdin.flush()
        while remote.encode() not in (line := session.stdout.readline()) or b"USE FILE" in line:
            assert line
        server.stop()
        session.stdin.write(b"SELECT * FROM large\nexit\n")
        session.stdin.close()
        assert b"(status -9)" in session.stdout.read()


# --- secrets ---


def test_user_and_password_are_neither_sent_nor_shown(kelvo, server, remote):
    address = f'"http://me:secret@127.0.0.1:{server.port}/x.h5"'
    answer = kelvo.run("SET DEBUG ENABLE", f"USE FILE {address}")
    assert (answer.status, answer.message) == (
        UNAVAILABLE, f'File "http://***@127.0.0.1:{server.port}/x.h5" cannot be opened: an address cannot hold a user\'s '
                     'name and password')
    assert b"secret" not in answer.output and b"me:" not in answer.output


def test_what_stands_behind_the_question_mark_is_sent_but_not_shown(kelvo, server, remote):
    answer = kelvo.run("SET DEBUG ENABLE", f'USE FILE "{remote}?Signature=secret"', "SELECT * FROM numbers",
                       f'USE FILE "{server.root}/none.h5?Signature=secret"')
    assert (answer.status, answer.message) == (
        MISSING, f'File "{server.root}/none.h5?***" does not exist (the server answered 404)')
    assert b"secret" not in answer.output
    assert [row for row in answer.rows if row.isdigit()] == ["0", "1", "2", "3", "4"]
    assert "x.h5?Signature=secret" in server.log()


CREDENTIALS = {"AWS_ACCESS_KEY_ID": "key-of-test", "AWS_SECRET_ACCESS_KEY": "secret-of-test", "AWS_REGION": "eu-north-1"}


def test_store_without_credentials(kelvo, server, remote, monkeypatch):
    with_environment(kelvo, monkeypatch, AWS_ENDPOINT_URL=server.root)
    assert kelvo.rows("USE FILE s3://bucket/x.h5", "SHOW USE FILE", "SELECT * FROM numbers") == [
        "s3://bucket/x.h5", "0", "1", "2", "3", "4"]
    server.stop()
    assert '"-"' in server.log("bucket.log") and "Credential" not in server.log("bucket.log")


def test_store_with_credentials(kelvo, server, remote, monkeypatch):
    with_environment(kelvo, monkeypatch, AWS_ENDPOINT_URL=server.root, **CREDENTIALS)
    answer = kelvo.run("SET DEBUG ENABLE", "USE FILE s3://bucket/x.h5", "SELECT * FROM numbers",
                       "USE FILE s3://bucket/none.h5")
    assert [row for row in answer.rows if row.isdigit()] == ["0", "1", "2", "3", "4"]
    assert answer.status == DAMAGED
    assert b"of-test" not in answer.output
    server.stop()
    requests = server.log("bucket.log")
    assert "Credential=key-of-test/" in requests and "/eu-north-1/s3/aws4_request" in requests
    assert "secret-of-test" not in requests


def test_credentials_are_for_stores_alone(kelvo, server, remote, monkeypatch):
    with_environment(kelvo, monkeypatch, **CREDENTIALS)
    address = f"{server.root}/bucket/x.h5"
    assert kelvo.rows(f"USE FILE {address}", "SELECT * FROM numbers[0]") == ["0"]
    server.stop()
    assert "Credential" not in server.log("bucket.log")


def test_session_token(kelvo, server, remote, monkeypatch):
    with_environment(kelvo, monkeypatch, AWS_ENDPOINT_URL=server.root, AWS_SESSION_TOKEN="token-of-test", **CREDENTIALS)
    assert kelvo.error("USE FILE s3://bucket/x.h5") == (
        UNAVAILABLE, 'File "s3://bucket/x.h5" cannot be opened: this HDF5 library does not send AWS_SESSION_TOKEN')


@pytest.mark.parametrize("name, longest", [("AWS_ACCESS_KEY_ID", 128), ("AWS_SECRET_ACCESS_KEY", 128),
                                           ("AWS_REGION", 32)])
def test_credentials_that_are_too_long(kelvo, server, remote, monkeypatch, name, longest):
    with_environment(kelvo, monkeypatch, **{**CREDENTIALS, "AWS_ENDPOINT_URL": server.root, name: "n" * (longest + 1)})
    assert kelvo.error("USE FILE s3://bucket/x.h5") == (
        -6, f"{name} has more than {longest} bytes, all that the HDF5 library takes")


@pytest.mark.parametrize("address", ["s3://", "s3://bucket", "s3://bucket/", "s3:///key"])
def test_store_addresses_that_are_none(kelvo, address):
    assert kelvo.error(f"USE FILE {address}") == (
        REFUSED, f'File "{address}" cannot be opened: an s3 address is s3://bucket/key')


# --- reach ---


def test_link_beside_a_remote_file(kelvo, server, remote):
    with h5py.File(server.files / "a.h5", "w") as file:
        file["l"] = h5py.ExternalLink("x.h5", "/numbers")
    assert kelvo.rows(f"USE FILE {server.root}/a.h5", "SELECT * FROM l") == ["0", "1", "2", "3", "4"]


@pytest.mark.parametrize("target", ["/etc/passwd", "../x.h5", "http://127.0.0.1:9/x.h5"])
def test_link_out_of_a_remote_directory(kelvo, server, target):
    with h5py.File(server.files / "a.h5", "w") as file:
        file["l"] = h5py.ExternalLink(target, "/numbers")
    assert kelvo.error(f"USE FILE {server.root}/a.h5", "SELECT * FROM l") == (
        REFUSED, f'External link "/l" reaches for "{target}", outside the directory of its remote file (USE FILE opens it '
                 'by its own name)')


def test_virtual_dataset_in_a_remote_file(kelvo, server, remote):
    layout = h5py.VirtualLayout((5,), "int32")
    layout[:] = h5py.VirtualSource("x.h5", "numbers", (5,))
    with h5py.File(server.files / "v.h5", "w") as file:
        file.create_virtual_dataset("v", layout)
    assert kelvo.error(f"USE FILE {server.root}/v.h5", "SELECT * FROM v") == (
        UNAVAILABLE, 'Dataset "/v" takes data from "x.h5", which is not followed from a remote file; copy both to this '
                     'machine')


def test_raw_data_of_a_remote_file(kelvo, server):
    with h5py.File(server.files / "r.h5", "w") as file:
        file.create_dataset("r", (4,), "uint8", external=[("/etc/passwd", 0, 4)])
    assert kelvo.error(f"USE FILE {server.root}/r.h5", "SELECT * FROM r") == (
        UNAVAILABLE, 'Dataset "/r" takes data from "/etc/passwd", which is not followed from a remote file; copy both to '
                     'this machine')
