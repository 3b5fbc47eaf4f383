#pragma once

#include "ai/CollectionAIModelProfile.h"

#include <QList>
#include <QObject>
#include <QString>

namespace nubo {

// The state and rules of the add-model sheet: provider suggestions, when
// "Save model" is allowed, and the profile it builds.
class AddModelSheetModel : public QObject {
    Q_OBJECT
public:
    struct ProviderChoice {
        QString label;
        QString value;
    };
    static const QList<ProviderChoice>& providerChoices();

    explicit AddModelSheetModel(QObject* parent = nullptr);

    QString provider() const { return m_provider; }
    QString displayName() const { return m_displayName; }
    QString modelID() const { return m_modelID; }
    QString key() const { return m_key; }
    QString baseURL() const { return m_baseURL; }

    // Changing the provider refills model id, name and base address.
    void setProvider(const QString& provider);
    void setDisplayName(const QString& text);
    void setModelID(const QString& text);
    void setKey(const QString& text);
    void setBaseURL(const QString& text);

    QString suggestedModel() const;
    QString suggestedBaseURL() const;
    bool showsBaseURL() const;
    bool canSave() const;
    // Why a filled-in field cannot be saved; empty when nothing is wrong.
    QString problem() const;
    // Every text problem() can give.
    static const QStringList& problemMessages();
    // A profile with a fresh id and a keyring account of its own.
    CollectionAIModelProfile makeProfile() const;

signals:
    void changed();

private:
    void applySuggestions();

    QString m_provider = QStringLiteral("OpenAI");
    QString m_displayName;
    QString m_modelID;
    QString m_key;
    QString m_baseURL;
};

}  // namespace nubo
