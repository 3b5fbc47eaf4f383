/*
 * Checks how an image expression such as "logo-tone-big_red" is turned into image paths, shortcut
 * texts and leftover prompt words. The fixture writes real files into a temporary folder and saves
 * clips that point at them, and each test then resolves expressions against that database. Clips
 * and hidden collections have to be stored before resolving, because the resolver reads them from
 * the database and the hidden-collection switch from the same settings object.
 */
#include "picker/ImageReference.h"

#include "core/DB.h"
#include "core/Defaults.h"
#include "picker/PickerSearch.h"
#include "picker/PickerSettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace nubo;

namespace {

class ImageReferenceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString image(const QString& name) {
        const QString path = folder.filePath(name);
        QImage pixels(2, 2, QImage::Format_RGB32);
        pixels.fill(Qt::red);
        EXPECT_TRUE(pixels.save(path, name.endsWith(".jpg") ? "JPG" : "PNG")) << name.toStdString();
        return path;
    }
    QString junk(const QString& name) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an image");
        return path;
    }
    ImageCommandResolution resolve(const QString& expression) {
        return resolveImageExpression(expression, &db, defaults);
    }

    QTemporaryDir folder;
    Defaults defaults;   // in memory
    // Must stay below folder and defaults: members are built in declaration order and this
    // initializer uses both.
    DB db{defaults, folder.filePath("data")};
};

Clip shortcut(const QString& key, const QString& text, QStringList files = {},
              const QString& group = "Personal") {
    return Clip{.key = key, .name = key, .text = text, .group = group, .files = std::move(files)};
}

}  // namespace

TEST(ImageKey, DropsCaseLeadingMarkAndOneTypeSuffix) {
    // One leading mark and one suffix go, no more: "/a.media.app" loses ".app" and keeps ".media",
    // and "//a" keeps its second slash. Other extensions such as ".jpg" belong to the key.
    const struct {
        const char* code;
        const char* key;
    } cases[] = {
        {"/Logo", "logo"},    {"\\logo.media", "logo"}, {"logo.APP", "logo"},
        {" /x.e \n", "x"},    {"/a.media.app", "a.media"}, {"//a", "/a"},
        {"/photo.jpg", "photo.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(imageKey(c.code), c.key) << c.code;
}

TEST_F(ImageReferenceTest, NothingToResolveGivesAnEmptyResult) {
    db.setClips({shortcut("/logo", "Logo", {image("a.png")})});
    EXPECT_EQ(resolve(""), ImageCommandResolution{});
    EXPECT_EQ(resolveImageExpression("logo", nullptr, defaults), ImageCommandResolution{});
    EXPECT_EQ(resolve("--"), ImageCommandResolution{});
}

TEST_F(ImageReferenceTest, CollectsImagesTextsAndLeftoverWords) {
    const QString a = image("a.PNG");
    const QString c = image("c.jpg");
    db.setClips({
        shortcut("/Logo.media", "  Brand logo \n", {a, junk("b.mp4"), c, junk("broken.png"),
                                                     folder.filePath("missing.png")}),
        shortcut("/tone", "Warm colours"),
        shortcut("/blank", "   ", {a}),
    });
    // Empty pieces between dashes vanish. "logo" and "LOGO.app" share one key, so the text appears
    // twice but each path once; the files that don't load as images are left out. Underscores
    // become spaces, and the whitespace-only text of "blank" adds no empty paragraph.
    const ImageCommandResolution r = resolve("logo--LOGO.app-big_red_car-tone-blank-");
    EXPECT_EQ(r.paths, (QStringList{a, c}));
    EXPECT_EQ(r.shortcutText, "Brand logo\n\nBrand logo\n\nWarm colours");
    EXPECT_EQ(r.promptWords, "big red car");
}

TEST_F(ImageReferenceTest, KeepsTheFirstTenImages) {
    QStringList first, second;
    for (int i = 0; i < 6; ++i)
        first << image(QString("first%1.png").arg(i));
    for (int i = 0; i < 5; ++i)
        second << image(QString("second%1.png").arg(i));
    db.setClips({shortcut("/s1", "", first), shortcut("/s2", "", second)});
    const ImageCommandResolution r = resolve("s1-s2");
    // Six paths from the first shortcut leave room for four of the second's five.
    EXPECT_EQ(r.paths, first + second.mid(0, 4));
}

TEST_F(ImageReferenceTest, BatchTokensAndHiddenCollections) {
    db.setClips({shortcut("/s1", "one"), shortcut("/s2", "two"),
                 shortcut("/vault", "secret", {}, "Private"), shortcut(" /Café.MEDIA", "coffee")});
    // Written in lower case while the clip's group is "Private": hiding ignores case.
    db.setHiddenCollections({"private"});

    const struct {
        const char* expression;
        bool showHidden;
        const char* text;
        const char* words;
    } cases[] = {
        {"s1&zz", false, "one", ""},        // one code of the batch found: no word
        {"s1..2", false, "one\n\ntwo", ""},
        {"zz&yy", false, "", "zz&yy"},
        {"vault", false, "", "vault"},
        {"vault", true, "secret", ""},
        {"CAFÉ", false, "coffee", ""},
        {"caf", false, "", "caf"},
    };
    for (const auto& c : cases) {
        // Set anew for each case, so "vault" is an ordinary leftover word when hidden and a
        // shortcut when shown.
        defaults.setBool(pickerSettings::showHiddenCollections.key, c.showHidden);
        const ImageCommandResolution r = resolve(c.expression);
        EXPECT_EQ(r.shortcutText, c.text) << c.expression;
        EXPECT_EQ(r.promptWords, c.words) << c.expression;
    }
}
