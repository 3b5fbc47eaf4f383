#pragma once

#include "ai/BuilderMediaGenerator.h"
#include "ai/CollectionAIModelProfile.h"
#include "builder/commands/BuilderTemplateRendering.h"
#include "builder/commands/CustomBuilderCommand.h"
#include "core/KeyStore.h"
#include "core/Result.h"
#include "core/RichText.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace nubo {

class BuilderCandidateCache;
class DB;
class Defaults;

// Runs typed builder commands end to end: recognises the command again,
// resolves its collection values to records, evaluates the formulas, has the
// output made (an image, a text from the selected model, or the app's own
// template filled in), writes its file, saves it as the shortcut of the
// command's code and reports in exactly one "WexaBuilderGenerationFinished".
// Main thread; runs wait only for their one request and may interleave there.
class BuilderCommandRunner : public QObject {
    Q_OBJECT
public:
    using TextDone = std::function<void(Result<QString>)>;
    using ImageDone = std::function<void(Result<QByteArray>)>;

    // What a run reaches outside the store; tests hand in fakes.
    struct Services {
        std::function<QList<CollectionAIModelProfile>()> loadProfiles;
        // Answers with the account's key, or why there is none, once the
        // keyring has answered, which can be much later: a locked keyring
        // waits for its unlock prompt.
        std::function<void(const QString& account, QObject* context, std::function<void(KeyStore::Lookup)> done)>
            loadKey;
        std::function<void(const CollectionAIModelProfile&, const QString& key, const QString& prompt, int maxTokens,
                           QObject* context, TextDone done)>
            generateText;
        std::function<void(const ImageRequest&, QObject* context, ImageDone done)> generateImage;
        std::function<void(const QString& counter, qint64 amount)> recordMetric;
        LiveTokenResolver liveTokens;
    };

    static inline const QString incompleteStatus = QStringLiteral("Complete the missing values in the shortcut popup.");
    static inline const QString fileStatus =
        QStringLiteral("Ready · attach the generated file, then send it from your app.");
    static inline const QString textStatus = QStringLiteral("Ready · review the formatted message, then send it.");
    static inline const QString profileChangedStatus =
        QStringLiteral("Generation failed: the signed-in profile changed while the output was made.");
    static constexpr int textTokens = 6000;
    static constexpr int formattingTokens = 3000;
    static constexpr int mostReferenceImages = 3;
    static constexpr int mostFileNameBytes = 100;

    // The real services: the shared AI clients, the keyring and the model profiles.
    static Services desktopServices(std::function<void(const QString&, qint64)> recordMetric);

    BuilderCommandRunner(DB& db, Defaults& defaults, Services services, QObject* parent = nullptr);
    ~BuilderCommandRunner() override;

    // The store's candidate index, kept per revision; the typed-code steps share it.
    BuilderCandidateCache& candidates() { return *m_candidates; }

    // Starts a run for each "WexaBuilderGenerateShortcut".
    void observeNotifications();
    void generateBuilderShortcut(const QString& trigger);

    // The file name an output of `key` is written under: characters a file name
    // cannot hold become "-", no leading "." or "-" ("output" when nothing is
    // left), at most 100 bytes before the suffix.
    static QString outputFileName(const QString& key, const QString& extension);

private:
    struct Run;
    void finish(const std::shared_ptr<Run>& run, const QString& status);
    void resolveSlots(const std::shared_ptr<Run>& run);
    void produce(const std::shared_ptr<Run>& run);
    void produceWithKey(const std::shared_ptr<Run>& run);
    void save(const std::shared_ptr<Run>& run, const QString& text, const std::optional<RichText>& rich,
              const QByteArray& image);
    // Writes the output's file (when it has one) and saves the result as the command's shortcut.
    void store(const std::shared_ptr<Run>& run, const QString& text, const QString& extension,
               const QByteArray& contents);

    DB& m_db;
    Defaults& m_defaults;
    Services m_services;
    std::unique_ptr<BuilderCandidateCache> m_candidates;
};

}  // namespace nubo
