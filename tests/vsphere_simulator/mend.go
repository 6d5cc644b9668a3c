package main

import (
	"fmt"
	"os"
	"path"
	"path/filepath"
	"sort"
	"strings"

	"github.com/vmware/govmomi/object"
	"github.com/vmware/govmomi/simulator"
	"github.com/vmware/govmomi/vim25/mo"
	"github.com/vmware/govmomi/vim25/types"
)

// What libvirt's ESX driver reads and the stock simulator leaves out or gets
// wrong, put right after the model is made (the .vmx files after the setup,
// as they describe each machine's hardware).

// autostartManager answers for a host's HostAutoStartManager, which the
// host names in its configManager but the simulator never registers, so
// libvirt's autostart lookups fail ("already been deleted").
type autostartManager struct {
	mo.HostAutoStartManager
}

func datastores() []*simulator.Datastore {
	var out []*simulator.Datastore
	for _, e := range simulator.Map.All("Datastore") {
		out = append(out, e.(*simulator.Datastore))
	}
	return out
}

func hostSystems() []*simulator.HostSystem {
	var out []*simulator.HostSystem
	for _, e := range simulator.Map.All("HostSystem") {
		out = append(out, e.(*simulator.HostSystem))
	}
	sort.Slice(out, func(i, j int) bool { return out[i].Self.Value < out[j].Self.Value })
	return out
}

func virtualMachines() []*simulator.VirtualMachine {
	var out []*simulator.VirtualMachine
	for _, e := range simulator.Map.All("VirtualMachine") {
		out = append(out, e.(*simulator.VirtualMachine))
	}
	sort.Slice(out, func(i, j int) bool { return out[i].Self.Value < out[j].Self.Value })
	return out
}

func mendForLibvirt() error {
	yes := true
	hosts := hostSystems()
	for _, ds := range datastores() {
		// A datastore mounted on several hosts keeps only the last host's
		// mount; a vpx:// URI naming another host then finds no pool.
		// Every mount also needs its path (virsh pool-list dies without).
		var mounts []types.DatastoreHostMount
		for _, h := range hosts {
			for _, ref := range h.Datastore {
				if ref == ds.Self {
					mounts = append(mounts, types.DatastoreHostMount{
						Key: h.Self,
						MountInfo: types.HostMountInfo{
							Path:       ds.Info.GetDatastoreInfo().Url,
							AccessMode: string(types.HostMountModeReadWrite),
							Mounted:    &yes,
							Accessible: &yes,
						},
					})
				}
			}
		}
		ds.Host = mounts
	}
	registered := map[types.ManagedObjectReference]bool{}
	for _, h := range hosts {
		ref := h.ConfigManager.AutoStartManager
		if ref == nil || registered[*ref] {
			continue
		}
		registered[*ref] = true
		if simulator.Map.Get(*ref) != nil {
			continue
		}
		m := &autostartManager{}
		m.Self = *ref
		m.Config.Defaults = &types.AutoStartDefaults{Enabled: &yes, StopAction: "powerOff"}
		simulator.Map.Put(m)
	}
	return nil
}

// addAutostart puts the machine in its host's autostart order.
func addAutostart(vm *simulator.VirtualMachine) error {
	if vm.Runtime.Host == nil {
		return fmt.Errorf("%s has no host", vm.Name)
	}
	h, ok := simulator.Map.Get(*vm.Runtime.Host).(*simulator.HostSystem)
	if !ok || h.ConfigManager.AutoStartManager == nil {
		return fmt.Errorf("%s: its host has no autostart manager", vm.Name)
	}
	m, ok := simulator.Map.Get(*h.ConfigManager.AutoStartManager).(*autostartManager)
	if !ok {
		return fmt.Errorf("%s: its host's autostart manager is not registered", vm.Name)
	}
	m.Config.PowerInfo = append(m.Config.PowerInfo, types.AutoStartPowerInfo{
		Key:              vm.Self,
		StartOrder:       int32(len(m.Config.PowerInfo) + 1),
		StartDelay:       -1,
		WaitForHeartbeat: types.AutoStartWaitHeartbeatSettingSystemDefault,
		StartAction:      "powerOn",
		StopDelay:        -1,
		StopAction:       "systemDefault",
	})
	return nil
}

