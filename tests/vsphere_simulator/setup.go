package main

import (
	"bytes"
	"context"
	"encoding/json"
	"fmt"
	"os"
	"path"
	"path/filepath"

	"github.com/vmware/govmomi/object"
	"github.com/vmware/govmomi/simulator"
	"github.com/vmware/govmomi/vim25"
	"github.com/vmware/govmomi/vim25/types"
)

// machineSetup is one entry of the setup file (see main.go). Absent fields
// leave the machine as the model made it.
type machineSetup struct {
	Name            string `json:"name"`
	Power           string `json:"power"`
	Cpus            int32  `json:"cpus"`
	MemoryMB        int64  `json:"memoryMB"`
	Rename          string `json:"rename"`
	Template        bool   `json:"template"`
	ConnectionState string `json:"connectionState"`
	Datastore       string `json:"datastore"`
	Autostart       bool   `json:"autostart"`
}

type setupFile struct {
	Machines []machineSetup `json:"machines"`
}

func findMachine(name string) *simulator.VirtualMachine {
	for _, vm := range virtualMachines() {
		if vm.Name == name {
			return vm
		}
	}
	return nil
}

// wait runs a task and waits for its end.
func wait(ctx context.Context, start func(context.Context) (*object.Task, error)) error {
	task, err := start(ctx)
	if err != nil {
		return err
	}
	return task.Wait(ctx)
}

// moveFiles puts the machine's .vmx and disks on another datastore: the
// simulator's relocation moves no files and changes no paths, so this is
// done on its objects directly.
func moveFiles(vm *simulator.VirtualMachine, name string) error {
	var target *simulator.Datastore
	for _, ds := range datastores() {
		if ds.Name == name {
			target = ds
		}
	}
	if target == nil {
		return fmt.Errorf("no datastore %q (--datastores makes LocalDS_0...)", name)
	}
	var vmx object.DatastorePath
	if !vmx.FromString(vm.Config.Files.VmPathName) {
		return fmt.Errorf("no .vmx path in %q", vm.Config.Files.VmPathName)
	}
	for _, ref := range vm.Datastore {
		if old, ok := simulator.Map.Get(ref).(*simulator.Datastore); ok {
			var kept []types.ManagedObjectReference
			for _, r := range old.Vm {
				if r != vm.Self {
					kept = append(kept, r)
				}
			}
			old.Vm = kept
		}
	}
	target.Vm = append(target.Vm, vm.Self)
	vm.Datastore = []types.ManagedObjectReference{target.Self}
	moved := object.DatastorePath{Datastore: name, Path: vmx.Path}
	vm.Config.Files.VmPathName = moved.String()
	vm.Summary.Config.VmPathName = moved.String()
	vm.Config.Files.LogDirectory = (&object.DatastorePath{Datastore: name, Path: path.Dir(vmx.Path)}).String()
	for _, d := range vm.Config.Hardware.Device {
		disk, ok := d.(*types.VirtualDisk)
		if !ok {
			continue
		}
		backing, ok := disk.Backing.(*types.VirtualDiskFlatVer2BackingInfo)
		if !ok {
			continue
		}
		var file object.DatastorePath
		if file.FromString(backing.FileName) {
			backing.FileName = (&object.DatastorePath{Datastore: name, Path: file.Path}).String()
			backing.Datastore = &target.Self
		}
	}
	dir := filepath.Join(target.Info.GetDatastoreInfo().Url, path.Dir(vmx.Path))
	return os.MkdirAll(dir, 0o755)
}

func applyMachine(ctx context.Context, c *vim25.Client, s machineSetup) error {
	vm := findMachine(s.Name)
	if vm == nil {
		return fmt.Errorf("no machine %q", s.Name)
	}
	o := object.NewVirtualMachine(c, vm.Self)
	power := s.Power
	if s.Template && power == "" {
		power = string(types.VirtualMachinePowerStatePoweredOff)
	}
	switch types.VirtualMachinePowerState(power) {
	case "":
	case types.VirtualMachinePowerStatePoweredOn:
		if vm.Runtime.PowerState != types.VirtualMachinePowerStatePoweredOn {
			if err := wait(ctx, o.PowerOn); err != nil {
				return err
			}
		}
	case types.VirtualMachinePowerStatePoweredOff:
		if vm.Runtime.PowerState != types.VirtualMachinePowerStatePoweredOff {
			if err := wait(ctx, o.PowerOff); err != nil {
				return err
			}
		}
	case types.VirtualMachinePowerStateSuspended:
		if err := wait(ctx, o.Suspend); err != nil {
			return err
		}
	default:
		return fmt.Errorf("power: poweredOn, poweredOff or suspended, not %q", s.Power)
	}
	configSpec := types.VirtualMachineConfigSpec{NumCPUs: s.Cpus, MemoryMB: s.MemoryMB}
	if s.MemoryMB%4 != 0 {
		return fmt.Errorf("memoryMB: %d is not a multiple of 4", s.MemoryMB)
	}
	if s.Rename != "" {
		// Rename_Task changes the name alone; the reconfiguration, config.name.
		if err := wait(ctx, func(ctx context.Context) (*object.Task, error) { return o.Rename(ctx, s.Rename) }); err != nil {
			return err
		}
		configSpec.Name = s.Rename
	}
	if configSpec.NumCPUs != 0 || configSpec.MemoryMB != 0 || configSpec.Name != "" {
		if err := wait(ctx, func(ctx context.Context) (*object.Task, error) { return o.Reconfigure(ctx, configSpec) }); err != nil {
			return err
		}
	}
	if s.Template {
		if err := o.MarkAsTemplate(ctx); err != nil {
			return err
		}
	}
	if s.Datastore != "" {
		if err := moveFiles(vm, s.Datastore); err != nil {
			return err
		}
	}
	if s.Autostart {
		if err := addAutostart(vm); err != nil {
			return err
		}
	}
	if s.ConnectionState != "" {
		// The API has no way to lose a machine; its objects are set directly.
		state := types.VirtualMachineConnectionState(s.ConnectionState)
		switch state {
		case types.VirtualMachineConnectionStateConnected, types.VirtualMachineConnectionStateDisconnected,
			types.VirtualMachineConnectionStateOrphaned, types.VirtualMachineConnectionStateInaccessible,
			types.VirtualMachineConnectionStateInvalid:
		default:
			return fmt.Errorf("connectionState: no state %q", s.ConnectionState)
		}
		vm.Runtime.ConnectionState = state
		vm.Summary.Runtime.ConnectionState = state
	}
	return nil
}

func applySetup(ctx context.Context, c *vim25.Client, file string) error {
	text, err := os.ReadFile(file)
	if err != nil {
		return err
	}
	var setup setupFile
	d := json.NewDecoder(bytes.NewReader(text))
	d.DisallowUnknownFields()
	if err := d.Decode(&setup); err != nil {
		return err
	}
	for i, s := range setup.Machines {
		if err := applyMachine(ctx, c, s); err != nil {
			return fmt.Errorf("machines[%d] (%q): %v", i, s.Name, err)
		}
	}
	return nil
}
