#pragma once

#include "core/Clip.h"
#include "platform/WindowRef.h"
#include "trigger/PickerHandle.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace nubo {

class ShortcutExpansion;
class TriggerContext;

// The main window's side of the picker: opening it for the window the user
// types in, the handlers it is given (a picked row is pasted back there), and
// the window's handlers of the key observer's notifications. What needs the
// main window itself (the editor, the delete confirmation, the import sheets)
// goes out as signals.
class PickerActions : public QObject {
    Q_OBJECT
public:
    static inline const QString downloadFailedNotice = QStringLiteral(
        "Could not download the default portrait. Check your internet connection and try again.");
    static inline const QString tapFailedNotice =
        QStringLiteral("Nubo needs keyboard access to open the shortcut picker.");

    PickerActions(TriggerContext& window, ShortcutExpansion& expansion, QObject* parent = nullptr);

    // Subscribes to "NuboOpenPicker", "NuboPickerQuery", "NuboChooseFirst",
    // "NuboClosePicker", "NuboAutoExpand" and "WexaTapFailed".
    void observeNotifications();

    // Does nothing while nobody is signed in.
    void openPicker(const WindowRef& returnApp, bool slashTriggered);
    // The handlers given to the picker; the select handler keeps `slashTriggered`.
    PickerHandle::Callbacks callbacks(bool slashTriggered);

    void select(const Clip& clip, bool mediaOnly, bool slashTriggered);
    void manage();
    void edit(const Clip& clip);
    void askToDelete(const Clip& clip);
    void rewritePaste(const QString& text, int removeCount);
    void promptPaste(const QString& text, int removeCount, const QStringList& mediaPaths);
    void copyPreparedPrompt(const QString& text, const QStringList& referencePaths);
    void copyPreparedPromptMedia(const QStringList& referencePaths);

signals:
    void manageRequested();
    void editRequested(const nubo::Clip& clip);
    void deleteRequested(const nubo::Clip& clip);
    // The picker's quick actions: "clipboard", "new", "many", "media".
    void clipboardShortcutRequested();
    void newShortcutRequested(const QString& group);
    void bulkImportRequested();
    void bulkMediaRequested();

private:
    void hidePicker();
    void closePicker(const QString& action);
    bool isSavedShortcut(const Clip& clip) const;

    TriggerContext& m_window;
    ShortcutExpansion& m_expansion;
};

}  // namespace nubo
