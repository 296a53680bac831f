#!/usr/bin/env python3
"""make serve-web: the site on http://127.0.0.1:PORT/, its address printed
only once the server listens there.

  scripts/serve_web.py PORT SITE_DIR   serves SITE_DIR until Ctrl-C
  scripts/serve_web.py --check PORT    fails, saying what to do, where PORT is taken

PORT 0 takes a free port; the address printed says which.
"""
import errno
import functools
import http.server
import sys

HOST = "127.0.0.1"


def open_server(port, site):
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=site)
    try:
        return http.server.ThreadingHTTPServer((HOST, port), handler)
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            why = f"another program already listens on {HOST}:{port}"
        else:
            why = f"cannot listen on {HOST}:{port} ({error.strerror})"
        other = port + 1 if 0 < port < 65535 else 8640
        print(f"make serve-web: {why}; choose another port, for example: make serve-web WEB_PORT={other}",
              file=sys.stderr)
        sys.exit(1)


def main(arguments):
    if len(arguments) == 2 and arguments[0] == "--check":
        open_server(int(arguments[1]), ".").server_close()
        return 0
    if len(arguments) != 2:
        print(__doc__, file=sys.stderr)
        return 64
    server = open_server(int(arguments[0]), arguments[1])
    port = server.server_address[1]
    print(f"The clock is at http://{HOST}:{port}/ (Ctrl-C stops the server)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
