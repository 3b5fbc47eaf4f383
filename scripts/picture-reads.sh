#!/bin/sh
# Fails when a picture is read outside src/media's one bounded reader
# (src/media/PictureReader.h), and names where. A picture is someone else's
# file until it has been read: a Qt reader, a constructor or icon taking a
# file name, an icon theme or the clipboard's image would decode whatever the
# file claims, at whatever size, on whatever thread asked.
#
# It looks at what the compiled code calls, not at how it is spelt: the
# libraries given must not reference Qt's picture-decoding entry points. What
# no symbol shows is looked for in the sources' string literals: a style
# sheet's url() naming anything but a built-in ":/" resource, and rich
# text's <img>.
#
# Usage: picture-reads.sh <src folder> <static library or object>...
# (CTest passes every library under src/ but the media library itself.)

if [ $# -lt 2 ]; then
    echo "usage: $0 <src folder> <static library or object>..." >&2
    exit 2
fi
src=$1
shift
# CMake hands a target's several objects over as one list: "a.o;b.o".
set -f
count=$#
for arg in "$@"; do
    IFS=';'
    for part in $arg; do set -- "$@" "$part"; done
    unset IFS
done
shift "$count"
set +f
newest=
for file in "$@"; do
    if [ ! -f "$file" ]; then
        echo "$file is missing: build the libraries before this check" >&2
        exit 2
    fi
    if [ -z "$newest" ] || [ "$file" -nt "$newest" ]; then newest=$file; fi
done
# What the check reads is what was built: a source changed since says nothing yet.
changed=$(find "$src" -path "$src/media" -prune -o -name '*.cpp' -newer "$newest" -print | head -n 1)
if [ -n "$changed" ]; then
    echo "$changed changed after the libraries were built: build them before this check" >&2
    exit 2
fi

# Qt's ways to decode a picture, as nm -C names them, one pattern a line.
DECODERS='^((vtable|typeinfo|typeinfo name|VTT) for )?(QImageReader|QMovie|QSvgRenderer|QSvgWidget|QGraphicsSvgItem|QImageIOHandler|QImageIOPlugin)(::|$)
^QImage::(load|loadFromData|fromData)\(
^QPixmap::(load|loadFromData|fromImageReader)\(
^QImage::QImage\((QString const&|char const\*, char const\*)
^QPixmap::QPixmap\(QString const&
^QBitmap::QBitmap\(QString const&
^QIcon::QIcon\(QString const&\)
^QIcon::(addFile|fromTheme)\(
^QClipboard::(image|pixmap)\(
^QMimeData::imageData\(
^Q(Abstract)?FileIconProvider::icon\('

# Where a decoder is referenced for the program's own built-in ":/" resource
# and nothing else: "library:object|symbol", one a line, its reason above it.
# Keep it short: a read that can go through the reader goes through it.
ALLOWED='
'
export DECODERS ALLOWED

symbols=$(nm -C -A --undefined-only "$@") || {
    echo "nm could not read the libraries" >&2
    exit 2
}
found=$(printf '%s\n' "$symbols" | awk '
    BEGIN {
        n = split(ENVIRON["DECODERS"], pattern, "\n")
        m = split(ENVIRON["ALLOWED"], entry, "\n")
        for (i = 1; i <= m; ++i) if (entry[i] != "" && entry[i] !~ /^#/) ok[entry[i]] = 1
    }
    # "…/libnubo_ui.a:Foo.cpp.o:     U QIcon::fromTheme(QString const&)"
    match($0, /: +U /) {
        where = substr($0, 1, RSTART - 1)
        sub(/^.*\//, "", where)
        symbol = substr($0, RSTART + RLENGTH)
        for (i = 1; i <= n; ++i)
            if (symbol ~ pattern[i]) {
                if (!((where "|" symbol) in ok)) print "  " where ": " symbol
                break
            }
    }' | sort -u)

# The sources' string literals, one "file:line: text" each (a literal over
# several lines, one per line), outside comments.
literals=$(find "$src" -path "$src/media" -prune -o \( -name '*.cpp' -o -name '*.h' \) -type f -exec awk -v q="'" '
        FNR == 1 { raw = ""; comment = 0 }
        {
            line = $0; n = length(line); i = 1
            if (!comment && raw == "" && !index(line, "\"") && !index(line, "/*")) next
            if (raw != "") {
                end = index(line, raw)
                if (!end) { print FILENAME ":" FNR ": " line; next }
                print FILENAME ":" FNR ": " substr(line, 1, end - 1)
                i = end + length(raw); raw = ""
            }
            while (i <= n) {
                if (comment) {
                    end = index(substr(line, i), "*/")
                    if (!end) break
                    i += end + 1; comment = 0; continue
                }
                c = substr(line, i, 1); next2 = substr(line, i, 2); before = i > 1 ? substr(line, i - 1, 1) : ""
                if (next2 == "//") break
                if (next2 == "/*") { comment = 1; i += 2; continue }
                if (c == q) {
                    # Between two digits it separates them; it opens no character literal.
                    if (before ~ /[0-9A-Fa-f]/ && substr(line, i + 1, 1) ~ /[0-9A-Fa-f]/) { ++i; continue }
                    j = i + 1
                    while (j <= n && substr(line, j, 1) != q) j += substr(line, j, 1) == "\\" ? 2 : 1
                    i = j + 1; continue
                }
                if (next2 == "R\"" && before !~ /[A-Za-z0-9_]/) {
                    open = index(substr(line, i + 2), "(")
                    if (!open) { ++i; continue }
                    closer = ")" substr(line, i + 2, open - 1) "\""
                    start = i + 2 + open
                    rest = substr(line, start)
                    end = index(rest, closer)
                    if (!end) { print FILENAME ":" FNR ": " rest; raw = closer; break }
                    print FILENAME ":" FNR ": " substr(rest, 1, end - 1)
                    i = start + end - 1 + length(closer); continue
                }
                if (c == "\"") {
                    j = i + 1
                    while (j <= n && substr(line, j, 1) != "\"") j += substr(line, j, 1) == "\\" ? 2 : 1
                    print FILENAME ":" FNR ": " substr(line, i + 1, j - i - 1)
                    i = j + 1; continue
                }
                ++i
            }
        }' {} + | sort)

# A style sheet reads what its url() names, on the window's thread: only the
# program's own ":/" resources may be named.
sheets=$(printf '%s\n' "$literals" | awk -v q="'" '{
        text = $0
        sub(/^[^:]*:[0-9]+: /, "", text)
        lower = tolower(text)
        while ((at = index(lower, "url(")) > 0) {
            # Prose says "URL(s)"; a sheet writes url( or puts one after a colon.
            before = substr(text, 1, at - 1)
            sub(/[ \t]*$/, "", before)
            sheet = substr(text, at, 4) == "url(" || substr(before, length(before)) == ":"
            text = substr(text, at + 4)
            lower = substr(lower, at + 4)
            if (!sheet) continue
            named = text
            sub(/^[ \t]*/, "", named)
            if (substr(named, 1, 2) == "\\\"") named = substr(named, 3)
            else if (substr(named, 1, 1) == q || substr(named, 1, 1) == "\"") named = substr(named, 2)
            sub(/^[ \t]*/, "", named)
            if (substr(named, 1, 2) != ":/") { print "  " $0; break }
        }
    }')
images=$(printf '%s\n' "$literals" | grep -iE '^[^:]*:[0-9]+: .*<img([^a-z]|$)' | sed 's/^/  /')

status=0
if [ -n "$found" ]; then
    echo "Compiled code outside src/media decodes pictures itself; read them through src/media/PictureReader.h:"
    echo "$found"
    status=1
fi
if [ -n "$sheets" ]; then
    echo "Style sheets name pictures other than the program's own \":/\" resources:"
    echo "$sheets"
    status=1
fi
if [ -n "$images" ]; then
    echo "Rich text shows pictures with <img>; show a picture read through src/media/PictureReader.h instead:"
    echo "$images"
    status=1
fi
exit $status
