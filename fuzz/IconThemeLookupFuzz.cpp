// sources: src/platform/linux/IconThemeLookup.cpp src/core/RegularFile.cpp
// An icon theme whose index.theme is the input, beside a few folders and files
// of fixed names. Its index never yields more folders than allowed nor one
// that climbs out of the theme; a lookup ends, and names only a file inside
// the icon folders, of the name asked.
#include "platform/linux/IconThemeLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace nubo;

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// Made once: only the index changes from one input to the next.
struct Tree {
    QTemporaryDir temp;
    QString icons = temp.filePath("icons");
    QString pixmaps = temp.filePath("pixmaps");
    QString index = icons + "/Fuzz/index.theme";

    Tree() {
        require(temp.isValid());
        for (const char* file : {"icons/Fuzz/48x48/apps/alpha.png", "icons/Fuzz/48x48/apps/beta.svg",
                                 "icons/Fuzz/16x16/apps/alpha.png", "icons/Fuzz/scalable/apps/gamma.svg",
                                 "icons/Fuzz/beta.png", "icons/hicolor/48x48/apps/delta.png",
                                 "icons/Parent/32x32/apps/omega.png", "pixmaps/epsilon.xpm", "secret/secret.png"})
            write(temp.filePath(file), {});
        write(icons + "/hicolor/index.theme", "[Icon Theme]\nDirectories=48x48/apps\n[48x48/apps]\nSize=48\n");
        write(icons + "/Parent/index.theme", "[Icon Theme]\nInherits=Fuzz\nDirectories=32x32/apps\n[32x32/apps]\nSize=32\n");
    }

    static void write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        require(file.write(bytes) == bytes.size());
    }
};

bool inside(const QString& path, const QString& folder) {
    return QDir::cleanPath(path).startsWith(folder + u'/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Tree tree;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

    // The index alone: a cut keeps the first folders, none climbs out.
    constexpr int fewFolders = 4;
    const IconThemeLookup::Index few = IconThemeLookup::parseIndex(input, fewFolders);
    const IconThemeLookup::Index many = IconThemeLookup::parseIndex(input, 1000);
    require(few.folders.size() <= fewFolders && few.folders.size() <= many.folders.size());
    require(few.parents == many.parents);
    for (qsizetype i = 0; i < few.folders.size(); ++i) require(few.folders[i].path == many.folders[i].path);
    for (const IconThemeLookup::Folder& folder : many.folders) {
        require(!folder.path.contains(QLatin1String("..")));
        require(folder.distance(folder.nominal) >= 0);
    }
    for (const QString& parent : many.parents) require(!parent.contains(u'/') && !parent.contains(QLatin1String("..")));

    // A lookup in a theme of that index: names of the tree, and words of the input.
    Tree::write(tree.index, input);
    QStringList names{"alpha", "beta", "gamma", "delta", "epsilon", "omega", "secret", "../../secret/secret",
                      "alpha.png", "index", "..", ""};
    for (const QByteArray& word : input.split('\n').mid(0, 16))
        for (const QByteArray& part : word.split('='))
            names << QString::fromUtf8(part.left(64)).trimmed();
    for (const QString& theme : {QStringLiteral("Fuzz"), QStringLiteral("Parent")}) {
        IconThemeLookup lookup({theme, {tree.icons}, {tree.icons, tree.pixmaps}, {"png", "svg", "xpm"}},
                               {.folders = 16, .files = 256});
        for (const QString& name : std::as_const(names))
            for (const int pixels : {1, 16, 48, 500}) {
                const QString found = lookup.iconFile(name, pixels);
                if (found.isEmpty()) continue;
                require(inside(found, tree.icons) || inside(found, tree.pixmaps));
                require(QFileInfo(found).isFile());
                const QString file = QFileInfo(found).fileName();
                QString asked = name;
                for (const char* suffix : {".png", ".svg", ".xpm"})
                    if (asked.endsWith(QLatin1String(suffix))) asked.chop(4);
                require(file.left(file.lastIndexOf(u'.')) == asked);
            }
    }
    return 0;
}
