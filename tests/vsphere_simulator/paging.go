package main

import (
	"fmt"
	"sync"

	"github.com/vmware/govmomi/simulator"
	"github.com/vmware/govmomi/vim25/methods"
	"github.com/vmware/govmomi/vim25/soap"
	"github.com/vmware/govmomi/vim25/types"
)

// The stock collector answers RetrievePropertiesEx with every object at once
// and knows no token; a real server sends at most maxObjects (or fewer, by its
// own limit) and a token for the rest. This one does the same.
type pagingCollector struct {
	simulator.PropertyCollector
}

// The rest of each paged result, by token. Shared by every session's
// collector: the simulator makes one collector per session.
type pending struct {
	objects []types.ObjectContent
	limit   int
	page    int // the number of the page that the token's continuation gives
}

var paging struct {
	sync.Mutex
	pageSize    int
	faultOnPage int
	next        int
	results     map[string]*pending
}

func installPaging(ref types.ManagedObjectReference, pageSize, faultOnPage int) {
	paging.pageSize = pageSize
	paging.faultOnPage = faultOnPage
	paging.results = make(map[string]*pending)
	pc := &pagingCollector{}
	pc.Self = ref
	simulator.Map.Put(pc)
}

func pageFault(page int) *soap.Fault {
	return simulator.Fault(fmt.Sprintf("result page %d failed as the simulator was told", page),
		&types.SystemError{Reason: "fault on a chosen page"})
}

// cut returns the first page of objects and files the rest under a new
// token ("" when nothing is left).
func cut(objects []types.ObjectContent, limit, page int) ([]types.ObjectContent, string) {
	if len(objects) <= limit {
		return objects, ""
	}
	paging.next++
	token := fmt.Sprintf("page-%d", paging.next)
	paging.results[token] = &pending{objects: objects[limit:], limit: limit, page: page + 1}
	return objects[:limit], token
}

func (pc *pagingCollector) RetrievePropertiesEx(ctx *simulator.Context, r *types.RetrievePropertiesEx) soap.HasFault {
	res := pc.PropertyCollector.RetrievePropertiesEx(ctx, r)
	if res.Fault() != nil {
		return res
	}
	body := res.(*methods.RetrievePropertiesExBody)
	paging.Lock()
	defer paging.Unlock()
	if paging.faultOnPage == 1 {
		return &methods.RetrievePropertiesExBody{Fault_: pageFault(1)}
	}
	limit := paging.pageSize
	if r.Options.MaxObjects > 0 && int(r.Options.MaxObjects) < limit {
		limit = int(r.Options.MaxObjects)
	}
	result := body.Res.Returnval
	if result == nil {
		return res
	}
	result.Objects, result.Token = cut(result.Objects, limit, 1)
	return res
}

func invalidToken(token string) *soap.Fault {
	return simulator.Fault(fmt.Sprintf("no result under the token %q", token),
		&types.InvalidArgument{InvalidProperty: "token"})
}

func (pc *pagingCollector) ContinueRetrievePropertiesEx(ctx *simulator.Context, r *types.ContinueRetrievePropertiesEx) soap.HasFault {
	paging.Lock()
	defer paging.Unlock()
	rest, ok := paging.results[r.Token]
	if !ok {
		return &methods.ContinueRetrievePropertiesExBody{Fault_: invalidToken(r.Token)}
	}
	delete(paging.results, r.Token)
	if rest.page == paging.faultOnPage {
		return &methods.ContinueRetrievePropertiesExBody{Fault_: pageFault(rest.page)}
	}
	objects, token := cut(rest.objects, rest.limit, rest.page)
	return &methods.ContinueRetrievePropertiesExBody{
		Res: &types.ContinueRetrievePropertiesExResponse{
			Returnval: types.RetrieveResult{Token: token, Objects: objects},
		},
	}
}

func (pc *pagingCollector) CancelRetrievePropertiesEx(ctx *simulator.Context, r *types.CancelRetrievePropertiesEx) soap.HasFault {
	paging.Lock()
	defer paging.Unlock()
	if _, ok := paging.results[r.Token]; !ok {
		return &methods.CancelRetrievePropertiesExBody{Fault_: invalidToken(r.Token)}
	}
	delete(paging.results, r.Token)
	return &methods.CancelRetrievePropertiesExBody{Res: &types.CancelRetrievePropertiesExResponse{}}
}

// pendingResults is the number of results still waiting to be continued or
// cancelled.
func pendingResults() int {
	paging.Lock()
	defer paging.Unlock()
	return len(paging.results)
}
