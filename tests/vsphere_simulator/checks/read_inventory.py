#!/usr/bin/python3
"""Reads the simulator's machines with Debian's vSphere client (pyVmomi), the
efficient way: a container view, one RetrievePropertiesEx, its continuation
pages. Prints what the tests compare, one line each:

  sessions N                      (as the simulator counted them, logged in)
  pages A,B,...                   (objects per page)
  fault TEXT                      (when a page was a SOAP fault)
  cancelled                       (with --cancel: the token after page 1)
  machine NAME|POWER|CONN|CPUS|MB|TEMPLATE|VMPATH|UUID|INSTANCEUUID
  after N                         (sessions once logged out)

Names are printed as Python's ascii() of them, so that control characters
show as escapes. With --fields the machine lines are for a program to read
instead: "field NAME-IN-HEX<TAB>POWER<TAB>..." in the same order, the name as
the hex digits of its UTF-8 bytes, True/False for the template.

Usage: read_inventory.py PORT SESSIONS_FILE MAX_OBJECTS [--cafile F] [--cancel] [--fields]
                         [--user U --password P]
"""

import ssl
import sys

from pyVim.connect import Disconnect, SmartConnect
from pyVmomi import vim, vmodl

PROPERTIES = [
    "name",
    "runtime.powerState",
    "runtime.connectionState",
    "summary.config.numCpu",
    "summary.config.memorySizeMB",
    "config.template",
    "summary.config.vmPathName",
    "config.uuid",
    "config.instanceUuid",
]


def main():
    port, sessions_file, max_objects = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    cafile = sys.argv[sys.argv.index("--cafile") + 1] if "--cafile" in sys.argv else None
    if cafile:
        context = ssl.create_default_context(cafile=cafile)
    else:
        context = ssl._create_unverified_context()  # the simulator's own certificate
    user = sys.argv[sys.argv.index("--user") + 1] if "--user" in sys.argv else "user"
    password = sys.argv[sys.argv.index("--password") + 1] if "--password" in sys.argv else "pass"
    si = SmartConnect(host="127.0.0.1", port=port, user=user, pwd=password, sslContext=context)
    try:
        with open(sessions_file) as f:
            print("sessions", f.read().strip())
        content = si.RetrieveContent()
        view = content.viewManager.CreateContainerView(content.rootFolder, [vim.VirtualMachine], True)
        pc = vmodl.query.PropertyCollector
        filter_spec = pc.FilterSpec(
            objectSet=[
                pc.ObjectSpec(
                    obj=view,
                    skip=True,
                    selectSet=[pc.TraversalSpec(name="view", path="view", skip=False, type=vim.view.ContainerView)],
                )
            ],
            propSet=[pc.PropertySpec(type=vim.VirtualMachine, pathSet=PROPERTIES)],
        )
        collector = content.propertyCollector
        objects, pages = [], []
        try:
            result = collector.RetrievePropertiesEx([filter_spec], pc.RetrieveOptions(maxObjects=max_objects))
            while True:
                pages.append(len(result.objects))
                objects += result.objects
                if not result.token:
                    break
                if "--cancel" in sys.argv:
                    collector.CancelRetrievePropertiesEx(result.token)
                    print("cancelled")
                    break
                result = collector.ContinueRetrievePropertiesEx(result.token)
        except vmodl.MethodFault as fault:
            print("fault", fault.msg)
        print("pages", ",".join(str(n) for n in pages))
        rows = []
        for o in objects:
            values = {p.name: p.val for p in o.propSet}
            rest = [str(values.get(p)) for p in PROPERTIES[1:]]
            if "--fields" in sys.argv:
                rows.append("field " + "\t".join([values.get("name", "").encode("utf-8").hex()] + rest))
            else:
                rows.append("machine " + "|".join([ascii(values.get("name"))] + rest))
        for row in sorted(rows):
            print(row)
        view.Destroy()
    finally:
        Disconnect(si)
    with open(sessions_file) as f:
        print("after", f.read().strip())


if __name__ == "__main__":
    main()
