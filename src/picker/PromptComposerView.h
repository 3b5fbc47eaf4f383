#pragma once

#include "picker/PromptComposer.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace nubo {

class PickerLogoButton;

class DB;
class Defaults;
class PickerSearch;

// The picker's prompt composer: the composed prompt in an editor, its summary
// and reference media, five quick tones for an AI restyle, and copy and paste
// back into the application the user typed in. Rules live in PromptComposer.
class PromptComposerView : public QWidget {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void()> close;
        std::function<void()> openApp;   // the logo button
        PromptComposer::Handlers prompt;
    };

    PromptComposerView(DB& db, PickerSearch& search, Defaults& defaults, RewriteModel model, Handlers handlers,
                       QWidget* parent = nullptr);

    PromptComposer& composer() { return *m_composer; }
    void setBrandImage(const QImage& image);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildMediaRow();
    QWidget* buildToneRow();
    QWidget* buildFooter();
    void showText();
    void showSummary();
    void showMedia();
    void showStatus();
    void showTones();
    void updateButtons();

    PickerSearch& m_search;
    Handlers m_handlers;
    PromptComposer* m_composer = nullptr;

    PickerLogoButton* m_logo = nullptr;
    QLabel* m_summary = nullptr;
    QScrollArea* m_mediaRow = nullptr;
    QHBoxLayout* m_chips = nullptr;
    QList<QPushButton*> m_toneButtons;
    QPlainTextEdit* m_editor = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_rephrase = nullptr;
    QPushButton* m_paste = nullptr;
};

}  // namespace nubo
