#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace nubo {

class DB;
struct Clip;

// What the trigger road asks of the floating picker. The picker panel
// implements it; tests use a recording fake.
class PickerHandle {
public:
    // The handlers the main window gives the picker each time it opens.
    struct Callbacks {
        std::function<void(const Clip& clip, bool mediaOnly)> onSelect;
        std::function<void()> onManage;
        std::function<void(const Clip& clip)> onEdit;
        std::function<void(const Clip& clip)> onDelete;
        std::function<void(const QString& text, int removeCount)> onRewritePaste;
        std::function<void(const QString& text, int removeCount, const QStringList& mediaPaths)> onPromptPaste;
        std::function<void(const QString& text, const QStringList& referencePaths)> onPromptCopy;
        std::function<void(const QStringList& referencePaths)> onPromptMediaCopy;
    };

    virtual ~PickerHandle() = default;

    // Shows the panel in its shortcut list without taking the keyboard from the
    // application the user types in.
    virtual void show(DB& db, Callbacks callbacks) = 0;
    virtual void hide() = 0;
    virtual bool isShown() const = 0;
    virtual void setQuery(const QString& query) = 0;
    virtual void chooseFirst() = 0;
    // The picker lists hidden collections only ("Incognito · hidden only").
    virtual bool currentShowHiddenOnly() const = 0;

    // The command modes.
    virtual void enterPromptCommand(const QString& payload, int removeCount) = 0;
    virtual void enterRewriteCommand(const QString& text, int removeCount) = 0;
    virtual void enterImageCommand(const QString& payload) = 0;
    // Gives the picker's window the keyboard, so a command mode's editor takes
    // the user's typing directly.
    virtual void bringForward() = 0;
};

}  // namespace nubo
