#include "collections/CollectionRecordEditor.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace nubo {
namespace {

QLineEdit* lineNamed(QWidget* root, const QString& placeholder) {
    for (QLineEdit* edit : root->findChildren<QLineEdit*>())
        if (edit->placeholderText() == placeholder) return edit;
    return nullptr;
}

TEST(CollectionRecordEditor, TabFollowsTheVisibleFieldsSoEveryTypedValueLandsInItsField) {
    const CollectionDefinition clients{
        .name = "Clients",
        .fields = {CollectionFieldDefinition{.name = "Phone"},
                   CollectionFieldDefinition{.name = "Notes", .type = "Multiline text"},
                   CollectionFieldDefinition{.name = "City"}}};
    std::optional<CollectionRecord> saved;
    CollectionRecordEditor editor(clients, std::nullopt, {}, [&](const CollectionRecord& record) { saved = record; });
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));

    QLineEdit* name = lineNamed(&editor, "Record name");
    ASSERT_NE(name, nullptr);
    name->setFocus();
    // Typed as a user fills the form: one value, Tab, the next value.
    const QStringList typed{"Asha", "ast", "555 0100", "Prefers mornings", "Pune"};
    for (const QString& text : typed) {
        QWidget* field = QApplication::focusWidget();
        ASSERT_NE(field, nullptr) << text.toStdString();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    editor.saveRecord();
    ASSERT_TRUE(saved.has_value()) << editor.error().toStdString();
    EXPECT_EQ(saved->name, "Asha");
    EXPECT_EQ(saved->alias, "ast");
    EXPECT_EQ(saved->values.value("Phone"), "555 0100");
    EXPECT_EQ(saved->values.value("Notes"), "Prefers mornings");
    EXPECT_EQ(saved->values.value("City"), "Pune");
}

TEST(CollectionRecordEditor, ReturnInAFieldSavesTheRecord) {
    const CollectionDefinition clients{.name = "Clients", .fields = {CollectionFieldDefinition{.name = "City"}}};
    std::optional<CollectionRecord> saved;
    CollectionRecordEditor editor(clients, std::nullopt, {}, [&](const CollectionRecord& record) { saved = record; });
    editor.show();
    QLineEdit* name = lineNamed(&editor, "Record name");
    QLineEdit* alias = lineNamed(&editor, "Shortcut alias (e.g. ast)");
    ASSERT_TRUE(name && alias);
    QTest::keyClicks(name, "Asha");
    QTest::keyClicks(alias, "ast");
    QTest::keyClick(alias, Qt::Key_Return);
    ASSERT_TRUE(saved.has_value()) << editor.error().toStdString();
    EXPECT_EQ(saved->name, "Asha");
    EXPECT_EQ(saved->alias, "ast");
}

}  // namespace
}  // namespace nubo
