/*
 * Decides whether a window is a terminal by looking up both parts of its WM_CLASS in a fixed set
 * of names, built on the first call and kept for later ones.
 */
#include "platform/x11/TerminalWindows.h"

#include <QSet>

namespace nubo {

namespace {

// Whole names only: "st" must not catch "steam".
const QSet<QString>& terminalClasses() {
    // Entries must be lower case, because the lookup lower-cases what it is given: an entry
    // "XTerm" would never match.
    static const QSet<QString> names = {
        QStringLiteral("xterm"), QStringLiteral("uxterm"), QStringLiteral("lxterminal"),
        QStringLiteral("gnome-terminal"), QStringLiteral("gnome-terminal-server"),
        QStringLiteral("org.gnome.terminal"), QStringLiteral("org.gnome.console"), QStringLiteral("kgx"),
        QStringLiteral("org.gnome.ptyxis"), QStringLiteral("ptyxis"),
        QStringLiteral("konsole"), QStringLiteral("org.kde.konsole"), QStringLiteral("yakuake"),
        QStringLiteral("xfce4-terminal"), QStringLiteral("mate-terminal"), QStringLiteral("qterminal"),
        QStringLiteral("terminator"), QStringLiteral("tilix"), QStringLiteral("com.gexperts.tilix"),
        QStringLiteral("kitty"), QStringLiteral("alacritty"), QStringLiteral("org.alacritty"),
        QStringLiteral("urxvt"), QStringLiteral("rxvt"), QStringLiteral("rxvt-unicode"), QStringLiteral("urxvtc"),
        QStringLiteral("st"), QStringLiteral("st-256color"), QStringLiteral("stterm"),
        QStringLiteral("wezterm"), QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("foot"), QStringLiteral("footclient"),
        QStringLiteral("terminology"), QStringLiteral("sakura"), QStringLiteral("guake"),
        QStringLiteral("tilda"), QStringLiteral("deepin-terminal"), QStringLiteral("cool-retro-term"),
        QStringLiteral("eterm"), QStringLiteral("aterm"), QStringLiteral("blackbox"),
        QStringLiteral("com.raggesilver.blackbox"), QStringLiteral("contour"), QStringLiteral("x-terminal-emulator"),
    };
    return names;
}

}  // namespace

bool isTerminalWindowClass(const QString& wmClass, const QString& wmInstance) {
    const auto& names = terminalClasses();
    // The instance is looked up only when the class misses. Class "Gnome-terminal" becomes
    // "gnome-terminal" and matches at once; "steam" equals no entry, so it rests on the instance.
    // Two empty strings give false.
    return names.contains(wmClass.toLower()) || names.contains(wmInstance.toLower());
}

}  // namespace nubo
