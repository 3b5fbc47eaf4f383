#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace nubo {

class AddCollectionModelSheet;
class CollectionBuilderModel;
class DraftCard;
class VoiceDictationButton;

// The collection builder screen: header, step legend, the four step cards and
// the side panel, over one run's model. Every control writes the model; the
// model's signals redraw the page without rebuilding what the user types in.
class AICollectionBuilderView : public QWidget {
    Q_OBJECT
public:
    // Above this width of the screen the side panel stands beside the cards.
    static constexpr int sideBySideWidth = 1120;
    static constexpr int sidePanelWidth = 260;

    // Takes the model over. `dictation` is the prompt's dictation button; null
    // builds one on the installed speech model.
    explicit AICollectionBuilderView(CollectionBuilderModel* model, QWidget* parent = nullptr,
                                     VoiceDictationButton* dictation = nullptr);

    CollectionBuilderModel& model() const { return *m_model; }
    bool sidePanelBeside() const { return m_sideBySide; }
    QMessageBox* publishConfirmation() const;
    AddCollectionModelSheet* addModelSheet() const;
    QWidget* howItWorksSheet() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildDescribeCard();
    QWidget* buildPromptCard(VoiceDictationButton* dictation);
    QWidget* buildModelCard();
    QWidget* buildReviewCard();
    QWidget* buildSidePanel();
    void rebuildProfileTiles();
    void rebuildDraftCards();
    void rebuildPreview();
    void refresh();
    void arrange();
    void openAddModel();
    void openHowItWorks();
    void openPublishConfirmation();

    CollectionBuilderModel* m_model;
    bool m_sideBySide = false;
    bool m_appeared = false;

    QBoxLayout* m_split = nullptr;
    QWidget* m_hint = nullptr;
    QLineEdit* m_title = nullptr;
    QSpinBox* m_count = nullptr;
    QLineEdit* m_prefix = nullptr;
    QLineEdit* m_suffix = nullptr;
    QCheckBox* m_derive = nullptr;
    QPlainTextEdit* m_topic = nullptr;
    QPushButton* m_enhance = nullptr;
    QWidget* m_lastIdea = nullptr;
    QWidget* m_tiles = nullptr;
    QString m_tilesSignature;
    QLineEdit* m_key = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_review = nullptr;
    QLabel* m_reviewCount = nullptr;
    QCheckBox* m_includeSources = nullptr;
    QPushButton* m_discard = nullptr;
    QVBoxLayout* m_draftList = nullptr;
    QList<DraftCard*> m_cards;
    QPushButton* m_add = nullptr;
    QLineEdit* m_price = nullptr;
    QPushButton* m_publish = nullptr;
    QPushButton* m_create = nullptr;
    QVBoxLayout* m_previewRows = nullptr;
    QLabel* m_previewCaption = nullptr;
    QPointer<QMessageBox> m_confirmation;
    QPointer<AddCollectionModelSheet> m_addSheet;
    QPointer<QWidget> m_howTo;
};

}  // namespace nubo
