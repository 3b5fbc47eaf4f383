#include "ai/AddModelSheetModel.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/AIUtilityBuilderView.h"
#include "builder/editor/CollectionMultiSelectDropdown.h"
#include "builder/output/OutputGenerator.h"
#include "builder/output/panels/AIModelPanel.h"
#include "builder/output/panels/AIModelPanelModel.h"
#include "builder/output/panels/MediaCreativeSettings.h"
#include "builder/output/panels/OutputActionPanel.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"

#include "support/FakeFilePicker.h"
#include "support/KeyboardTab.h"
#include "support/LongChoices.h"
#include "support/ScrollVisibility.h"
#include "support/WindowActivation.h"
#include "ui/FocusInSight.h"
#include "support/TestTime.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// What a screen reader reads for `widget`.
QString readAloud(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name); }

template <typename T>
T* child(QWidget* root, const QString& accessibleName) {
    for (auto* widget : root->findChildren<T*>())
        if (widget->accessibleName() == accessibleName) return widget;
    return nullptr;
}

CollectionAIModelProfile profile(const char* id, const char* provider, const char* account) {
    return {.id = id, .name = QStringLiteral("Profile ") + id, .provider = provider, .model = QStringLiteral("model-") + id,
            .keyAccount = account, .inputRateUSD = 2, .outputRateUSD = 10};
}

class OutputPanelsWidgetTest : public ::testing::Test {
protected:
    OutputPanelsWidgetTest() {
        KeyStore::setBackend(&keyring);
        KeyStore::resetCache();
        qputenv("NUBO_DATA_DIR", folder.filePath("data").toUtf8());
        host.defaults = &defaults;
        host.clips = [] { return QList<Clip>(); };
        host.attachmentDirectory = folder.filePath("Attachments");
        host.fileChooser = &chooser;
        host.onEnsureCollections = [this](const QStringList& names) { ensured << names; };
    }
    ~OutputPanelsWidgetTest() override {
        keyring.release();
        view.reset();
        KeyStore::setBackend(nullptr);
        KeyStore::resetCache();
        qunsetenv("NUBO_DATA_DIR");
    }
    AIUtilityBuilderView& open(const QString& app = "Invoice") {
        view.reset(new AIUtilityBuilderView(host, app));
        view->resize(1400, 860);
        view->show();
        QCoreApplication::processEvents();
        return *view;
    }
    AIUtilityBuilderState& state() { return view->state(); }
    // Opens the editor while the keyring holds the stored key back; its key field.
    QLineEdit* openWhileTheKeyLoads() {
        keyring.items.insert("openai", "sk-stored");
        keyring.hold();
        open();
        return test::waitFor([&] { return keyring.waiting > 0; }) ? child<QLineEdit>(view.get(), "API key") : nullptr;
    }
    // Lets the keyring's thread finish and its answers arrive.
    static void settle() {
        KeyStore::waitForBackground();
        QCoreApplication::processEvents();
    }
    QPushButton* generateButton() { return view->findChild<QPushButton*>("generateOutput"); }

    QTemporaryDir folder;
    MemorySecretStore keyring;
    Defaults defaults{QString()};
    test::FakeFilePicker chooser;
    QStringList ensured;
    BuilderEditorHost host;
    std::unique_ptr<AIUtilityBuilderView> view;
};

}  // namespace

