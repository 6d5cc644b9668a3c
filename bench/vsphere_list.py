#!/usr/bin/python3
"""The machines of a vSphere server with Debian's Python client (pyVmomi),
listed the efficient way, for bench/vsphere.sh to time beside orvo-vsphere:
one container view, one RetrievePropertiesEx for the same properties, its
continuation pages, the view destroyed, a logout. Prints one line a machine.

usage: vsphere_list.py PORT USER PASSWORD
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
    "summary.config.vmPathName",
    "config.instanceUuid",
    "config.uuid",
    "config.template",
]


def main():
    port, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    si = SmartConnect(host="127.0.0.1", port=port, user=user, pwd=password, sslContext=ssl._create_unverified_context())
    try:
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
        lines = []
        result = collector.RetrievePropertiesEx([filter_spec], pc.RetrieveOptions(maxObjects=1000))
        while result is not None:
            for obj in result.objects:
                values = {p.name: p.val for p in obj.propSet}
                if values.get("config.template"):
                    continue
                lines.append("|".join(str(values.get(name, "")) for name in PROPERTIES[:-1]))
            if not result.token:
                break
            result = collector.ContinueRetrievePropertiesEx(result.token)
        view.Destroy()
        lines.sort()
        sys.stdout.write("".join(line + "\n" for line in lines))
    finally:
        Disconnect(si)


if __name__ == "__main__":
    main()
