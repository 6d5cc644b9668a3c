#!/usr/bin/env python3
"""A Unix socket (or TCP port) in front of another that holds every byte for a
while in each direction, so that a client on this machine sees a far host's
round trip. An address of the form HOST:PORT is a TCP one, any other a socket
path.

usage: delay_proxy.py LISTEN TARGET ONE_WAY_MS

Bandwidth is not limited; only latency is added. It runs until killed.
"""
import asyncio
import os
import sys


async def pump(reader, writer, delay):
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def send():
        while True:
            due, data = await queue.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            if not data:
                writer.close()
                return
            writer.write(data)
            await writer.drain()

    sender = asyncio.create_task(send())
    while True:
        try:
            data = await reader.read(1 << 16)
        except ConnectionError:
            data = b""
        queue.put_nowait((loop.time() + delay, data))
        if not data:
            break
    try:
        await sender
    except ConnectionError:
        pass


def tcp(address):
    return "/" not in address and ":" in address


async def main(listen, target, delay):
    async def serve(client_reader, client_writer):
        try:
            if tcp(target):
                host, port = target.rsplit(":", 1)
                server_reader, server_writer = await asyncio.open_connection(host, int(port))
            else:
                server_reader, server_writer = await asyncio.open_unix_connection(target)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(pump(client_reader, server_writer, delay), pump(server_reader, client_writer, delay))

    if tcp(listen):
        host, port = listen.rsplit(":", 1)
        server = await asyncio.start_server(serve, host, int(port))
    else:
        if os.path.exists(listen):
            os.unlink(listen)
        server = await asyncio.start_unix_server(serve, path=listen)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[-3])
    asyncio.run(main(sys.argv[1], sys.argv[2], float(sys.argv[3]) / 1000))
