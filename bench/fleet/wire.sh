#!/bin/sh
# wire.sh PIDFILE PLUG1:PLUG2 DELAY_MS: one delayed link, recording its own pid
# first so that it can be stopped by pid. Its standard input must stay open
# (wirefilter reads commands from it and ends at end of input).
echo $$ >"$1"
exec wirefilter -v "$2" -d "$3"
