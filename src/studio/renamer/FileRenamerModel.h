#pragma once

#include "studio/renamer/RenameRules.h"

#include <QObject>
#include <QStringList>

namespace nubo {

class FileChooser;

// The file renamer's state and rules: the chosen files, the live preview of
// their new names, and the rename that never overwrites a file.
class FileRenamerModel : public QObject {
    Q_OBJECT
public:
    struct Preview {
        QString source;   // absolute path
        QString name;     // the new base name; empty when the number would overflow
        bool valid = true;
    };

    explicit FileRenamerModel(FileChooser& files, QObject* parent = nullptr);

    renamer::RuleInputs inputs;   // bound to the controls; setInputs() says they changed
    void setInputs(const renamer::RuleInputs& next);

    const QStringList& files() const { return m_files; }
    QString status() const { return m_status; }
    bool busy() const { return m_busy; }
    bool canRename() const;

    QList<Preview> previews() const;
    static QString targetOf(const Preview& preview);

    void chooseFiles();
    void addFiles(const QStringList& chosen);
    void removeFile(const QString& path);
    void clearList();
    void renameFiles();

signals:
    void changed();

private:
    void setStatus(const QString& text);

    FileChooser& m_chooser;
    QStringList m_files;
    QString m_status;
    bool m_busy = false;
};

}  // namespace nubo
