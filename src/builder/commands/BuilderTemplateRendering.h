#pragma once

#include "core/RichText.h"

#include <QMap>
#include <QString>

#include <functional>

// Filling a builder app's template with the values of one command, and the
// one-page HTML document that HTML output is written as.
namespace nubo {

// Resolves one live token's full text ("{{date}}"); an unchanged result means
// the token is no live token.
using LiveTokenResolver = std::function<QString(const QString& token)>;

// Plain templates: "{{" + each value's token key + "}}" is replaced ignoring
// case, then {{details}} and {{collections}}. Everything else stays as written,
// live tokens included.
QString renderLocalTemplate(const QString& templateText, const QString& predefinedDetails, const QString& context,
                            const QMap<QString, QString>& values);

// Rich templates: every token whose name reduces to a value's key, or that the
// resolver changes, is replaced by its text in the format of the token's first
// character. Replacements are never scanned again; other text keeps its format.
RichText renderAttributedTemplate(const RichText& templateText, const QString& predefinedDetails,
                                  const QString& context, const QMap<QString, QString>& values,
                                  const LiveTokenResolver& liveTokens);

// One self-contained page around generated text; content that already is a
// whole document comes back trimmed. `accent` is the app's template style name.
QString makeBuilderStandaloneHTML(const QString& content, const QString& title, const QString& accent);

}  // namespace nubo
