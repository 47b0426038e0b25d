"""A loopback FTP server for the exchange tests.

Modes: normal; hostile (the name listing also carries names that are paths
or not of the exchange form); drop (a download is cut off after half a
second: the server closes the connection mid-transfer); hang (a download
request is never answered). The port chosen is written to --port-file.
"""
import argparse
import os

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--port-file", required=True)
parser.add_argument("--mode", default="normal")
args = parser.parse_args()

authorizer = DummyAuthorizer()
authorizer.add_user("store", "s3cret-pass", args.root, perm="elradfmwMT")

HOSTILE = [
    "../evil_p1_1_20240101000000000.dgr",
    "sub/s1_p1_1_20240101000000000.dgr",
    "..",
    "/etc/passwd",
    "s1_p1_1_20240101000000000.dgr\r\nDELE x",
]


class SlowData(ThrottledDTPHandler):
    write_limit = 64 * 1024


class Handler(FTPHandler):
    def ftp_NLST(self, path):
        if args.mode != "hostile":
            return super().ftp_NLST(path)
        listing = sorted(os.listdir(args.root)) + HOSTILE
        self.push_dtp_data(("\r\n".join(listing) + "\r\n").encode("utf8"), cmd="NLST")

    def ftp_RETR(self, file):
        if args.mode == "hang":
            return None
        result = super().ftp_RETR(file)
        if args.mode == "drop":
            self.ioloop.call_later(0.5, self.close)
        return result


Handler.authorizer = authorizer
Handler.passive_ports = None
if args.mode == "drop":
    Handler.dtp_handler = SlowData
server = FTPServer(("127.0.0.1", 0), Handler)
port = server.socket.getsockname()[1]
tmp = args.port_file + ".tmp"
with open(tmp, "w") as f:
    f.write(str(port))
os.rename(tmp, args.port_file)
server.serve_forever()
