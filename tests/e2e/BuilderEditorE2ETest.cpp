// The builder editor in the real application, driven the way a person drives
// it and read the way a screen reader reads it: an app is created in
// "AppBuilder", given an input and a formula, its copied command is typed in
// another application, and its command order is changed by a drag; its
// output is generated, reviewed, saved as a shortcut and typed.
#include "builder/commands/BuilderStoreKeys.h"
#include "builder/output/OutputGenerator.h"
#include "core/ProfileActivation.h"
#include "support/AccessibleTree.h"
#include "support/DesktopTarget.h"
#include "support/FakeHttpServer.h"
#include "support/NuboApp.h"
#include "support/PickerWindow.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;
namespace keys = nubo::builderStore;

namespace {

using Node = AccessibleTree::Node;

const QString appName = QStringLiteral("Invoice Maker 2026!");

// The window's size: the smallest one unless a run asks for another ("1400x860").
QSize windowSize() {
    const QStringList size = qEnvironmentVariable("NUBO_E2E_WINDOW_SIZE", "920x660").split(u'x');
    return size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize(920, 660);
}

bool pointerAt(QPoint at) { return xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())}); }
bool clickAt(QPoint at) {
    return xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// A value of the settings file as the application stored it; null when absent.
QJsonValue stored(const QString& key) {
    QFile file(NuboApp::defaultsFile());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(key).toObject().value("v");
}

// A drag as a hand makes it: press, a small move that starts it, a pause over
// the target so it takes the drop, and the release.
bool drag(QPoint from, QPoint to) {
    const auto at = [](QPoint p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
    QStringList steps = QStringList{"mousemove"} + at(from) + QStringList{"sleep", "0.2", "mousedown", "1"};
    for (const QPoint step : {from + QPoint(12, 4), to + QPoint(0, 6), to})
        steps += QStringList{"sleep", "0.25", "mousemove"} + at(step);
    return xdotool(steps + QStringList{"sleep", "0.3", "mouseup", "1"});
}

QString clipboardText() {
    QString text;
    runTool("xclip", {"-selection", "clipboard", "-o"}, &text);
    return text;
}

class BuilderEditorE2E : public ::testing::Test {
protected:
    // In "AppBuilder" a new app is started from the landing, and from its
    // editor's Action step the named app is created, with blanks around its name.
    void SetUp() override {
        AccessibleTree::enableForChildren();
        ASSERT_TRUE(tree.connected());
        // Model requests reach the fake provider on this computer only.
        qputenv("NUBO_OPENAI_BASE_URL", provider.baseURL().toUtf8());
        ASSERT_TRUE(app.startSignedIn("ann", windowSize()));
        ASSERT_TRUE(tree.waitFor("AppBuilder", "push button"));
        ASSERT_TRUE(tree.click("AppBuilder"));
        ASSERT_TRUE(tree.waitFor("Create app", "push button"));
        ASSERT_TRUE(tree.click("Create app"));
        ASSERT_TRUE(waitForEditor("New action"));
        ASSERT_TRUE(press("Name a new action", "text") && NuboApp::type("  " + appName + " "));
        ASSERT_TRUE(press("Add action", "push button"));
        ASSERT_TRUE(waitForEditor(appName));
        EXPECT_EQ(stored(keys::perApp(keys::prefix, appName)).toString(), "invoice-maker");
    }

    void TearDown() override { qunsetenv("NUBO_OPENAI_BASE_URL"); }

    // "Add variable", named "Amount", with the sample value 2500.
    void addAmount() {
        ASSERT_TRUE(press("3. Information"));
        ASSERT_TRUE(waitShown("Add variable", "push button") && press("Add variable", "push button"));
        ASSERT_TRUE(waitShown("Variable name 1", "text") && press("Variable name 1", "text"));
        ASSERT_TRUE(NuboApp::key("ctrl+a") && NuboApp::type("Amount"));
        ASSERT_TRUE(press("Sample value 1", "text") && NuboApp::type("2500"));
        ASSERT_TRUE(waitUntil([] { return stored(keys::perApp(keys::variables, appName)).toString() == "Amount"; }, 5000))
            << stored(keys::perApp(keys::variables, appName)).toString().toStdString();
    }

    // Waits for the editor on screen whose header names `name`, and keeps it:
    // later look-ups read only the editor, which is quicker than the desktop.
    bool waitForEditor(const QString& name) {
        return waitUntil([&] {
            for (const Node& node : tree.nodes()) {
                if (node.name != QLatin1String("Builder editor") || !tree.showing(node)) continue;
                for (const Node& inside : tree.subtree(node))
                    if (inside.name == QLatin1String("App name") && tree.description(inside) == name) {
                        editor = node;
                        return true;
                    }
            }
            return false;
        }, 10000);
    }
    QList<Node> editorNodes() const { return editor ? tree.subtree(*editor) : QList<Node>(); }

    // The first object of the editor with that name (and role) on screen now.
    std::optional<Node> shown(const QList<Node>& nodes, const QString& name, const QString& role = {}) const {
        for (const Node& node : nodes)
            if (node.name == name && (role.isEmpty() || node.role == role) && tree.showing(node)) return node;
        return std::nullopt;
    }
    bool waitShown(const QString& name, const QString& role = {}) const {
        return waitUntil([&] { return shown(editorNodes(), name, role).has_value(); }, 8000);
    }
    // Whether an object of the editor of that name, on screen, says `description`.
    bool says(const QString& name, const QString& description) const {
        for (const Node& node : editorNodes())
            if (node.name == name && tree.description(node) == description && tree.showing(node)) return true;
        return false;
    }
    // Whether the editor's status line, on screen, says `message`: it is read
    // by its message, and described as the status.
    bool statusSays(const std::function<bool(const QString&)>& message) const {
        for (const Node& node : editorNodes())
            if (tree.description(node) == QLatin1String("Status") && message(node.name) && tree.showing(node)) return true;
        return false;
    }
    bool statusSays(const QString& message) const {
        return statusSays([&](const QString& said) { return said == message; });
    }

    // The part of the steps' column in view: from the editor's margin to the
    // column's vertical scroll bar ("Steps"), a little inside its edges.
    QRect stepsView(const QList<Node>& nodes) const {
        const auto area = editor ? tree.extents(*editor) : std::nullopt;
        if (!area) return {};
        QRect bar;
        for (const Node& node : nodes)
            if (node.name == QLatin1String("Steps") && node.role == QLatin1String("scroll bar") && tree.showing(node))
                if (const auto box = tree.extents(node); box && area->contains(*box)) bar = *box;
        if (bar.isNull()) return *area;
        constexpr int margin = 26, inset = 12;
        return QRect(QPoint(area->left() + margin, bar.top()), QPoint(bar.left(), bar.bottom() - 2 * inset))
            .adjusted(0, inset, -inset, 0);
    }
    // Turns the wheel over the steps' left margin, where no field takes it,
    // until the object is in view; its centre then.
    std::optional<QPoint> reveal(const Node& node, const QRect& view) const {
        const QPoint wheel(view.left() + 6, view.center().y());
        for (int turn = 0; turn < 80; ++turn) {
            const auto at = tree.centre(node);
            if (!at || view.contains(*at)) return at;
            // Past the steps' scroll bar: the output column beside them, never scrolled.
            if (at->x() > view.right() + 30) return at;
            const char* button = at->y() > view.bottom() ? "5"
                                 : at->y() < view.top()  ? "4"
                                 : at->x() > view.right() ? "7"
                                                          : "6";
            if (!pointerAt(wheel) || !xdotool({"click", button})) return std::nullopt;
            QTest::qWait(nubo::test::scaledMs(40));
        }
        return std::nullopt;
    }
    // A real click on the editor's first shown object of that name.
    bool press(const QString& name, const QString& role = {}) const {
        const QList<Node> nodes = editorNodes();
        const auto node = shown(nodes, name, role);
        const auto at = node ? reveal(*node, stepsView(nodes)) : std::nullopt;
        return at && clickAt(*at);
    }

    // A picture of the application's window, when a run names a file for it:
    // with `anchor` of the editor in view, or else scrolled to the editor's start.
    void screenshot(const char* variable, const QString& anchor = {}) const {
        if (qEnvironmentVariableIsEmpty(variable)) return;
        const QList<Node> nodes = editorNodes();
        const QRect view = stepsView(nodes);
        if (const auto node = anchor.isEmpty() ? std::nullopt : shown(nodes, anchor)) {
            reveal(*node, view);
        } else {
            for (const char* button : {"4", "6"})
                for (int turn = 0; turn < 30; ++turn) pointerAt({view.left() + 6, view.center().y()}) && xdotool({"click", button});
        }
        // The application may still be scrolling: wait until the icon stays put.
        const auto icon = shown(nodes, "App icon");
        std::optional<QRect> last;
        waitUntil([&] {
            QTest::qWait(nubo::test::scaledMs(150));
            const auto now = icon ? tree.extents(*icon) : std::nullopt;
            return std::exchange(last, now) == now;
        }, 5000);
        QString geometry;
        runTool("xwininfo", {"-id", QString::number(app.window())}, &geometry);
        const auto field = [&](const char* label) {
            return geometry.section(QLatin1String(label), 1).section(u'\n', 0, 0).trimmed();
        };
        runTool("ffmpeg", {"-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
                           field("Width:") + "x" + field("Height:"), "-i",
                           qEnvironmentVariable("DISPLAY") + "+" + field("Absolute upper-left X:") + "," +
                               field("Absolute upper-left Y:"),
                           "-frames:v", "1",
                           qEnvironmentVariable(variable)});
    }

    // A field of the editor whose whole text is replaced by typing.
    bool retype(const QString& name, const QString& text, const QString& role = {}) const {
        return press(name, role) && NuboApp::key("ctrl+a") && NuboApp::type(text);
    }
    // The profile's shortcuts whose code starts with `prefix`, in stored order.
    static QJsonArray clipsStartingWith(const QString& prefix) {
        QFile file(NuboApp::profileClipsFile(wexaProfileSlug("ann")));
        QJsonArray found;
        if (!file.open(QIODevice::ReadOnly)) return found;
        for (const QJsonValue& clip : QJsonDocument::fromJson(file.readAll()).array())
            if (clip.toObject().value("key").toString().startsWith(prefix)) found.append(clip);
        return found;
    }

    FakeHttpServer provider;
    AccessibleTree tree;
    NuboApp app;
    std::optional<Node> editor;
};

}  // namespace

TEST_F(BuilderEditorE2E, TheFormulaShowsItsResultAndTheCopiedCommandOpensTheAppsCard) {
    addAmount();
    ASSERT_TRUE(press("4. Formula"));
    ASSERT_TRUE(waitShown("18% GST", "push button") && press("18% GST", "push button"));
    EXPECT_TRUE(waitUntil([&] { return says("Live example result", "GST: 450.00"); }, 5000));
    ASSERT_TRUE(press("Copy", "push button"));
    EXPECT_TRUE(waitUntil([] { return clipboardText() == "\\invoice-maker-2500"; }, 5000)) << clipboardText().toStdString();

    ASSERT_TRUE(press("2. Collection"));   // four steps open
    screenshot("NUBO_EDITOR_SCREENSHOT");
    screenshot("NUBO_FORMULA_SCREENSHOT", "Live example result");

    DesktopTarget target(QStringLiteral("Builder target"));
    ASSERT_TRUE(target.start());
    ASSERT_TRUE(NuboApp::type(clipboardText() + " "));
    ASSERT_TRUE(PickerWindow::waitShown());
    // The picker's card for the command: the app and its value.
    EXPECT_TRUE(tree.waitFor(PickerWindow::title(), {}, appName));
    EXPECT_TRUE(tree.find(PickerWindow::title(), {}, "2500"));
}

TEST_F(BuilderEditorE2E, DraggingTheVariableOntoTheActionRowPutsItFirstInTheCommand) {
    addAmount();
    ASSERT_TRUE(press("4. Formula"));
    ASSERT_TRUE(waitShown("Advanced · command field order") && press("Advanced · command field order"));
    ASSERT_TRUE(waitShown("Command blocks"));
    // The rows' chips; the palette above the rows shows chips of the same names.
    const QList<Node> nodes = editorNodes();
    const auto canvas = shown(nodes, "Command blocks");
    const auto area = canvas ? tree.extents(*canvas) : std::nullopt;
    ASSERT_TRUE(area);
    const auto rowChip = [&](const QString& title) -> std::optional<Node> {
        for (const Node& node : nodes)
            if (node.name == title && node.role == QLatin1String("label"))
                if (const auto at = tree.centre(node); at && area->contains(*at)) return node;
        return std::nullopt;
    };
    const auto variableChip = rowChip("Variable · Amount");
    const auto actionChip = rowChip("Action · invoice-maker");
    ASSERT_TRUE(variableChip && actionChip);
    const QRect view = stepsView(nodes);
    const auto variable = reveal(*variableChip, view);
    const auto action = reveal(*actionChip, view);
    ASSERT_TRUE(variable && action && variable == reveal(*variableChip, view));   // both in view at once
    ASSERT_LT(action->y(), variable->y());

    // Showing the blocks stores the default order; the drop stores the new one.
    const QString orderKey = keys::perApp(keys::formulaOrder, appName);
    EXPECT_TRUE(waitUntil([&] { return stored(orderKey).toArray() == QJsonArray{"Action: invoice-maker", "Variable: Amount"}; }))
        << QJsonDocument(stored(orderKey).toArray()).toJson().toStdString();
    ASSERT_TRUE(drag(*variable, *action));
    const QJsonArray moved{"Variable: Amount", "Action: invoice-maker"};
    EXPECT_TRUE(waitUntil([&] { return stored(orderKey).toArray() == moved; }, 5000))
        << QJsonDocument(stored(orderKey).toArray()).toJson().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        for (const Node& node : editorNodes())
            if (node.name.startsWith("Command: \\invoice-maker-<amount>") && tree.showing(node)) return true;
        return false;
    }, 5000));
}

