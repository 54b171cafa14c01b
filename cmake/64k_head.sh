#!/bin/sh
t=`mktemp`||exit;trap 'rm -f "$t"' 0;trap exit 1 2 3 15;tail -c+@START@ "$0"|xz -dc>"$t"&&chmod +x "$t"&&CORVAXIL_UNPACKED=$t exec "$t" "$@";exit 1
