#pragma once

#include "builder/commands/CustomBuilderCommand.h"
#include "core/Clip.h"
#include "core/CollectionRecord.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace nubo {

// The state and rules of the picker's builder command card: the command as
// typed, the values and output format the user edits, and the run its host
// reports (busy, seconds, status, saved shortcut). The card widget shows it.
class BuilderCommandCardModel : public QObject {
    Q_OBJECT
public:
    enum class Body { Busy, Result, Form };

    struct RecordChoice {
        QString alias;
        QString title;   // alias · name
    };

    static inline const QStringList formatChoices{"Image", "PDF", "Text", "WhatsApp", "Email", "HTML"};

    explicit BuilderCommandCardModel(QObject* parent = nullptr);

    // A command of another key resets the values and the format; the same key keeps the edits.
    void setCommand(const CustomBuilderCommand& command);
    const CustomBuilderCommand& command() const { return m_command; }
    void setRun(bool generating, int elapsed, const QString& status, const std::optional<Clip>& generatedClip);
    // What an action on the result met (a folder nothing opened), in the run's status line.
    void setStatus(const QString& status);

    QString value(int index) const;
    void setValue(int index, const QString& value);
    QString selectedFormat() const { return m_selectedFormat; }
    void setSelectedFormat(const QString& format);

    bool typedComplete() const { return m_command.isComplete(); }
    bool hasMissingValue() const;
    bool canGenerate() const { return !m_generating && !hasMissingValue(); }
    Body body() const;

    QString headerValues() const;
    QString busyText() const;
    QString resultStatus() const;
    // The last run's status while the form is shown: a run that saved nothing says why.
    QString formStatus() const;
    QString generateTitle() const;
    QString caption() const;
    const std::optional<Clip>& generatedClip() const { return m_generatedClip; }
    // Whether Paste puts only the shortcut's files on the clipboard.
    bool pastesMediaOnly() const;

    // The visible records a collection slot may choose, in store order.
    static QList<RecordChoice> recordChoices(const QString& collection, const QList<CollectionRecord>& records,
                                             const QStringList& hiddenCollections);

    // The complete command Generate sends, or nothing while a value is blank.
    std::optional<QString> composedCommand() const;

signals:
    void changed();

private:
    CustomBuilderCommand m_command;
    bool m_hasCommand = false;
    QStringList m_values;
    QString m_selectedFormat;
    bool m_generating = false;
    int m_elapsed = 0;
    QString m_status;
    std::optional<Clip> m_generatedClip;
};

}  // namespace nubo