TEST_F(OutputPanelsWidgetTest, TheKeyFieldWritesOnlyWhatTheUserTypes) {
    keyring.items.insert("openai", "sk-stored");
    keyring.items.insert("acct.b", "sk-b");
    auto& editor = open();
    state().edit([](BuilderEditorValues& v) {
        v.modelProfiles << profile("b", "Anthropic", "acct.b");
    });
    auto* key = child<QLineEdit>(&editor, "API key");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(test::waitFor([&] { return key->text() == "sk-stored"; }));

    // Typing waits for a pause; leaving the field writes at once.
    key->setFocus();
    QTest::keyClicks(key, "-x");
    EXPECT_EQ(keyring.items.value("openai"), "sk-stored");
    EXPECT_EQ(state().values().apiKey, "sk-stored-x");
    child<QLineEdit>(&editor, "Model ID")->setFocus();
    settle();
    EXPECT_EQ(keyring.items.value("openai"), "sk-stored-x");

    // Closing the editor while a typed key waits stores it.
    key->setFocus();
    QTest::keyClicks(key, "-y");
    view.reset();
    settle();
    EXPECT_EQ(keyring.items.value("openai"), "sk-stored-x-y");
    auto& reopened = open();
    key = child<QLineEdit>(&reopened, "API key");
    EXPECT_EQ(key->text(), "sk-stored-x-y");
    state().edit([](BuilderEditorValues& v) { v.modelProfiles << profile("b", "Anthropic", "acct.b"); });

    // A keyring that cannot be read shows an empty field and keeps the item.
    auto* picker = child<QComboBox>(&reopened, "Shared model");
    keyring.failing = true;
    KeyStore::resetCache();
    emit picker->activated(picker->findData("b"));
    settle();
    EXPECT_EQ(key->text(), "");
    EXPECT_EQ(state().values().status, "Could not read the API key from the system keyring.");
    // The generate hint does not ask for a key as if there were none.
    EXPECT_EQ(reopened.findChild<QLabel*>("generateHint")->text(), "Could not read the API key from the system keyring.");
    EXPECT_EQ(readAloud(reopened.findChild<QLabel*>("generateHint")), "Could not read the API key from the system keyring.");
    keyring.failing = false;
    QTest::qWait(AIModelPanelModel::keyStoreDelayMs + 100);
    settle();
    EXPECT_EQ(keyring.items.value("acct.b"), "sk-b");
    EXPECT_EQ(picker->currentText(), "Profile b \u00B7 Anthropic");
    EXPECT_EQ(picker->toolTip(), state().values().modelProfiles.last().pricingHelp());
}

TEST_F(OutputPanelsWidgetTest, AnAppOpensAtOnceWhileTheKeyringWaitsToBeUnlocked) {
    auto* key = openWhileTheKeyLoads();
    ASSERT_NE(key, nullptr);
    auto& editor = *view;
    EXPECT_EQ(key->placeholderText(), "Loading key\u2026");
    EXPECT_EQ(key->text(), "");
    // The hint does not ask for a key the keyring is still to give.
    auto* hint = editor.findChild<QLabel*>("generateHint");
    EXPECT_EQ(hint->text(), "Reading the API key from the system keyring\u2026");
    EXPECT_EQ(readAloud(hint), "Reading the API key from the system keyring\u2026");

    // The rest of the editor takes clicks and typing meanwhile.
    auto* modelID = child<QLineEdit>(&editor, "Model ID");
    QTest::mouseClick(modelID, Qt::LeftButton);
    modelID->selectAll();
    QTest::keyClicks(modelID, "gpt-typed");
    EXPECT_EQ(state().values().modelProfiles.at(0).model, "gpt-typed");
    auto* format = child<QComboBox>(&editor, "Output format");
    emit format->activated(format->findText("HTML"));
    EXPECT_EQ(state().values().outputFormat, "HTML");

    keyring.release();
    ASSERT_TRUE(test::waitFor([&] { return key->placeholderText() != "Loading key\u2026"; }));
    EXPECT_EQ(key->text(), "sk-stored");
    EXPECT_EQ(key->placeholderText(), "API key \u00B7 saved in the system keyring");
    EXPECT_EQ(state().values().apiKey, "sk-stored");
    EXPECT_EQ(hint->text(), "Action alone can create a first output. Collections, variables, formulas, and template "
                            "details refine it.");
}

// A key typed while the stored one is still on its way is the key: the late
// answer neither replaces nor blanks it.
TEST_F(OutputPanelsWidgetTest, AKeyTypedWhileTheStoredOneLoadsIsKept) {
    auto* key = openWhileTheKeyLoads();
    ASSERT_NE(key, nullptr);
    QTest::keyClicks(key, "sk-mine");
    keyring.release();
    settle();
    EXPECT_EQ(key->text(), "sk-mine");
    EXPECT_EQ(state().values().apiKey, "sk-mine");
    EXPECT_EQ(key->placeholderText(), "API key \u00B7 saved in the system keyring");
}

