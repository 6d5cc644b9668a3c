// orvo-vsphere-simulator: a vSphere API server for the tests and benchmarks,
// built on the simulator package of the vSphere Go library, with what the
// stock simulator lacks for orvo's two vSphere paths: result pages with
// continuation tokens, a live session count, a fault on a chosen page, an
// inventory varied from a setup file, and the details libvirt's ESX driver
// needs (typed array items, .vmx files, datastore mounts, an autostart
// manager).
//
// Usage:
//
//	orvo-vsphere-simulator --url-file F [--model esx|vcenter]
//	    [--machines N] [--hosts N] [--cluster-hosts N] [--clusters N]
//	    [--datastores N] [--pools N] [--page-size N]
//	    [--cert F --key F] [--user U --password P] [--setup FILE.json]
//	    [--sessions-file F] [--request-log F] [--delay-ms N]
//	    [--fault-on-page K] [--tmpdir D]
//
// It listens on 127.0.0.1 at a free port and, once it accepts connections,
// writes its URL ("https://127.0.0.1:PORT/sdk") and a newline to the url file,
// created whole (written aside, then renamed). SIGTERM or SIGINT: the model's
// temporary datastore directories are removed and it exits 0.
//
//	--model        esx: one host "ha-host", machines ha-host_VM0...;
//	               vcenter: datacenter DC0, clusters DC0_C0... with hosts
//	               DC0_C0_H0..., standalone hosts DC0_H0..., machines
//	               DC0_H0_VM0... and DC0_C0_RP0_VM0...
//	--machines     machines per host (esx) or per standalone host and
//	               cluster (vcenter); default 2
//	--hosts        standalone hosts (vcenter); default 1
//	--cluster-hosts hosts in each cluster (vcenter); default 3
//	--clusters     clusters (vcenter); default 1
//	--datastores   datastores LocalDS_0..., mounted on every host; default 1
//	--pools        child resource pools per cluster (vcenter); default 0
//	--page-size    most objects in one result page; default 100. A request's
//	               maxObjects, when smaller, wins; a page that leaves objects
//	               over carries a token for ContinueRetrievePropertiesEx.
//	--cert, --key  PEM files of the server's certificate and key (the
//	               built-in one is RSA-1024, which verification refuses)
//	--user, --password  the one login accepted; default user / pass
//	--setup        a JSON file applied after the model is made (below)
//	--sessions-file  holds the number of live sessions and a newline,
//	               rewritten whole before each reply is sent
//	--request-log  one line per SOAP request, its method name, appended
//	               before the reply is sent
//	--delay-ms     every reply waits this long first
//	--fault-on-page  result page K (1 is RetrievePropertiesEx's own reply,
//	               2 the first continuation...) is a SOAP fault instead
//	--tmpdir       where the datastore directories go (else TMPDIR)
//
// The setup file:
//
//	{"datastores": ["LocalDS_1"]?,
//	 "machines": [{"name": "ha-host_VM0",
//	   "power": "poweredOff" | "suspended" | "poweredOn",
//	   "cpus": 4, "memoryMB": 2052,
//	   "rename": "new name",          // name and config.name
//	   "template": true,              // powered off first
//	   "connectionState": "inaccessible" | "invalid" | "orphaned" | "disconnected",
//	   "datastore": "LocalDS_1",      // its files on another datastore
//	   "autostart": true}]}           // in the host's autostart order
//
// Entries apply in order; a machine is named as it is when its entry applies.
// An entry that cannot be applied ends the program with status 1 and says why.
package main

import (
	"context"
	"crypto/tls"
	"flag"
	"fmt"
	"net/url"
	"os"
	"os/signal"
	"path/filepath"
	"syscall"

	"github.com/vmware/govmomi/simulator"
	"github.com/vmware/govmomi/vim25"
)

type options struct {
	model        string
	machines     int
	hosts        int
	clusterHosts int
	clusters     int
	datastores   int
	pools        int
	pageSize     int
	cert, key    string
	user, pass   string
	setup        string
	urlFile      string
	sessionsFile string
	requestLog   string
	delayMs      int
	faultOnPage  int
	tmpdir       string
}

