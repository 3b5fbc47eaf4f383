#!/bin/sh
# Lists the places outside src/media that read a picture some other way than
# through its one bounded reader (src/media/PictureReader.h), and fails when
# there are any. A picture is someone else's file until it has been read: a
# decoder of its own, a Qt reader or a constructor taking a file name would
# hold whatever the file claims. Run from the checkout's top folder.
found=$(grep -rnE --include=*.cpp --include=*.h \
    -e 'QImageReader|QMovie|loadFromData\(|::fromData\(|\bimageData\(\)|clipboard\(\)->(image|pixmap)\(' \
    -e '\b(QImage|QPixmap|QIcon) *[({] *(QString|[A-Za-z_.>-]*([Pp]ath|[Ff]ile|[Nn]ame|[Ii]con|[Uu]rl))[A-Za-z_]* *[,)}]' \
    -e '\b(QImage|QPixmap|QIcon) *\( *(QStringLiteral|QLatin1String|u?")' \
    -e '\b[a-z]*([Ii]mage|[Pp]ixmap|[Pp]icture|[Ii]con)\.load\(' \
    src | grep -v '^src/media/' | grep -vE '^[^:]+:[0-9]+: *//')
if [ -n "$found" ]; then
    echo "Pictures read outside src/media; read them through src/media/PictureReader.h:"
    echo "$found"
    exit 1
fi