TEST_F(OutputPanelsWidgetTest, TheCostLineMeasuresThePromptAtMostFiveTimesASecond) {
    Defaults own{QString()};
    AIUtilityBuilderState alone("Invoice", own, [] { return QList<Clip>(); });
    alone.edit([](BuilderEditorValues& v) {
        v.modelProfiles = {profile("a", "OpenAI", "acct.a")};
        v.selectedModelProfileID = "a";
    });
    int builds = 0;
    AIModelPanel panel(alone, [&] {
        ++builds;
        return QString(alone.values().prompt.size(), u'a');
    });
    alone.edit([](BuilderEditorValues& v) { v.prompt = QString(400, u'x'); });
    panel.updateCost();
    EXPECT_EQ(panel.costText(), "Approx. API cost ~ $0.0102");

    builds = 0;
    for (int i = 0; i < 20; ++i) alone.edit([](BuilderEditorValues& v) { v.prompt += QString(10, u'y'); });
    EXPECT_EQ(builds, 0);
    EXPECT_TRUE(nubo::test::waitFor([&] { return builds == 1; }, 1000));
    QTest::qWait(AIModelPanel::costIntervalMs + 50);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(panel.costText(), "Approx. API cost ~ $0.0103");   // 600 characters: 150 tokens

    // A long prompt is counted in the background; an older count never overwrites a newer one.
    alone.edit([](BuilderEditorValues& v) { v.prompt = QString(400'000, u'x'); });
    panel.updateCost();
    alone.edit([](BuilderEditorValues& v) { v.prompt = QString(200'000, u'x'); });
    panel.updateCost();
    EXPECT_TRUE(nubo::test::waitFor([&] { return panel.costText() == "Approx. API cost ~ $0.1100"; }, 5000))
        << panel.costText().toStdString();
    QTest::qWait(100);
    EXPECT_EQ(panel.costText(), "Approx. API cost ~ $0.1100");   // 50,000 tokens at $2 per million, plus output
}

TEST_F(OutputPanelsWidgetTest, GenerateOutputRunsTheEditorsGeneration) {
    defaults.setString("wexaBuilderPrompt.Invoice", "Invoice for {{clientname}}");
    defaults.setString("wexaBuilderVariables.Invoice", "Client Name");
    auto& editor = open();
    settle();   // the keyring has answered: no key stored
    auto* button = generateButton();
    ASSERT_NE(button, nullptr);
    auto* hint = editor.findChild<QLabel*>("generateHint");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(hint->text(), "Add an API key for the selected model in API configuration.");

    auto* key = child<QLineEdit>(&editor, "API key");
    QTest::keyClicks(key, "sk-test");
    state().edit([](BuilderEditorValues& v) { v.inputValues.insert("Client Name", "Acme"); });
    ASSERT_TRUE(button->isEnabled());
    EXPECT_EQ(hint->text(), "Action alone can create a first output. Collections, variables, formulas, and template "
                            "details refine it.");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->text(), "Generating\u2026");
    EXPECT_EQ(readAloud(button), "Generating\u2026");
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(nubo::test::waitFor([&] { return !state().values().busy; }, 15000));
    EXPECT_EQ(state().values().status, OutputGenerator::readyStatus);
    EXPECT_EQ(state().values().output, "Invoice for Acme");
    EXPECT_TRUE(QFileInfo::exists(state().values().outputPath));
    EXPECT_EQ(button->text(), "Generate Output");
    EXPECT_EQ(readAloud(button), "Generate Output");
    EXPECT_TRUE(button->isEnabled());
}

// "Generate Output" is busy while it works and the keyboard moves on meanwhile,
// to the window's floating buttons after the page: a run refused at once (a
// template field outside the app's inputs) leaves the keyboard on the button,
// also when an earlier run left its result on the page.
TEST_F(OutputPanelsWidgetTest, ARefusedRunLeavesTheKeyboardOnGenerateOutput) {
    installFocusInSight();
    defaults.setString("wexaBuilderPrompt.Invoice", "Invoice for {{clientname}}");
    defaults.setString("wexaBuilderVariables.Invoice", "Client Name");
    keyring.items.insert("openai", "sk-test");
    view.reset(new AIUtilityBuilderView(host, "Invoice"));
    // The window's floating button, its last Tab stop, over the page's foot.
    auto* voice = new QPushButton("Voice search", view.get());
    view->resize(700, 520);
    voice->setGeometry(620, 460, 60, 40);
    view->show();
    view->activateWindow();
    ASSERT_TRUE(test::waitUntilActiveItself(view.get()));
    settle();
    state().edit([](BuilderEditorValues& v) { v.inputValues.insert("Client Name", "Acme"); });
    auto* generate = generateButton();
    ASSERT_TRUE(test::waitFor([&] { return generate->isEnabled(); }));

    const struct {
        const char* run;
        const char* prompt;
        bool refused;
    } runs[] = {{"the first run, refused", "Invoice for {{nosuch}}", true},
                {"a run that succeeds", "Invoice for {{clientname}}", false},
                {"a refused run after it", "Invoice for {{nosuch}}", true}};
    for (const auto& run : runs) {
        state().edit([&](BuilderEditorValues& v) { v.prompt = run.prompt; });
        test::tabInto(generate);
        ASSERT_EQ(QApplication::focusWidget(), generate) << run.run;
        QTest::keyClick(generate, Qt::Key_Space);
        ASSERT_TRUE(test::waitFor([&] { return !state().values().busy && generate->isEnabled(); }, 15000)) << run.run;
        ASSERT_EQ(state().values().status.startsWith("Template has fields outside"), run.refused)
            << run.run << ": " << state().values().status.toStdString();
        for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
        QWidget* now = QApplication::focusWidget();
        const auto* button = qobject_cast<QAbstractButton*>(now);
        EXPECT_EQ(now, generate) << run.run << ": the keyboard is on "
                                 << (button ? button->text().toStdString() : now ? now->metaObject()->className() : "nothing");
        EXPECT_TRUE(test::shownWhole(generate)) << run.run;
    }
}

TEST_F(OutputPanelsWidgetTest, TheOutputCardFollowsTheFormat) {
    auto& editor = open();
    state().edit([](BuilderEditorValues& v) {
        v.modelProfiles = {profile("claude", "Anthropic", "acct.c"), profile("gem", "Google Gemini", "acct.g")};
    });
    auto* panel = editor.findChild<OutputActionPanel*>();
    auto* format = child<QComboBox>(panel, "Output format");
    auto* imageModel = child<QComboBox>(panel, "Image model");
    auto* media = new MediaCreativeSettings(state(), host, &editor);
    EXPECT_EQ(panel->badge(), "PDF");
    EXPECT_FALSE(imageModel->isVisibleTo(panel));
    EXPECT_FALSE(media->isVisibleTo(&editor));

    emit format->activated(format->findText("Image"));
    EXPECT_EQ(state().values().outputFormat, "Image");
    EXPECT_EQ(panel->badge(), "PNG");
    EXPECT_TRUE(imageModel->isVisibleTo(panel));
    EXPECT_TRUE(media->isVisibleTo(&editor));
    EXPECT_EQ(imageModel->count(), 1);   // Anthropic draws no images
    EXPECT_EQ(imageModel->currentText(), "Profile gem \u00B7 Google Gemini");
    emit imageModel->activated(0);
    EXPECT_EQ(child<QLineEdit>(media, "Image model ID")->text(), "gemini-3.1-flash-image");
    // Once the keyring, read in the background, has answered that it holds no key.
    auto* hint = panel->findChild<QLabel*>("generateHint");
    EXPECT_TRUE(nubo::test::waitFor([&] {
        settle();
        return hint->text() == "Add an OpenAI or Gemini API key in API configuration to generate an image.";
    })) << hint->text().toStdString();

    // A locked keyring is not asked again at every keystroke elsewhere in the editor.
    keyring.failing = true;
    KeyStore::resetCache();
    // Away from images and back: the card reads the image profile's key again.
    emit format->activated(format->findText("PDF"));
    emit format->activated(format->findText("Image"));
    // That read has answered once the hint says so.
    EXPECT_TRUE(nubo::test::waitFor([&] {
        settle();
        return hint->text() == "Could not read the API key from the system keyring.";
    }));
    settle();
    const int reads = keyring.reads;
    for (int i = 0; i < 10; ++i) state().edit([](BuilderEditorValues& v) { v.prompt += u'x'; });
    settle();
    EXPECT_EQ(keyring.reads, reads);
    EXPECT_EQ(hint->text(), "Could not read the API key from the system keyring.");
    keyring.failing = false;

    // A key typed for the image profile enables the button once it is stored.
    auto* button = generateButton();
    EXPECT_FALSE(button->isEnabled());
    auto* picker = child<QComboBox>(&editor, "Shared model");
    emit picker->activated(picker->findData("gem"));
    auto* key = child<QLineEdit>(&editor, "API key");
    QTest::keyClicks(key, "sk-g");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(nubo::test::waitFor([&] { return button->isEnabled(); }, 3000));
    settle();
    EXPECT_EQ(keyring.items.value("acct.g"), "sk-g");

    // A square image turned into a video marks no video ratio and keeps the value.
    emit child<QComboBox>(media, "Aspect ratio")->activated(0);
    emit format->activated(format->findText("Video"));
    EXPECT_EQ(panel->badge(), "MP4");
    EXPECT_FALSE(imageModel->isVisibleTo(panel));
    EXPECT_TRUE(child<QLineEdit>(media, "Video model ID")->isVisibleTo(media));
    QComboBox* videoAspect = nullptr;
    for (auto* box : media->findChildren<QComboBox*>())
        if (box->accessibleName() == "Aspect ratio" && box->isVisibleTo(media)) videoAspect = box;
    ASSERT_NE(videoAspect, nullptr);
    EXPECT_EQ(videoAspect->count(), 2);
    EXPECT_EQ(videoAspect->currentIndex(), -1);
    EXPECT_EQ(state().values().mediaAspectRatio, "1:1");

    state().edit([](BuilderEditorValues& v) { v.outputFormat = "Markdown"; });
    EXPECT_EQ(panel->badge(), "MARKDOWN");
    EXPECT_EQ(format->currentIndex(), -1);

    // A new app's results go to a collection of its name until the user chooses.
    auto* destinations = panel->destinations();
    EXPECT_EQ(destinations->findChild<QLabel*>()->text(), "Save in 1 collection");
    destinations->create("Leads");
    EXPECT_EQ(ensured, QStringList{"Leads"});
    EXPECT_EQ(state().values().outputCollectionsText, "Invoice, Leads");
    EXPECT_EQ(destinations->selection(), (QSet<QString>{"Invoice", "Leads"}));
    EXPECT_EQ(destinations->findChild<QLabel*>()->text(), "Save in 2 collections");
}

// A reference the picture reader refuses was taken with a blank tile and no
// word: it is said at once and gets no tile; each picture's tile shows it.
TEST_F(OutputPanelsWidgetTest, ReferenceTilesShowTheCopiesAndRemoveThem) {
    auto& editor = open();
    state().edit([](BuilderEditorValues& v) { v.outputFormat = "Image"; });
    auto* media = new MediaCreativeSettings(state(), host, &editor);
    media->resize(700, 500);
    QCoreApplication::processEvents();
    QDir().mkpath(folder.filePath("picked"));
    const auto picture = [&](const QString& name) {
        const auto path = folder.filePath("picked/" + name);
        QImage image(120, 60, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(path));
        return path;
    };
    const auto broken = folder.filePath("picked/broken.png");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();

    chooser.answer = {picture("logo.png"), broken, picture("mark.png")};
    for (auto* button : media->findChildren<QPushButton*>())
        if (button->text() == "Add reference images\u2026") QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(nubo::test::waitFor([&] { return media->shownReferences().size() == 2; })) << "the copies landed";
    EXPECT_EQ(state().values().status, "Could not use broken.png as a reference image: it is not a picture.");
    const auto names = media->shownReferences();
    ASSERT_EQ(names.size(), 2);
    for (const auto& name : names) EXPECT_TRUE(name.startsWith("media-reference-")) << name.toStdString();
    // Each tile's thumbnail joins it once read off the window's thread.
    EXPECT_TRUE(nubo::test::waitFor([&] { return media->findChildren<QLabel*>("mediaReferenceThumbnail").size() == 2; }));

    const auto first = state().values().mediaReferencePaths.first();
    QTest::mouseClick(child<QToolButton>(media, "Remove " + names.first()), Qt::LeftButton);
    EXPECT_EQ(media->shownReferences(), QStringList{names.last()});
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_EQ(defaults.stringList("wexaBuilderMediaReferences.Invoice"), state().values().mediaReferencePaths);
}

// A model profile from a shared collection may carry a stranger's name of
// 700,000 characters: the model box cuts it short, in the box and its list.
TEST_F(OutputPanelsWidgetTest, TheModelBoxCutsAStrangersLongProfileName) {
    auto& editor = open();
    state().edit([](BuilderEditorValues& v) {
        CollectionAIModelProfile shared = profile("shared", "OpenAI", "shared");
        shared.name = test::strangersLongName(700'000);
        v.modelProfiles.append(shared);
    });
    auto* picker = child<QComboBox>(&editor, "Shared model");
    ASSERT_TRUE(test::waitFor([&] { return picker->count() == state().values().modelProfiles.size(); }));
    test::expectLongChoiceCut(picker);
}

// A shared profile's turned name turns only itself in the model box's list:
// " · OpenAI" stays after it, on screen and read aloud.
TEST_F(OutputPanelsWidgetTest, TheModelBoxSetsATurnedProfileNameApart) {
    auto& editor = open();
    state().edit([](BuilderEditorValues& v) {
        CollectionAIModelProfile shared = profile("turned", "OpenAI", "turned");
        shared.name = QStringLiteral("\u202Eledom");
        v.modelProfiles.append(shared);
    });
    auto* picker = child<ElidedComboBox>(&editor, "Shared model");
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return picker->count() == state().values().modelProfiles.size(); }));
    const int row = picker->count() - 1;
    const QString entry = QStringLiteral("\u2068\u202Eledom\u2069 \u00B7 OpenAI");
    EXPECT_EQ(picker->itemText(row), entry);
    EXPECT_EQ(picker->shownChoice(row), entry);
    EXPECT_EQ(test::choiceReading(picker, row), entry);
}

TEST_F(OutputPanelsWidgetTest, AddingAModelUsesTheSharedSheet) {
    auto& editor = open();
    auto* panel = editor.findChild<AIModelPanel*>();
    QTest::mouseClick(child<QToolButton>(panel, "Add AI model"), Qt::LeftButton);
    ASSERT_NE(panel->addModelSheet(), nullptr);
    EXPECT_TRUE(state().values().showAddModelProfile);
    auto* sheet = panel->addModelSheet();
    sheet->model()->setDisplayName("Mine");
    sheet->model()->setModelID("gpt-mine");
    sheet->model()->setKey("sk-mine");
    for (auto* button : sheet->findChildren<QPushButton*>())
        if (button->text() == "Save model") QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(nubo::test::waitFor([&] { return !panel->addModelSheet(); }, 2000));
    EXPECT_FALSE(state().values().showAddModelProfile);
    EXPECT_EQ(state().values().model, "gpt-mine");
    EXPECT_EQ(child<QComboBox>(panel, "Shared model")->currentText(), "Mine \u00B7 OpenAI");
    EXPECT_EQ(child<QLineEdit>(panel, "API key")->text(), "sk-mine");
    // The key is written on the keyring's thread, after the sheet has gone.
    settle();
    EXPECT_EQ(keyring.items.value(state().values().modelProfiles.last().keyAccount), "sk-mine");
}