TEST_F(BuilderEditorE2E, AGeneratedResultIsReviewedSavedAsAShortcutAndTyped) {
    const QByteArray wrongKey = "Incorrect API key provided: sk-wrong.";
    provider.handler = [&](const RecordedRequest& request) {
        if (request.header("Authorization") == "Bearer sk-wrong")
            return FakeResponse::json(R"({"error":{"message":")" + wrongKey + R"("}})", 401);
        return FakeResponse::json(R"({"output_text":"Invoice for Acme: 2500 due in 14 days."})");
    };
    addAmount();
    ASSERT_TRUE(press("Add variable", "push button"));
    ASSERT_TRUE(waitShown("Variable name 2", "text") && retype("Variable name 2", "Client Name", "text"));
    ASSERT_TRUE(press("Sample value 2", "text") && NuboApp::type("Acme"));
    ASSERT_TRUE(waitUntil([] { return stored(keys::perApp(keys::variables, appName)).toString() == "Amount, Client Name"; }, 5000))
        << stored(keys::perApp(keys::variables, appName)).toString().toStdString();

    // The template step's table, then a PDF through the template: no request.
    ASSERT_TRUE(press("5. Template"));
    ASSERT_TRUE(waitShown("Insert table", "push button") && press("Insert table", "push button"));
    ASSERT_TRUE(waitUntil([] { return stored(keys::perApp(keys::prompt, appName)).toString().contains("|"); }, 5000));
    screenshot("NUBO_TEMPLATE_SCREENSHOT", "Insert table");
    ASSERT_TRUE(retype("API key", "sk-e2e-output"));
    ASSERT_TRUE(press("Generate Output", "push button"));
    ASSERT_TRUE(waitUntil([&] { return statusSays(OutputGenerator::readyStatus); }, 20000));
    EXPECT_TRUE(provider.requests.isEmpty());
    // Inside the signed-in profile, which its backup carries.
    const QString profile = QFileInfo(NuboApp::profileClipsFile(wexaProfileSlug("ann"))).path();
    const QStringList pdfs = QDir(profile + "/AIOutputs").entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    screenshot("NUBO_OUTPUT_SCREENSHOT", "Save result as shortcut");

    // The whole file in its own window.
    ASSERT_TRUE(waitShown("Preview full output", "push button") && press("Preview full output", "push button"));
    ASSERT_TRUE(tree.waitFor(pdfs.first(), "dialog"));
    ASSERT_TRUE(NuboApp::key("Escape"));
    ASSERT_TRUE(press("Save result as shortcut", "push button"));
    ASSERT_TRUE(waitUntil([] { return clipsStartingWith("/invoice-maker").size() == 1; }, 8000));
    const QString pdfCode = clipsStartingWith("/invoice-maker").first().toObject().value("key").toString();

    // Saving shows the collection; back through the builder's landing, a text through the model.
    ASSERT_TRUE(tree.waitFor("AppBuilder", "push button") && tree.click("AppBuilder"));
    ASSERT_TRUE(tree.waitFor("Search apps", "text") && tree.click("Search apps", "text"));
    ASSERT_TRUE(NuboApp::type("Invoice Maker"));
    ASSERT_TRUE(waitUntil([&] { return tree.clickShown(appName); }, 8000));
    ASSERT_TRUE(waitForEditor(appName));
    // A combo box reads as its label; its choice is its value.
    ASSERT_TRUE(press("Output format", "combo box") && NuboApp::key("Home") && NuboApp::type("Text") && NuboApp::key("Return"));
    ASSERT_TRUE(waitUntil([] { return stored(keys::perApp(keys::format, appName)).toString() == "Text"; }, 5000))
        << stored(keys::perApp(keys::format, appName)).toString().toStdString();
    // Typed values live only while the editor is open: the same ones again.
    if (!shown(editorNodes(), "Sample value 1", "text")) ASSERT_TRUE(press("3. Information"));
    ASSERT_TRUE(waitShown("Sample value 1", "text") && retype("Sample value 1", "2500", "text"));
    ASSERT_TRUE(retype("Sample value 2", "Acme", "text"));
    // Without tokens the template is the model's brief.
    if (!shown(editorNodes(), "Template text")) ASSERT_TRUE(press("5. Template"));
    ASSERT_TRUE(waitShown("Template text") && retype("Template text", "Write a short payment note for the client."));
    ASSERT_TRUE(waitUntil([] { return stored(keys::perApp(keys::prompt, appName)).toString().startsWith("Write a short"); }, 5000));
    // A wrong key first: the provider's own words.
    ASSERT_TRUE(retype("API key", "sk-wrong"));
    ASSERT_TRUE(press("Generate Output", "push button"));
    ASSERT_TRUE(waitUntil([&] { return statusSays([&](const QString& said) { return said.contains(wrongKey); }); }, 20000));
    ASSERT_TRUE(retype("API key", "sk-e2e-output"));
    ASSERT_TRUE(press("Generate Output", "push button"));
    ASSERT_TRUE(waitUntil([&] { return statusSays(OutputGenerator::readyStatus); }, 20000));
    ASSERT_TRUE(press("Save result as shortcut", "push button"));
    // The same code is taken by the PDF: this one is stored as "-2".
    ASSERT_TRUE(waitUntil([] { return clipsStartingWith("/invoice-maker").size() == 2; }, 8000));
    QString textCode;
    for (const QJsonValue& clip : clipsStartingWith("/invoice-maker"))
        if (clip.toObject().value("text").toString().contains("Invoice for Acme")) textCode = clip.toObject().value("key").toString();
    EXPECT_TRUE(textCode != pdfCode && textCode.endsWith("-2")) << textCode.toStdString() << " " << pdfCode.toStdString();

    DesktopTarget target(QStringLiteral("Builder output target"));
    ASSERT_TRUE(target.start());
    ASSERT_TRUE(target.focus() && NuboApp::type("\\" + textCode.mid(1) + " "));
    EXPECT_TRUE(target.waitForText("Invoice for Acme: 2500 due in 14 days. ", 8000)) << target.text().toStdString();
}
