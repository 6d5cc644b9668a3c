package main

import (
	"bytes"
	"context"
	"encoding/xml"
	"fmt"
	"io"
	"net/http"
	"os"
	"strconv"
	"sync"
	"time"

	"github.com/vmware/govmomi/property"
	"github.com/vmware/govmomi/vim25"
	"github.com/vmware/govmomi/vim25/mo"
)

// wire stands between the network and the simulator's handler: it holds each
// reply back until it is whole, so that a reply can be mended, delayed, logged
// and counted before the client sees any of it.
type wire struct {
	inner        http.Handler
	client       *vim25.Client
	sessionsFile string
	requestLog   *os.File
	delay        time.Duration
	mu           sync.Mutex // one reply's bookkeeping at a time
}

func newWire(inner http.Handler, client *vim25.Client, o options) (*wire, error) {
	w := &wire{inner: inner, client: client, sessionsFile: o.sessionsFile,
		delay: time.Duration(o.delayMs) * time.Millisecond}
	if o.requestLog != "" {
		f, err := os.OpenFile(o.requestLog, os.O_WRONLY|os.O_CREATE|os.O_APPEND, 0o644)
		if err != nil {
			return nil, fmt.Errorf("--request-log: %v", err)
		}
		w.requestLog = f
	}
	return w, nil
}

// heldReply is an http.ResponseWriter that keeps everything.
type heldReply struct {
	header http.Header
	status int
	body   bytes.Buffer
}

func (h *heldReply) Header() http.Header { return h.header }
func (h *heldReply) Write(b []byte) (int, error) {
	if h.status == 0 {
		h.status = http.StatusOK
	}
	return h.body.Write(b)
}
func (h *heldReply) WriteHeader(status int) {
	if h.status == 0 {
		h.status = status
	}
}

// soapMethod is the name of the first element in the envelope's Body.
func soapMethod(body []byte) string {
	d := xml.NewDecoder(bytes.NewReader(body))
	inBody := false
	for {
		tok, err := d.Token()
		if err != nil {
			return "?"
		}
		if start, ok := tok.(xml.StartElement); ok {
			if inBody {
				return start.Name.Local
			}
			inBody = start.Name.Local == "Body"
		}
	}
}

func (w *wire) liveSessions() (int, error) {
	var sm mo.SessionManager
	ref := *w.client.ServiceContent.SessionManager
	err := property.DefaultCollector(w.client).RetrieveOne(context.Background(), ref, []string{"sessionList"}, &sm)
	return len(sm.SessionList), err
}

func (w *wire) writeSessions() error {
	if w.sessionsFile == "" {
		return nil
	}
	n, err := w.liveSessions()
	if err != nil {
		return fmt.Errorf("session count: %v", err)
	}
	return writeWhole(w.sessionsFile, strconv.Itoa(n)+"\n")
}

func (w *wire) ServeHTTP(rw http.ResponseWriter, r *http.Request) {
	what := r.Method + " " + r.URL.Path
	var request []byte
	if r.Method == http.MethodPost {
		var err error
		request, err = io.ReadAll(r.Body)
		if err != nil {
			http.Error(rw, err.Error(), http.StatusBadRequest)
			return
		}
		r.Body = io.NopCloser(bytes.NewReader(request))
		what = soapMethod(request)
	}
	held := &heldReply{header: rw.Header()}
	w.inner.ServeHTTP(held, r)
	if held.status == 0 {
		held.status = http.StatusOK
	}
	reply := held.body.Bytes()
	if r.Method == http.MethodPost && bytes.HasPrefix(bytes.TrimSpace(reply), []byte("<?xml")) {
		reply = typeArrayItems(reply)
	}
	if w.delay > 0 {
		time.Sleep(w.delay)
	}

	w.mu.Lock()
	if w.requestLog != nil {
		fmt.Fprintln(w.requestLog, what)
	}
	if r.Method == http.MethodPost {
		if err := w.writeSessions(); err != nil {
			fmt.Fprintf(os.Stderr, "orvo-vsphere-simulator: %v\n", err)
		}
	}
	w.mu.Unlock()

	rw.Header().Set("Content-Length", strconv.Itoa(len(reply)))
	rw.WriteHeader(held.status)
	_, _ = rw.Write(reply)
}
