#!/usr/bin/env python3
"""A printer host for the tests, answering as OctoPrint's, Moonraker's and
PrusaLink's documented APIs do, and with every error they give.

The first part of a request's path picks how it answers (the program keeps
a URL's path as the base): /octoprint/api/version, /prusalink-busy/...
Uploaded files land in DIR/<behaviour>/<name>; every request is recorded,
one JSON line each, in DIR/requests.log. The port goes into DIR/port once
the server listens on 127.0.0.1.

Behaviours that hold the program: -stall takes the upload and never
answers; -slowread never reads the upload; -trickle answers it with a
million bytes announced, four a second; -infostall and -infotrickle do the
same to the first question of the kind (a GET). Each writes its behaviour,
one line, in DIR/waiting.log once it holds the request.

    fake_printer_host.py DIR KEY [CERTIFICATE PRIVATE_KEY]

With a certificate and its key it speaks HTTPS instead.
"""
import hashlib
import http.server
import json
import os
import ssl
import sys
import time

DIR, KEY = sys.argv[1], sys.argv[2]

VERSIONS = {
    "octoprint": {"api": "0.1", "server": "1.9.3", "text": "OctoPrint 1.9.3"},
    "prusalink": {"api": "2.0.0", "server": "2.1.2", "text": "PrusaLink",
                  "capabilities": {"upload-by-put": True}},
}
MOONRAKER_INFO = {"result": {"klippy_connected": False, "klippy_state": "disconnected",
                             "components": ["file_manager"], "moonraker_version": "v0.9"}}


def kind_of(behaviour):
    return behaviour.split("-")[0]


def unquoted(text):
    """The quoted string's value up to its closing quote, its quoted pairs
    (\\") taken back, as the hosts' header readers do."""
    out, escaped = "", False
    for c in text:
        if escaped:
            out, escaped = out + c, False
        elif c == "\\":
            escaped = True
        elif c == '"':
            break
        else:
            out += c
    return out