func datastoreDir(name string) (string, error) {
	for _, ds := range datastores() {
		if ds.Name == name {
			return ds.Info.GetDatastoreInfo().Url, nil
		}
	}
	return "", fmt.Errorf("no datastore %q", name)
}

// A bios UUID as a .vmx file writes it: "56 4d 1c 3a 2b 84 5e 7f-9a 0b 1c 2d 3e 4f 50 61".
func vmxUUID(uuid string) string {
	hex := strings.ReplaceAll(uuid, "-", "")
	if len(hex) != 32 {
		return ""
	}
	var b strings.Builder
	for i := 0; i < 32; i += 2 {
		if i == 16 {
			b.WriteByte('-')
		} else if i > 0 {
			b.WriteByte(' ')
		}
		b.WriteString(hex[i : i+2])
	}
	return b.String()
}

// vmxValue quotes a value as a .vmx file does; '"' and '|' are written as
// |22 and |7C.
func vmxValue(s string) string {
	s = strings.ReplaceAll(s, "|", "|7C")
	s = strings.ReplaceAll(s, `"`, "|22")
	return `"` + s + `"`
}

// vmxText is the machine's configuration file as libvirt parses it: the
// hardware, and each disk by its file, relative to the .vmx where it lies
// beside it.
func vmxText(vm *simulator.VirtualMachine, vmx object.DatastorePath) string {
	lines := [][2]string{
		{".encoding", "UTF-8"},
		{"config.version", "8"},
		{"virtualHW.version", "13"},
		{"displayName", vm.Name},
		{"guestOS", "other"},
		{"memsize", fmt.Sprint(vm.Config.Hardware.MemoryMB)},
		{"numvcpus", fmt.Sprint(vm.Config.Hardware.NumCPU)},
	}
	if u := vmxUUID(vm.Config.Uuid); u != "" {
		lines = append(lines, [2]string{"uuid.bios", u})
	}
	devices := object.VirtualDeviceList(vm.Config.Hardware.Device)
	buses := map[int32]bool{}
	for _, d := range devices.SelectByType((*types.VirtualDisk)(nil)) {
		disk := d.(*types.VirtualDisk)
		c, ok := devices.FindByKey(disk.ControllerKey).(*types.ParaVirtualSCSIController)
		if !ok || disk.UnitNumber == nil {
			continue
		}
		backing, ok := disk.Backing.(*types.VirtualDiskFlatVer2BackingInfo)
		if !ok {
			continue
		}
		var file object.DatastorePath
		if !file.FromString(backing.FileName) {
			continue
		}
		bus := fmt.Sprintf("scsi%d", c.BusNumber)
		if !buses[c.BusNumber] {
			buses[c.BusNumber] = true
			lines = append(lines, [2]string{bus + ".present", "TRUE"}, [2]string{bus + ".virtualDev", "pvscsi"})
		}
		name := file.Path
		if file.Datastore == vmx.Datastore && path.Dir(file.Path) == path.Dir(vmx.Path) {
			name = path.Base(file.Path)
		} else if dir, err := datastoreDir(file.Datastore); err == nil {
			name = filepath.Join(dir, file.Path)
		}
		unit := fmt.Sprintf("%s:%d", bus, *disk.UnitNumber)
		lines = append(lines,
			[2]string{unit + ".present", "TRUE"},
			[2]string{unit + ".deviceType", "scsi-hardDisk"},
			[2]string{unit + ".fileName", name})
	}
	var b strings.Builder
	for _, l := range lines {
		b.WriteString(l[0] + " = " + vmxValue(l[1]) + "\n")
	}
	return b.String()
}

// writeVmxFiles writes each machine's .vmx, which the simulator leaves empty
// and libvirt downloads to describe a machine's disks.
func writeVmxFiles() error {
	for _, vm := range virtualMachines() {
		var vmx object.DatastorePath
		if !vmx.FromString(vm.Config.Files.VmPathName) {
			return fmt.Errorf("%s: no .vmx path in %q", vm.Name, vm.Config.Files.VmPathName)
		}
		dir, err := datastoreDir(vmx.Datastore)
		if err != nil {
			return fmt.Errorf("%s: %v", vm.Name, err)
		}
		file := filepath.Join(dir, vmx.Path)
		if err := os.MkdirAll(filepath.Dir(file), 0o755); err != nil {
			return err
		}
		if err := os.WriteFile(file, []byte(vmxText(vm, vmx)), 0o644); err != nil {
			return err
		}
	}
	return nil
}
