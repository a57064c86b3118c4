#!/usr/bin/env python3
"""Serves a web page's folder on 127.0.0.1 for the browser tests, as any
static web server would, and takes what a scripted run sends back: a POST
to /upload/NAME is written to OUT/NAME. Prints the port it listens on as
its first line; ends once OUT/report.txt has come (or after --limit s).

    page_server.py FOLDER OUT [--limit SECONDS]
"""
import argparse
import http.server
import os
import sys
import threading


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("out")
    parser.add_argument("--limit", type=float, default=600)
    args = parser.parse_args()
    done = threading.Event()

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *a, **k):
            super().__init__(*a, directory=args.folder, **k)

        def log_message(self, *a):
            pass

        def do_POST(self):
            name = os.path.basename(self.path)
            if not self.path.startswith("/upload/") or not name or name.startswith("."):
                self.send_error(404)
                return
            length = int(self.headers.get("Content-Length", "0"))
            data = self.rfile.read(length)
            with open(os.path.join(args.out, name + ".part"), "wb") as f:
                f.write(data)
            os.replace(os.path.join(args.out, name + ".part"), os.path.join(args.out, name))
            self.send_response(200)
            self.send_header("Content-Length", "0")
            self.end_headers()
            if name == "report.txt":
                done.set()

    Handler.extensions_map[".wasm"] = "application/wasm"
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    finished = done.wait(args.limit)
    server.shutdown()
    sys.exit(0 if finished else 1)


if __name__ == "__main__":
    main()
