package main

import (
	"bytes"
	"strings"
)

// The items of an ArrayOf... value go out bare (<ManagedObjectReference
// type="HostSystem">ha-host</ManagedObjectReference>); libvirt's ESX driver
// takes every value's type from its xsi:type and refuses an item without one
// ("AnyType is missing 'type' property"). A real server types them.
var xsdItems = map[string]string{
	"String": "xsd:string", "Int": "xsd:int", "Long": "xsd:long", "Short": "xsd:short",
	"Byte": "xsd:byte", "Boolean": "xsd:boolean", "Double": "xsd:double", "Float": "xsd:float",
	"DateTime": "xsd:dateTime", "URI": "xsd:anyURI", "Base64Binary": "xsd:base64Binary",
}

// itemType is the type of the items of a value whose xsi:type is `arrayType`,
// or "" when it is no array or its items say their own type.
func itemType(arrayType string) string {
	if !strings.HasPrefix(arrayType, "ArrayOf") {
		return ""
	}
	item := strings.TrimPrefix(arrayType, "ArrayOf")
	if item == "" || item == "AnyType" {
		return ""
	}
	if xsd, ok := xsdItems[item]; ok {
		return xsd
	}
	return item
}

// startTag reads the start tag at s[0] == '<': the end of its name, the index
// just past its '>', its xsi:type ("" for none), and whether it closes
// itself. The replies come from Go's XML encoder: attribute values are
// quoted and text holds no '<'.
func startTag(s []byte) (nameEnd, end int, typ string, selfClosing bool) {
	i := 1
	for i < len(s) && !strings.ContainsRune(" \t\r\n/>", rune(s[i])) {
		i++
	}
	nameEnd = i
	for i < len(s) && s[i] != '>' {
		c := s[i]
		if c == ' ' || c == '\t' || c == '\r' || c == '\n' {
			i++
			continue
		}
		if c == '/' {
			selfClosing = true
			i++
			continue
		}
		nameStart := i
		for i < len(s) && s[i] != '=' && s[i] != '>' {
			i++
		}
		name := string(bytes.TrimSpace(s[nameStart:i]))
		if i >= len(s) || s[i] != '=' {
			continue
		}
		i++
		for i < len(s) && s[i] != '"' && s[i] != '\'' {
			i++
		}
		if i >= len(s) {
			break
		}
		quote := s[i]
		i++
		valueStart := i
		for i < len(s) && s[i] != quote {
			i++
		}
		value := string(s[valueStart:i])
		i++
		// Go spells the prefix out (XMLSchema-instance:type); any prefixed
		// "type" is taken as xsi's, as no other namespace's is sent.
		if strings.HasSuffix(name, ":type") {
			typ = value
		}
		selfClosing = false
	}
	if i < len(s) {
		i++
	}
	return nameEnd, i, typ, selfClosing
}

// typeArrayItems gives every bare item of an ArrayOf... value the xsi:type
// of its array.
func typeArrayItems(reply []byte) []byte {
	var out bytes.Buffer
	out.Grow(len(reply) + len(reply)/8)
	var items []string // per open element: the type of its items, or ""
	for i := 0; i < len(reply); {
		lt := bytes.IndexByte(reply[i:], '<')
		if lt < 0 {
			out.Write(reply[i:])
			break
		}
		out.Write(reply[i : i+lt])
		i += lt
		rest := reply[i:]
		switch {
		case len(rest) > 1 && rest[1] == '/':
			if len(items) > 0 {
				items = items[:len(items)-1]
			}
			end := bytes.IndexByte(rest, '>')
			if end < 0 {
				end = len(rest) - 1
			}
			out.Write(rest[:end+1])
			i += end + 1
		case len(rest) > 1 && (rest[1] == '?' || rest[1] == '!'):
			end := bytes.IndexByte(rest, '>')
			if end < 0 {
				end = len(rest) - 1
			}
			out.Write(rest[:end+1])
			i += end + 1
		default:
			nameEnd, end, typ, selfClosing := startTag(rest)
			parent := ""
			if len(items) > 0 {
				parent = items[len(items)-1]
			}
			out.Write(rest[:nameEnd])
			if parent != "" && typ == "" {
				out.WriteString(` xsi:type="` + parent + `"`)
				typ = parent
			}
			out.Write(rest[nameEnd:end])
			if !selfClosing {
				items = append(items, itemType(typ))
			}
			i += end
		}
	}
	return out.Bytes()
}
