#!/usr/bin/env python3
"""TLS test server for the HTTPS client tests. Listens on 127.0.0.1 only.

Usage: tls_test_server.py WORK_DIR

Creates a throwaway CA and certificates in WORK_DIR with the openssl command, then
serves HTTPS on three ephemeral ports:
  good      certificate for "localhost", signed by the test CA (WORK_DIR/ca.pem)
  wronghost certificate for "other.invalid", signed by the test CA
  selfsigned self-signed certificate for "localhost", not in the CA file
  tls11     the good certificate, but speaking nothing newer than TLS 1.1
and prints one line "READY <good> <wronghost> <selfsigned> <tls11>". It exits when its standard
input closes (the test process ended) or after a fixed lifetime.

Responses are chosen by the request path:
  /plain            200 with "hello", ended by close notify
  /chunked          200 chunked, a 4-byte and a 5-byte chunk
  /status/NNN       status NNN with a short body
  /noblank          a header block without the blank line, then close
  /hang             reads the request and never answers
  /drip...          200 with a 40-byte body sent one byte every 200 ms (8 s in all), then close
  /stall            reads the header block only, never the body, and never answers
  /badrecord        writes bytes that are not a valid TLS record after the handshake
  /big              a body of 8 MiB + 1 byte
  /echo...          200 with the raw request bytes (headers and body) as the body
  /api/versions/... 200 with a version list for the update client: WORK_DIR/versions.json when a
                    test has written one there, otherwise a built-in list
"""

import json
import os
import socket
import ssl
import subprocess
import sys
import threading
import time
import warnings

LIFETIME_SECONDS = 300
HANG_SECONDS = 20
DRIP_BYTES = 40
DRIP_INTERVAL_SECONDS = 0.2
WORK = "."

VERSIONS = {
    "success": True,
    "data": [
        {"version": "2026.09.170", "descriptionTitle": "current"},
        {"version": "2026.09.171", "descriptionTitle": "Fixes", "linuxTarballDownloadUrl": "https://dl/171"},
        {"version": "not-a-version"},
        {"version": "2026.10.3", "descriptionTitle": "October", "descriptionBody": "Notes",
         "descriptionVideoLink": "https://video/3", "macDownloadUrl": "https://dl/mac",
         "windowsDownloadUrl": "https://dl/win", "linuxTarballDownloadUrl": "https://dl/linux"},
    ],
}


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(work):
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=Vela Test CA",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=work)
    for name, host in (("good", "localhost"), ("wronghost", "other.invalid")):
        with open(os.path.join(work, name + ".ext"), "w") as ext:
            ext.write("basicConstraints=CA:FALSE\n"
                      "keyUsage=digitalSignature\n"
                      "extendedKeyUsage=serverAuth\n"
                      "subjectAltName=DNS:%s\n" % host)
        openssl("req", *ec, "-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=" + host, cwd=work)
        openssl("x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-CAcreateserial", "-days", "2", "-extfile", name + ".ext", "-out", name + ".pem", cwd=work)
    openssl("req", "-x509", *ec, "-keyout", "selfsigned.key", "-out", "selfsigned.pem", "-days", "2",
            "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost", cwd=work)


def read_request(tls):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = tls.recv(4096)
        if not chunk:
            return data
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    if head.startswith(b"POST /stall "):
        return head + b"\r\n\r\n"
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(body) < length:
        chunk = tls.recv(4096)
        if not chunk:
            break
        body += chunk
    return head + b"\r\n\r\n" + body


def respond(tls, request):
    path = request.split(b" ", 2)[1].decode() if request.count(b" ") >= 2 else "/"
    if path == "/plain":
        tls.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nhello")
        tls.unwrap()
    elif path == "/chunked":
        tls.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n")
    elif path.startswith("/status/"):
        code = path[len("/status/"):]
        tls.sendall(b"HTTP/1.1 " + code.encode() + b" Status\r\n\r\nstatus " + code.encode())
    elif path == "/noblank":
        tls.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n")
    elif path == "/hang":
        tls.settimeout(HANG_SECONDS)
        try:
            tls.recv(1)
        except OSError:
            pass
    elif path.startswith("/drip"):
        tls.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % DRIP_BYTES)
        for _ in range(DRIP_BYTES):
            time.sleep(DRIP_INTERVAL_SECONDS)
            tls.sendall(b"x")
        tls.unwrap()
    elif path == "/stall":
        time.sleep(HANG_SECONDS)
    elif path == "/badrecord":
        os.write(tls.fileno(), b"\x17\x03\x03\x00\x20" + b"\x00" * 32)
        time.sleep(0.5)
    elif path == "/big":
        tls.sendall(b"HTTP/1.1 200 OK\r\n\r\n")
        block = b"x" * 65536
        for _ in range(8 * 16 + 1):
            tls.sendall(block)
    elif path.startswith("/echo"):
        tls.sendall(b"HTTP/1.1 200 OK\r\n\r\n" + request)
    elif path.startswith("/api/versions/"):
        try:
            with open(os.path.join(WORK, "versions.json"), "rb") as document:
                body = document.read()
        except FileNotFoundError:
            body = json.dumps(VERSIONS).encode()
        tls.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n" + body)
    else:
        tls.sendall(b"HTTP/1.1 404 Not Found\r\n\r\n")


def handle(connection, context):
    try:
        connection.settimeout(10)
        with context.wrap_socket(connection, server_side=True) as tls:
            respond(tls, read_request(tls))
    except (OSError, ssl.SSLError, ValueError):
        pass
    finally:
        connection.close()


def serve(listener, context):
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=handle, args=(connection, context), daemon=True).start()


def listen(work, name, legacy=False):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    if legacy:
        warnings.simplefilter("ignore", DeprecationWarning)
        context.minimum_version = ssl.TLSVersion.TLSv1_1
        context.maximum_version = ssl.TLSVersion.TLSv1_1
        context.set_ciphers("DEFAULT:@SECLEVEL=0")
    context.load_cert_chain(os.path.join(work, name + ".pem"), os.path.join(work, name + ".key"))
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    threading.Thread(target=serve, args=(listener, context), daemon=True).start()
    return listener.getsockname()[1]


def main():
    global WORK
    work = WORK = sys.argv[1]
    make_certificates(work)
    ports = [listen(work, name) for name in ("good", "wronghost", "selfsigned")]
    ports.append(listen(work, "good", legacy=True))
    print("READY %d %d %d %d" % tuple(ports), flush=True)
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    time.sleep(LIFETIME_SECONDS)
    os._exit(0)


if __name__ == "__main__":
    main()