func parseOptions() options {
	var o options
	flag.StringVar(&o.model, "model", "esx", "esx or vcenter")
	flag.IntVar(&o.machines, "machines", 2, "machines per host or cluster")
	flag.IntVar(&o.hosts, "hosts", 1, "standalone hosts (vcenter)")
	flag.IntVar(&o.clusterHosts, "cluster-hosts", 3, "hosts per cluster (vcenter)")
	flag.IntVar(&o.clusters, "clusters", 1, "clusters (vcenter)")
	flag.IntVar(&o.datastores, "datastores", 1, "datastores")
	flag.IntVar(&o.pools, "pools", 0, "child resource pools per cluster (vcenter)")
	flag.IntVar(&o.pageSize, "page-size", 100, "most objects in a result page")
	flag.StringVar(&o.cert, "cert", "", "server certificate (PEM)")
	flag.StringVar(&o.key, "key", "", "server key (PEM)")
	flag.StringVar(&o.user, "user", "user", "the login accepted")
	flag.StringVar(&o.pass, "password", "pass", "the password accepted")
	flag.StringVar(&o.setup, "setup", "", "setup file (JSON)")
	flag.StringVar(&o.urlFile, "url-file", "", "where the URL is written once listening")
	flag.StringVar(&o.sessionsFile, "sessions-file", "", "live session count, rewritten per request")
	flag.StringVar(&o.requestLog, "request-log", "", "one method name per request")
	flag.IntVar(&o.delayMs, "delay-ms", 0, "delay before each reply")
	flag.IntVar(&o.faultOnPage, "fault-on-page", 0, "result page answered with a fault")
	flag.StringVar(&o.tmpdir, "tmpdir", "", "directory for the datastores")
	flag.Parse()
	return o
}

func fail(format string, args ...interface{}) {
	fmt.Fprintf(os.Stderr, "orvo-vsphere-simulator: "+format+"\n", args...)
	os.Exit(1)
}

func newModel(o options) *simulator.Model {
	var m *simulator.Model
	switch o.model {
	case "esx":
		m = simulator.ESX()
	case "vcenter":
		m = simulator.VPX()
		m.Host = o.hosts
		m.ClusterHost = o.clusterHosts
		m.Cluster = o.clusters
		m.Pool = o.pools
	default:
		fail("--model: esx or vcenter, not %q", o.model)
	}
	m.Machine = o.machines
	m.Datastore = o.datastores
	return m
}

// writeWhole puts text in path by way of a file beside it, so that a reader
// never sees a part of it.
func writeWhole(path, text string) error {
	tmp := path + ".tmp"
	if err := os.WriteFile(tmp, []byte(text), 0o644); err != nil {
		return err
	}
	return os.Rename(tmp, path)
}

func main() {
	o := parseOptions()
	if o.urlFile == "" {
		fail("--url-file is required")
	}
	if (o.cert == "") != (o.key == "") {
		fail("--cert and --key go together")
	}
	if o.pageSize < 1 {
		fail("--page-size must be at least 1")
	}
	if o.tmpdir != "" {
		if err := os.Setenv("TMPDIR", o.tmpdir); err != nil {
			fail("%v", err)
		}
	}

	m := newModel(o)
	// Every exit from here on removes the datastore directories.
	exit := func(code int) {
		m.Remove()
		os.Exit(code)
	}
	signals := make(chan os.Signal, 1)
	signal.Notify(signals, syscall.SIGTERM, syscall.SIGINT)

	if err := m.Create(); err != nil {
		m.Remove()
		fail("model: %v", err)
	}
	ctx := context.Background()
	client, err := vim25.NewClient(ctx, m.Service)
	if err != nil {
		m.Remove()
		fail("in-process client: %v", err)
	}
	if err := mendForLibvirt(); err != nil {
		m.Remove()
		fail("%v", err)
	}
	if o.setup != "" {
		if err := applySetup(ctx, client, o.setup); err != nil {
			m.Remove()
			fail("%s: %v", o.setup, err)
		}
	}
	if err := writeVmxFiles(); err != nil {
		m.Remove()
		fail("%v", err)
	}
	installPaging(m.ServiceContent.PropertyCollector, o.pageSize, o.faultOnPage)

	m.Service.Listen = &url.URL{Host: "127.0.0.1:0", User: url.UserPassword(o.user, o.pass)}
	m.Service.TLS = new(tls.Config)
	if o.cert != "" {
		cert, err := tls.LoadX509KeyPair(o.cert, o.key)
		if err != nil {
			m.Remove()
			fail("--cert/--key: %v", err)
		}
		m.Service.TLS.Certificates = []tls.Certificate{cert}
	}
	server := m.Service.NewServer()
	w, err := newWire(server.Config.Handler, client, o)
	if err != nil {
		server.Close()
		m.Remove()
		fail("%v", err)
	}
	// No client knows the port before the url file names it, so the handler
	// can still be swapped.
	server.Config.Handler = w
	if err := w.writeSessions(); err != nil {
		server.Close()
		m.Remove()
		fail("%v", err)
	}

	u := "https://" + server.Listener.Addr().String() + "/sdk\n"
	if err := writeWhole(o.urlFile, u); err != nil {
		server.Close()
		m.Remove()
		fail("--url-file %s: %v", filepath.Clean(o.urlFile), err)
	}

	<-signals
	server.CloseClientConnections()
	exit(0)
}
