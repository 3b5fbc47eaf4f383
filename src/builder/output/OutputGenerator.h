#pragma once

#include "builder/commands/BuilderTemplateRendering.h"
#include "builder/output/BuilderEditorSnapshot.h"
#include "core/RichText.h"

#include <QObject>
#include <QString>

#include <optional>

namespace nubo {

// Turns a builder app's configuration and filled-in values into one finished
// output: an image or a video from the media client, an HTML page or a text
// from the app's text model, or the app's template filled in locally, then a
// PDF or page file for those formats. Reports only through busy, status,
// output and outputPath. Owned by the editor: it is the context of every
// request, so a closed editor receives no reply.
class OutputGenerator : public QObject {
    Q_OBJECT
public:
    static inline const QString workingStatus = QStringLiteral("Generating output…");
    static inline const QString readyStatus = QStringLiteral("Output ready. Review it before saving or sharing.");
    static inline const QString emptyStatus =
        QStringLiteral("The result is empty. Check the prompt, variables, and template fields.");
    static inline const QString failedPrefix = QStringLiteral("Could not generate the output: ");
    static constexpr int pageTokens = 7000;
    static constexpr int textTokens = 6000;

    // Live tokens ({{date}}, {{clipboard}}, ...) of rendered templates; the
    // desktop's own resolver unless tests hand in another.
    explicit OutputGenerator(QObject* parent = nullptr, LiveTokenResolver liveTokens = {});

    bool busy() const { return m_busy; }
    const QString& status() const { return m_status; }
    const QString& output() const { return m_output; }
    const QString& outputPath() const { return m_outputPath; }
    void setStatus(const QString& status);
    void setOutput(const QString& output);

    // One run over the editor's fields as they stand now. A reply that comes
    // back after a newer run started is dropped.
    void generate(const BuilderEditorSnapshot& editor);

    // Where PDF outputs go: the profile's own "AIOutputs" folder, beside its
    // attachment folder `attachmentDirectory` ("<profile>/Attachments"), so
    // no other account sees them and the profile's backup carries them. Empty
    // without a profile. PDFs of older versions stay where they were written.
    static QString pdfFolder(const QString& attachmentDirectory);
    static inline const QString pdfFolderName = QStringLiteral("AIOutputs");
    // The PDF file name of a result: the key cleaned like generated media
    // names (so "/" or ".." never leave the folder), else the app's name.
    static QString pdfFileName(const QString& shortcutKey, const QString& appName);
    // "key — name: text" per source record.
    static QString sourceRecordText(const QList<Clip>& records);
    // The collection and variable lines of the model requests.
    static QString inputLines(const BuilderEditorSnapshot& editor, const QList<Clip>& records);
    static QString pageRequest(const BuilderEditorSnapshot& editor, const QString& recordText, const QString& inputs,
                               const QString& summary);
    static QString textRequest(const BuilderEditorSnapshot& editor, const QString& recordText, const QString& inputs,
                               const QString& summary);

signals:
    void changed();

private:
    struct Run;
    void imageRoad(const std::shared_ptr<Run>& run);
    void imageRoadWithKey(const std::shared_ptr<Run>& run, const CollectionAIModelProfile& profile, const QString& key);
    void videoRoad(const std::shared_ptr<Run>& run);
    void modelRoad(const std::shared_ptr<Run>& run, const QString& request, int maxTokens);
    void templateRoad(const std::shared_ptr<Run>& run);
    void finishRun(const std::shared_ptr<Run>& run, const std::optional<RichText>& rich);
    void stop(const QString& status);
    bool current(const std::shared_ptr<Run>& run) const;

    LiveTokenResolver m_liveTokens;
    quint64 m_runs = 0;
    bool m_busy = false;
    QString m_status;
    QString m_output;
    QString m_outputPath;
};

}  // namespace nubo
