"""The header that every distributed nodelist begins with, for the lists
the test scripts write: a first line that ends in the check value of the
rest, the CRC-16/XMODEM of the body (binascii.crc_hqx from 0), a lone line
feed counted as a carriage return and a line feed, nothing after the
first 0x1A counted. Nodemill refuses a list without it unless `crccheck
off` is configured."""

import binascii
import re


def check_value(body):
    """The check value of `body` (bytes)."""
    text = body.split(b"\x1a", 1)[0]
    return binascii.crc_hqx(re.sub(rb"(?<!\r)\n", b"\r\n", text), 0)


def with_check_value(body):
    """`body` (str or bytes) as a distributed list: a header line before it
    that carries its check value."""
    data = body.encode("latin-1") if isinstance(body, str) else body
    header = b";A Nodemill test nodelist : %05d\r\n" % check_value(data)
    return (header + data).decode("latin-1") if isinstance(body, str) else header + data
