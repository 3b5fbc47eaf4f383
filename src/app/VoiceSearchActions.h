#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace nubo {

class DB;
class ShortcutListModel;
class VoiceSearchAssistant;
class WexaAccountStore;
class SidebarModel;
class TriggerContext;

// Voice search in the main window: turns a destination text (a spoken
// sentence, a shortcut's key, "collection:<name>") into navigation, and keeps
// the floating voice search button, in the window's lower trailing corner,
// fed with the profile's shortcuts and collections.
class VoiceSearchActions : public QObject {
    Q_OBJECT
public:
    static constexpr int floatingInset = 22;

    struct Parts {
        TriggerContext& state;
        SidebarModel& navigation;
        ShortcutListModel& list;
        DB& db;
        WexaAccountStore& account;
        QStringList sectionNames;   // in sidebar order
    };
    explicit VoiceSearchActions(Parts parts, QObject* parent = nullptr);
    ~VoiceSearchActions() override;

    void openVoiceDestination(const QString& destination);

    // Places the floating controls over `window` (null takes them away).
    void setWindow(QWidget* window);
    VoiceSearchAssistant* assistant() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void showForAccount();
    void libraryChanged();
    void feedAssistant();
    void updatePhrases();

    Parts m_parts;
    QPointer<QWidget> m_window;
    QPointer<VoiceSearchAssistant> m_assistant;
    bool m_libraryStale = true;
    int m_phraseGeneration = 0;
};

}  // namespace nubo