def parse_multipart(body, content_type):
    boundary = content_type.split("boundary=", 1)[1].encode()
    fields, file_name, file_bytes = {}, None, None
    for part in body.split(b"--" + boundary)[1:]:
        if part.startswith(b"--"):
            break
        head, _, data = part[2:].partition(b"\r\n\r\n")
        data = data[:-2]  # the CRLF before the next boundary
        disposition = head.split(b"\r\n")[0].decode()
        name = disposition.split('name="', 1)[1].split('"', 1)[0]
        if 'filename="' in disposition:
            file_name = unquoted(disposition.split('filename="', 1)[1])
            file_bytes = data
        else:
            fields[name] = data.decode()
    return fields, file_name, file_bytes


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=None, headers=()):
        data = b"" if body is None else (body if isinstance(body, bytes) else json.dumps(body).encode())
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if body is not None and not isinstance(body, bytes):
            self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def waiting(self, behaviour):
        with open(os.path.join(DIR, "waiting.log"), "a") as log:
            log.write(behaviour + "\n")

    def hold(self, behaviour):
        self.waiting(behaviour)
        time.sleep(600)

    def trickle(self, behaviour, status):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", "1000000")
        self.end_headers()
        self.wfile.flush()
        self.waiting(behaviour)
        try:
            while True:
                self.wfile.write(b"    ")
                self.wfile.flush()
                time.sleep(1)
        except OSError:
            pass

    def read_body(self):
        length = self.headers.get("Content-Length")
        return self.rfile.read(int(length)) if length is not None else b""

    def record(self, body_length):
        entry = {"method": self.command, "path": self.path, "headers": dict(self.headers.items()),
                 "body_length": body_length}
        with open(os.path.join(DIR, "requests.log"), "a") as log:
            log.write(json.dumps(entry) + "\n")

    def store(self, behaviour, name, data):
        folder = os.path.join(DIR, behaviour)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, os.path.basename(name)), "wb") as out:
            out.write(data)

    def handle_any(self):
        behaviour = self.path.split("/", 2)[1]
        if self.command != "GET" and behaviour.endswith("-slowread"):
            self.record(0)
            return self.hold(behaviour)
        if self.command == "GET" and behaviour.endswith("-infostall"):
            self.record(0)
            return self.hold(behaviour)
        if self.command == "GET" and behaviour.endswith("-infotrickle"):
            self.record(0)
            return self.trickle(behaviour, 200)
        if self.command == "POST" and "Content-Length" not in self.headers:
            self.record(0)
            return self.answer(411, {"error": "Length Required"})
        body = self.read_body()
        self.record(len(body))
        parts = self.path.split("/", 2)
        behaviour, rest = parts[1], "/" + (parts[2] if len(parts) > 2 else "")
        kind = kind_of(behaviour)
        if behaviour == "redirect":
            return self.answer(302, b"", [("Location", "https://elsewhere.example/upload")])
        if behaviour == "proxy":  # a reverse proxy's own refusal, as nginx writes it
            if self.command == "GET":
                return self.answer(200, VERSIONS["octoprint"]) if rest == "/api/version" else self.answer(404, b"")
            return self.answer(413, b"<html><body>413 Request Entity Too Large</body></html>",
                               [("Content-Type", "text/html")])
        if behaviour == "notjson":
            return self.answer(200, b"<html><body>Welcome</body></html>", [("Content-Type", "text/html")])
        key_ok = self.headers.get("X-Api-Key") == KEY
        if self.command == "GET":
            if rest == "/server/info" and kind == "moonraker":
                return self.answer(200 if key_ok else 401, MOONRAKER_INFO if key_ok else {"error": {"code": 401, "message": "Unauthorized"}})
            if rest == "/api/version" and kind in VERSIONS:
                if not key_ok:
                    return self.answer(403 if kind == "octoprint" else 401, {"error": "Forbidden"})
                return self.answer(200, VERSIONS[kind])
            return self.answer(404, {"error": "Not Found"})
        if behaviour.endswith("-stall"):
            return self.hold(behaviour)
        if behaviour.endswith("-trickle"):
            return self.trickle(behaviour, 201)
        if kind == "octoprint" and self.command == "POST" and rest == "/api/files/local":
            if not key_ok:
                return self.answer(403, {"error": "Forbidden"})
            if behaviour == "octoprint-busy":
                return self.answer(409, {"error": "Trying to overwrite file that is currently being printed"})
            if behaviour == "octoprint-large":
                return self.answer(400, {"error": "File too large"})
            fields, name, data = parse_multipart(body, self.headers["Content-Type"])
            self.store(behaviour, name, data)
            if behaviour == "octoprint-bigheader":  # stored, then a header past every limit
                return self.answer(201, {"done": True}, [("X-Padding", "a" * (4 * 1024 * 1024))])
            if behaviour == "octoprint-unreadable":  # stored, but its answer is a page
                return self.answer(201, b"<html><body>Created</body></html>", [("Content-Type", "text/html")])
            if behaviour == "octoprint-hostile":  # a path that would take the terminal over
                name = "\x1b]0;PWNED\x07\x1b[2J\x1b[31m\u009b1mvisi\u00e8re.g"
            printing = fields.get("print") == "true" and behaviour != "octoprint-offline"
            return self.answer(201, {"done": True, "effectivePrint": printing,
                                     "effectiveSelect": fields.get("select") == "true",
                                     "files": {"local": {"name": name, "origin": "local", "path": name}}},
                               [("Location", "http://127.0.0.1/api/files/local/" + name)])
        if kind == "moonraker" and self.command == "POST" and rest == "/server/files/upload":
            if not key_ok:
                return self.answer(401, {"error": {"code": 401, "message": "Unauthorized"}})
            if behaviour == "moonraker-busy":
                return self.answer(403, {"error": {"code": 403, "message": "File is loaded, upload not permitted"}})
            fields, name, data = parse_multipart(body, self.headers["Content-Type"])
            if behaviour == "moonraker-checksum" or hashlib.sha256(data).hexdigest() != fields.get("checksum"):
                return self.answer(422, {"error": {"code": 422, "message": "File checksum mismatch"}})
            self.store(behaviour, name, data)
            return self.answer(201, {"item": {"path": name, "root": fields.get("root")},
                                     "print_started": False, "print_queued": False, "action": "create_file"})
        if kind == "prusalink" and self.command == "PUT" and rest.startswith("/api/v1/files/"):
            if not key_ok:
                return self.answer(401, b"")
            storage, name = rest[len("/api/v1/files/"):].split("/", 1)
            if storage != "usb":
                return self.answer(404, {"title": "Not Found", "message": "Storage not found"})
            if behaviour == "prusalink-busy":
                return self.answer(409, b"")
            self.store(behaviour, name, body)
            return self.answer(201, None)
        return self.answer(404, {"error": "Not Found"})

    do_GET = do_POST = do_PUT = handle_any


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
if len(sys.argv) > 4:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[3], sys.argv[4])
    server.socket = context.wrap_socket(server.socket, server_side=True)
with open(os.path.join(DIR, "port.tmp"), "w") as out:
    out.write(str(server.server_address[1]))
os.rename(os.path.join(DIR, "port.tmp"), os.path.join(DIR, "port"))
server.serve_forever()
